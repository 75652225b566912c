#include "app/command_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

namespace mkdrive {
namespace {

struct SizeCase {
  std::string text;
  int expected;
};

void PrintTo(const SizeCase& c, std::ostream* out) {
  *out << '"' << c.text << '"';
}

class ParseSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ParseSizeTest, ReadsTheSizeText) {
  EXPECT_EQ(parse_size(TextField(GetParam().text)), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ParseSizeTest,
    ::testing::Values(SizeCase{"5", 5}, SizeCase{"00005", 5}, SizeCase{"10", 10},
                      SizeCase{"32767", 32767}, SizeCase{"-5", -5}, SizeCase{"-32767", -32767},
                      SizeCase{"-00001", -1}, SizeCase{"0", 0}, SizeCase{"-0", 0},
                      // Too big, whichever way it overflows.
                      SizeCase{"32768", 0}, SizeCase{"-32768", 0}, SizeCase{"40000", 0},
                      SizeCase{"99999", 0}, SizeCase{"32800", 0},
                      // Six characters only as a minus and five digits; seven never.
                      SizeCase{"000005", 0}, SizeCase{"-000005", 0}, SizeCase{"0000005", 0},
                      // Anything but digits and a leading minus.
                      SizeCase{"5x", 0}, SizeCase{"x5", 0}, SizeCase{"+5", 0}, SizeCase{"-", 0},
                      SizeCase{"5-", 0}, SizeCase{"1-2", 0}, SizeCase{"--5", 0}, SizeCase{" 5", 0},
                      SizeCase{"5.0", 0}, SizeCase{"1e3", 0}, SizeCase{"\t5", 0}, SizeCase{"", 0}));

struct SplitCase {
  std::string command_text;
  bool has_parts;
  std::string name_text;
  std::string size_text;
};

void PrintTo(const SplitCase& c, std::ostream* out) {
  *out << '"' << c.command_text << '"';
}

class SplitCommandTextTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandTextTest, SplitsAtTheOneBlank) {
  const SplitCase& c = GetParam();
  const SplitCommand split = split_command_text(TextField(c.command_text));
  ASSERT_EQ(split.has_parts, c.has_parts) << '"' << c.command_text << '"';
  EXPECT_EQ(split.name_text.view(), c.name_text);
  EXPECT_EQ(split.size_text.view(), c.size_text);
}

INSTANTIATE_TEST_SUITE_P(
    CommandTexts, SplitCommandTextTest,
    ::testing::Values(SplitCase{" work 10", true, "work", "10"},
                      // The first character goes, whatever it is.
                      SplitCase{"work 2", true, "ork", "2"}, SplitCase{"  10", true, "", "10"},
                      SplitCase{" work ", true, "work", ""},
                      SplitCase{" disk.hdf 1", true, "disk.hdf", "1"},
                      // Only the blank separates; a tab is an ordinary character.
                      SplitCase{" a\tb 3", true, "a\tb", "3"}, SplitCase{"", false, "", ""},
                      SplitCase{" ", false, "", ""}, SplitCase{" work", false, "", ""},
                      SplitCase{" 20", false, "", ""}, SplitCase{" work  10", false, "", ""},
                      SplitCase{" work 10 ", false, "", ""}, SplitCase{" a b c", false, "", ""}));

// A field made at run time in storage that held something else sets every cell, so that a copy
// of it reads nothing that was never written.
TEST(TextFieldTest, SetsEveryCellWhenMadeAtRunTime) {
  alignas(TextField) unsigned char storage[sizeof(TextField)];
  std::memset(storage, 0xAA, sizeof storage);
  const TextField* field = new (storage) TextField(std::string("ab"));
  const TextField copy = *field;
  EXPECT_EQ(copy.view(), "ab");
  for (std::size_t i = 2; i <= TextField::kCapacity; ++i) {
    EXPECT_EQ(copy[i], '\0') << "cell " << i;
  }
}

}  // namespace
}  // namespace mkdrive
