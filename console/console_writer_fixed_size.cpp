// The writer's size members for a screen that never changes its size: the PC's own 80 x 25
// text screen. Linked in place of console_writer_changing_size.cpp where that is the only
// screen, so that the program carries nothing for a resize.

#include "console/console_writer.h"

namespace mkdrive {

void ConsoleWriter::take_size() {}

int ConsoleWriter::width() const {
  return kWidth;
}

int ConsoleWriter::bottom_row() const {
  return kRows - 1;
}

bool ConsoleWriter::can_place_cursor() const {
  return true;
}

bool ConsoleWriter::follow_resize() {
  return false;
}

}  // namespace mkdrive
