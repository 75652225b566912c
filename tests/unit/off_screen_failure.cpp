// The unit tests' answer to a cursor set off the fake screen: the test fails. The fuzzers give
// their own.

#include <gtest/gtest.h>

#include "fake_text_screen.h"

namespace mkdrive::testing {

void off_screen_cursor_set(CursorPosition position) {
  ADD_FAILURE() << "cursor set off the screen, at column " << int{position.column} << ", row "
                << int{position.row};
}

}  // namespace mkdrive::testing
