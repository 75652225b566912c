// The writer's size members for a screen that can change its size while the tool runs: a
// terminal's or a console's window.

#include <algorithm>

#include "console/console_writer.h"

namespace mkdrive {

void ConsoleWriter::take_size() {
  // A screen other than 80 x 25 still scrolls at its own bottom row, and a narrower one wraps
  // at its own width, so that the tracked cursor and the screen's never part.
  can_place_cursor_ = screen_.can_place_cursor();
  const ScreenSize size = screen_.size();
  width_ = std::clamp(size.columns, 1, kWidth);
  bottom_row_ = std::max(size.rows, 1) - 1;
}

int ConsoleWriter::width() const {
  return width_;
}

int ConsoleWriter::bottom_row() const {
  return bottom_row_;
}

bool ConsoleWriter::can_place_cursor() const {
  return can_place_cursor_;
}

bool ConsoleWriter::follow_resize() {
  if (!screen_.take_resize()) {
    return false;
  }
  take_size();
  // The screen's cursor rests on the tracked cursor, at the start of any passing text, and
  // stays on that cell whether the terminal rewraps its rows to the new width or cuts them.
  const CursorPosition at = screen_.read_cursor();
  column_ = std::min(at.column, width_ - 1);
  row_ = std::min(at.row, bottom_row_);
  if (passing_cells_ > 0) {
    // However the terminal rewrapped the passing text, nothing but it lies from its start on.
    screen_.clear_below(cursor());
    passing_cells_ = 0;
  }
  return true;
}

}  // namespace mkdrive
