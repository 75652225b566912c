#include "console/console_writer.h"

#include <algorithm>

namespace mkdrive {

void ConsoleWriter::start_cursor() {
  const CursorPosition position = screen_.read_cursor();
  const ScreenSize size = screen_.size();
  // A screen other than 80 x 25 still scrolls at its own bottom row, and a narrower one wraps
  // at its own width, so that the tracked cursor and the screen's never part.
  width_ = static_cast<std::uint8_t>(std::clamp<std::uint16_t>(size.columns, 1, kWidth));
  bottom_row_ = static_cast<std::uint8_t>(std::clamp<std::uint16_t>(size.rows, 1, 256) - 1);
  column_ = position.column;
  row_ = std::min(position.row, bottom_row_);
}

void ConsoleWriter::show_text(std::string_view text) {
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
  new_line();
  column_ = 0;
  row_ = std::min<std::uint8_t>(row_ + 1, bottom_row_);
}

void ConsoleWriter::new_line() {
  screen_.teletype(kCarriageReturn);
  screen_.teletype(kLineFeed);
}

}  // namespace mkdrive
