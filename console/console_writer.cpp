#include "console/console_writer.h"

#include <algorithm>

namespace mkdrive {

void ConsoleWriter::start_cursor() {
  take_size();
  const CursorPosition position = screen_.read_cursor();
  column_ = std::min(position.column, width() - 1);
  row_ = std::min(position.row, bottom_row());
  // A cursor past the width that the writer keeps to is brought back into it, so that the
  // screen's cursor and the tracked one agree from the start.
  if (cursor() != position) {
    screen_.set_cursor(cursor());
  }
}

void ConsoleWriter::show_text(std::string_view text) {
  follow_resize();
  // A text begins where the writer's cursor is, whatever wrote to the screen since the last one
  // (DOS, another program) and left the screen's cursor elsewhere.
  if (!text.empty()) {
    screen_.set_cursor(cursor());
  }
  for (char c : text) {
    if (c == '\0') {
      break;
    }
    screen_.write_character(static_cast<std::uint8_t>(c));
    if (++column_ >= width()) {
      column_ = 0;
      if (row_ < bottom_row()) {
        ++row_;
      } else {
        new_line();
      }
    }
    screen_.set_cursor(cursor());
  }
}

void ConsoleWriter::end_line() {
  follow_resize();
  new_line();
  column_ = 0;
  row_ = std::min(row_ + 1, bottom_row());
  screen_.flush();
}

void ConsoleWriter::draw_passing(std::string_view text) {
  const int room = width() - column_;
  const int cells = static_cast<int>(std::min(text.size(), static_cast<std::size_t>(room)));
  const int used = std::max(cells, passing_cells_);
  for (int cell = 0; cell < used; ++cell) {
    const auto at = static_cast<std::size_t>(cell);
    const char shown = cell < cells ? text[at] : ' ';
    if (cell >= passing_cells_ || passing_[at] != shown) {
      screen_.set_cursor({column_ + cell, row_});
      screen_.write_character(static_cast<std::uint8_t>(shown));
      passing_[at] = shown;
    }
  }
  passing_cells_ = used;
  // The cursor rests where the text begins: a cell that every terminal keeps through a resize,
  // where the end of a row may be cut or rewrapped.
  screen_.set_cursor(cursor());
  screen_.flush();
}

void ConsoleWriter::clear_passing() {
  follow_resize();
  if (passing_cells_ > 0) {
    draw_passing({});
    passing_cells_ = 0;
  }
}

void ConsoleWriter::new_line() {
  screen_.teletype(kCarriageReturn);
  screen_.teletype(kLineFeed);
}

}  // namespace mkdrive
