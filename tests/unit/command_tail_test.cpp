/*
 * Checks how arguments are joined into one command tail, a blank before each, and how an overlong
 * tail is cut.
 */
#include "platform/shared/command_tail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mkdrive {
namespace {

std::string tail_of(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "mkdrive");
  // The string copies the view before the temporary CommandTail is destroyed.
  return std::string(CommandTail(static_cast<int>(arguments.size()), arguments.data()).view());
}

TEST(CommandTailTest, JoinsArgumentsAsDosWouldHandThemOver) {
  EXPECT_EQ(tail_of({}), "");
  EXPECT_EQ(tail_of({"work", "10"}), " work 10");
  EXPECT_EQ(tail_of({"a b", "c"}), " a b c");
  EXPECT_EQ(tail_of({"", "10"}), "  10");
  EXPECT_EQ(tail_of({""}), " ");
}

TEST(CommandTailTest, KeepsMoreThanTheEightyCharactersThatCount) {
  const std::string long_name(300, 'n');
  const std::string tail = tail_of({long_name.c_str(), "1"});
  EXPECT_GT(tail.size(), 80u);
  EXPECT_EQ(tail[0], ' ');
  // Holds only if the tail ends within the 300 letters, before the second argument.
  EXPECT_EQ(tail.substr(1), long_name.substr(0, tail.size() - 1));
}

}  // namespace
}  // namespace mkdrive
