/*
 * Checks that command_tail cuts the raw command line right after the program name, keeping the
 * separators that follow.
 */
#include "platform/win32/command_tail.h"

#include <gtest/gtest.h>

namespace mkdrive {
namespace {

TEST(Win32CommandTailTest, SkipsTheProgramNameAsWindowsParsesIt) {
  EXPECT_EQ(command_tail("mkdrive work 10"), " work 10");
  EXPECT_EQ(command_tail("mkdrive work  10"), " work  10");
  EXPECT_EQ(command_tail("mkdrive"), "");
  EXPECT_EQ(command_tail("mkdrive.exe\twork 1"), "\twork 1");
  // Inside quotes a space does not end the name.
  EXPECT_EQ(command_tail("\"C:\\Program Files\\mkdrive.exe\" work 1"), " work 1");
  EXPECT_EQ(command_tail("\"C:\\my tools\\mkdrive.exe\""), "");
  // Without a closing quote the name runs to the end, leaving no tail.
  EXPECT_EQ(command_tail("\"unterminated work 1"), "");
  EXPECT_EQ(command_tail(""), "");
}

}  // namespace
}  // namespace mkdrive
