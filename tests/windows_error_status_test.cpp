#include "platform/win32/error_status.h"

#include <gtest/gtest.h>

#include "app/file_channel.h"

namespace mkdrive {
namespace {

struct ErrorCase {
  std::uint32_t error;
  SystemError status;
};

class WindowsErrorStatusTest : public ::testing::TestWithParam<ErrorCase> {};

// A Windows error is kept by its low byte, except where that would read as success or as the
// channel's own full disk.
TEST_P(WindowsErrorStatusTest, KeepsTheLowByteUnlessItMisleads) {
  const ErrorCase& c = GetParam();
  EXPECT_EQ(status_of_windows_error(c.error), c.status);
  EXPECT_NE(status_of_windows_error(c.error), kStatusOk);
  EXPECT_NE(status_of_windows_error(c.error), kStatusShortWrite);
}

INSTANTIATE_TEST_SUITE_P(Errors, WindowsErrorStatusTest,
                         ::testing::Values(ErrorCase{3, 3},          // path not found
                                           ErrorCase{112, 112},      // disk full
                                           ErrorCase{255, 31},       // extended attributes
                                           ErrorCase{256, 31},       // low byte 0
                                           ErrorCase{0x1FF, 31},     // low byte 255
                                           ErrorCase{1392, 0x70}));  // corrupt file

}  // namespace
}  // namespace mkdrive
