#include "platform/win32/error_status.h"

#include <string>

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
                         ::testing::Values(ErrorCase{3, 3},         // path not found
                                           ErrorCase{112, 112},     // disk full
                                           ErrorCase{255, 31},      // extended attributes
                                           ErrorCase{256, 31},      // low byte 0
                                           ErrorCase{0x1FF, 31},    // low byte 255
                                           ErrorCase{1392, 0x70}),  // corrupt file
                         [](const auto& test) {
                           return "Error" + std::to_string(test.param.error);
                         });

struct DescribedCase {
  SystemError status;
  std::uint32_t last_error;
  std::uint32_t described;
};

class WindowsErrorDescribedTest : public ::testing::TestWithParam<DescribedCase> {};

// The message is that of the whole code that failed, not of the byte that the run kept.
TEST_P(WindowsErrorDescribedTest, ByTheWholeCodeThatFailed) {
  const DescribedCase& c = GetParam();
  EXPECT_EQ(windows_error_to_describe(c.status, c.last_error), c.described);
}

INSTANTIATE_TEST_SUITE_P(Errors, WindowsErrorDescribedTest,
                         ::testing::Values(DescribedCase{112, 112, 112},
                                           DescribedCase{0x70, 1392, 1392},
                                           DescribedCase{31, 255, 255},
                                           DescribedCase{31, 0x1FF, 0x1FF},
                                           DescribedCase{31, 256, 256},
                                           // a status from elsewhere than the last failure
                                           DescribedCase{3, 1392, 3}),
                         [](const auto& test) {
                           return "Status" + std::to_string(test.param.status) + "After" +
                                  std::to_string(test.param.last_error);
                         });

}  // namespace
}  // namespace mkdrive
