#include "platform/dos/dos_messages.h"

#include <gtest/gtest.h>

#include <string>

namespace mkdrive {
namespace {

TEST(DosMessagesTest, EveryCodeOfTheFileCallsInDosOwnWords) {
  const struct {
    SystemError code;
    const char* text;
  } kCases[] = {
      {2, "File not found"},
      {3, "Path not found"},
      {4, "Too many open files"},
      {5, "Access denied"},
      {6, "Invalid handle"},
      {32, "Sharing violation"},
      {83, "DOS error 83"},
      {1, "DOS error 1"},
      {255, "DOS error 255"},
      // The causes of critical errors, and the DOS body's own codes.
      {0x13, "Write protect error"},
      {0x15, "Not ready"},
      {0x1F, "General failure"},
      {0x22, "Invalid disk change"},
      {0x14, "DOS error 20"},
      {kNameTooLongForDos, "Name too long for DOS"},
      {kNotAFile, "Is a device"},
  };
  for (const auto& c : kCases) {
    UnknownDosError unknown;
    EXPECT_EQ(std::string(describe_dos_error(c.code, unknown)), c.text) << int{c.code};
  }
}

// The file system keeps one place for the words of an unknown code: each description stands alone.
TEST(DosMessagesTest, AnUnknownCodeDescribedAgainIsWrittenAfresh) {
  UnknownDosError unknown;
  describe_dos_error(65535, unknown);
  EXPECT_EQ(std::string(describe_dos_error(7, unknown)), "DOS error 7");
}

}  // namespace
}  // namespace mkdrive
