#include "platform/win32/message_reason.h"

#include <gtest/gtest.h>

#include <string>

namespace mkdrive {
namespace {

struct MessageCase {
  const char* name;
  std::u16string message;
  std::string reason;
};

void PrintTo(const MessageCase& c, std::ostream* out) {
  *out << c.name;
}

class WindowsReasonTest : public ::testing::TestWithParam<MessageCase> {};

// A Windows message ends the failure line as every system's reason does, each letter as the
// screen's byte whose PC glyph it is.
TEST_P(WindowsReasonTest, EndsTheFailureLineInTheScreensBytes) {
  const MessageCase& c = GetParam();
  char out[160];
  const std::size_t count =
      reason_from_message(c.message.data(), c.message.size(), out, sizeof out);
  EXPECT_EQ(std::string(out), c.reason);
  EXPECT_EQ(count, c.reason.size());
}

INSTANTIATE_TEST_SUITE_P(
    Messages, WindowsReasonTest,
    ::testing::Values(MessageCase{"PathNotFound", u"Path not found.\r\n", "Path not found"},
                      MessageCase{"NoFullStop", u"Disk full", "Disk full"},
                      MessageCase{"BlanksAfterTheStop", u"Access denied.  \r\n", "Access denied"},
                      // é is 82h, è 8Ah, ü 81h on the PC screen.
                      MessageCase{"French", u"Accès refusé.\r\n", "Acc\x8As refus\x82"},
                      MessageCase{"German", u"Zugriff verweigert, für alle.\r\n",
                                  "Zugriff verweigert, f\x81r alle"},
                      // No glyph of the screen is a Cyrillic letter.
                      MessageCase{"NoGlyph", u"Отказано.\r\n", "????????"},
                      MessageCase{"Empty", u"\r\n", ""}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(WindowsReasonTest, StopsAtTheRoomGiven) {
  const std::u16string message = u"There is not enough space on the disk.\r\n";
  char out[6];
  EXPECT_EQ(reason_from_message(message.data(), message.size(), out, sizeof out), 5u);
  EXPECT_EQ(std::string(out), "There");
}

TEST(WindowsReasonTest, ScreenBytesOfCharacters) {
  EXPECT_EQ(screen_byte_of(u' '), ' ');
  EXPECT_EQ(screen_byte_of(u'~'), '~');
  EXPECT_EQ(screen_byte_of(u'Ç'), '\x80');
  EXPECT_EQ(screen_byte_of(u'\u00A0'), '\xFF');
  EXPECT_EQ(screen_byte_of(u'\u263A'), '\x01');
  EXPECT_EQ(screen_byte_of(u'\u20AC'), '?');  // the euro sign: none on the screen
}

}  // namespace
}  // namespace mkdrive
