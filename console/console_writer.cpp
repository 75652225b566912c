#include "console/console_writer.h"

#include <algorithm>

namespace mkdrive {

void ConsoleWriter::start_cursor() {
  take_size(screen_.size());
  const CursorPosition position = screen_.read_cursor();
  column_ = position.column;
  row_ = std::min(position.row, bottom_row_);
  can_place_cursor_ = screen_.can_place_cursor();
}

void ConsoleWriter::take_size(ScreenSize size) {
  // A screen other than 80 x 25 still scrolls at its own bottom row, and a narrower one wraps
  // at its own width, so that the tracked cursor and the screen's never part.
  width_ = static_cast<std::uint8_t>(std::clamp<std::uint16_t>(size.columns, 1, kWidth));
  bottom_row_ = static_cast<std::uint8_t>(std::clamp<std::uint16_t>(size.rows, 1, 256) - 1);
}

void ConsoleWriter::follow_resize() {
  if (!screen_.take_resize()) {
    return;
  }
  take_size(screen_.size());
  // The screen's cursor rests on the tracked cursor, at the start of any passing text, and
  // stays on that cell whether the terminal rewraps its rows to the new width or cuts them.
  const CursorPosition at = screen_.read_cursor();
  column_ = std::min<std::uint8_t>(at.column, width_ - 1);
  row_ = std::min(at.row, bottom_row_);
  if (passing_cells_ > 0) {
    // However the terminal rewrapped the passing text, nothing but it lies from its start on.
    screen_.clear_below(cursor());
    passing_cells_ = 0;
  }
}

void ConsoleWriter::show_text(std::string_view text) {
  follow_resize();
  for (char c : text) {
    if (c == '\0') {
      break;
    }
    screen_.write_character(static_cast<std::uint8_t>(c));
    if (++column_ >= width_) {
      column_ = 0;
      if (row_ < bottom_row_) {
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
  row_ = std::min<std::uint8_t>(row_ + 1, bottom_row_);
  screen_.flush();
}

void ConsoleWriter::show_passing(std::string_view text, std::size_t unchanged) {
  if (!can_place_cursor_) {
    return;
  }
  follow_resize();
  if (passing_cells_ == 0) {
    unchanged = 0;  // nothing of an earlier text is on the screen any more
  }
  std::uint8_t cells = 0;
  for (char c : text) {
    if (c == '\0' || column_ + cells == width_) {
      break;
    }
    if (cells >= unchanged) {
      write_in_row(cells, static_cast<std::uint8_t>(c));
    }
    ++cells;
  }
  // A shorter text leaves nothing of a longer one behind it.
  for (std::uint8_t cell = cells; cell < passing_cells_; ++cell) {
    write_in_row(cell, ' ');
  }
  passing_cells_ = std::max(passing_cells_, cells);
  // The cursor rests where the text begins: a cell that every terminal keeps through a resize,
  // where the end of a row may be cut or rewrapped.
  screen_.set_cursor(cursor());
  screen_.flush();
}

void ConsoleWriter::clear_passing() {
  follow_resize();
  if (passing_cells_ == 0) {
    return;
  }
  for (std::uint8_t cell = 0; cell < passing_cells_; ++cell) {
    write_in_row(cell, ' ');
  }
  passing_cells_ = 0;
  screen_.set_cursor(cursor());
  screen_.flush();
}

void ConsoleWriter::write_in_row(std::uint8_t offset, std::uint8_t character) {
  screen_.set_cursor({static_cast<std::uint8_t>(column_ + offset), row_});
  screen_.write_character(character);
}

void ConsoleWriter::new_line() {
  screen_.teletype(kCarriageReturn);
  screen_.teletype(kLineFeed);
}

}  // namespace mkdrive
