/*
 * Turns a cursor set off the screen into a GoogleTest failure that lets the test continue.
 */
#include "fake_text_screen.h"

#include <gtest/gtest.h>

namespace mkdrive::testing {

void off_screen_cursor_set(CursorPosition position) {
  ADD_FAILURE() << "cursor set off the screen, at column " << int{position.column} << ", row "
                << int{position.row};
}

}  // namespace mkdrive::testing
