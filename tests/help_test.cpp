/*
 * Checks how a help or version request is recognised in the command tail, and how its answer
 * reaches the screen. question_in needs only the tail and two word lists, so its cases are a plain
 * table without fakes. run_mkdrive takes the answer's lines as its last argument, and is judged by
 * the rows and cursor of the fake screen and by what the fake file system counts.
 */
#include "app/help.h"

#include <gtest/gtest.h>

#include <string_view>

#include "app/run.h"
#include "case_name.h"
#include "fake_file_system.h"
#include "fake_text_screen.h"

namespace mkdrive {
namespace {

using testing::FakeFileSystem;
using testing::FakeTextScreen;

constexpr std::string_view kHelpWords[] = {"--help", "-h"};
constexpr std::string_view kVersionWords[] = {"--version"};

struct QuestionCase {
  const char* name;
  std::string_view tail;
  Question expected;
};

class QuestionTest : public ::testing::TestWithParam<QuestionCase> {};

// Only the word alone asks: with anything beside it the line is a run, and a name such as
// --help.adf can still be made.
TEST_P(QuestionTest, OnlyTheWordAloneAsks) {
  EXPECT_EQ(question_in(GetParam().tail, kHelpWords, kVersionWords), GetParam().expected);
}

// The tail must be one blank and then the exact word, letter case included: " --help" asks, while
// "--help", " --help " and " --HELP" all give kNone.
INSTANTIATE_TEST_SUITE_P(
    Tails, QuestionTest,
    ::testing::Values(QuestionCase{"help", " --help", Question::kHelp},
                      QuestionCase{"short_help", " -h", Question::kHelp},
                      QuestionCase{"version", " --version", Question::kVersion},
                      QuestionCase{"empty", "", Question::kNone},
                      QuestionCase{"a_lone_blank", " ", Question::kNone},
                      QuestionCase{"no_blank_in_front", "--help", Question::kNone},
                      QuestionCase{"two_blanks_in_front", "  --help", Question::kNone},
                      QuestionCase{"a_blank_after", " --help ", Question::kNone},
                      QuestionCase{"with_a_size", " --help 10", Question::kNone},
                      QuestionCase{"after_a_name", " work --version", Question::kNone},
                      QuestionCase{"cut_short", " --hel", Question::kNone},
                      QuestionCase{"longer", " --helpx", Question::kNone},
                      QuestionCase{"other_case", " --HELP", Question::kNone},
                      QuestionCase{"another_system_s_word", " /?", Question::kNone}),
    testing::CaseName());

// The word lists belong to the caller, so an empty version list turns " --version" into an
// ordinary tail.
TEST(QuestionWordsTest, ASystemWithoutVersionWordsHasOnlyHelp) {
  constexpr std::string_view dos_words[] = {"/?"};
  EXPECT_EQ(question_in(" /?", dos_words, {}), Question::kHelp);
  EXPECT_EQ(question_in(" --version", dos_words, {}), Question::kNone);
}

// The answer to a question takes a run's path in place of the banner: its lines from the cursor
// on, and nothing of the run, whatever the tail holds.
TEST(AnswerTest, ShowsTheLinesFromTheCursorAndEndsBelowThem) {
  FakeTextScreen screen({80, 25}, {0, 3});
  FakeFileSystem files;
  NoInterruption never;
  NoClock no_clock;
  screen.fill_row(2, "C:\\>MKDRIVE /?");
  constexpr std::string_view lines[] = {"first line", "", "third line"};
  // This tail would make work.adf in an ordinary run, so the zero creates below show that the
  // lines take precedence over it.
  EXPECT_EQ(run_mkdrive(" work 1", screen, files, never, no_clock, lines), kExitAnswered);
  EXPECT_EQ(screen.row(2), "C:\\>MKDRIVE /?");
  EXPECT_EQ(screen.row(3), "first line");
  EXPECT_EQ(screen.row(4), "");
  EXPECT_EQ(screen.row(5), "third line");
  EXPECT_EQ(screen.row(6), "");
  EXPECT_EQ(screen.cursor(), (CursorPosition{0, 6}));
  EXPECT_EQ(files.creates, 0);
}

// Each line ends with a scroll here: "one" is written on row 24 and moves to 23, then "two" is
// written on 24 and pushes "one" to 22.
TEST(AnswerTest, ScrollsAtTheBottomRowAsARunDoes) {
  FakeTextScreen screen({80, 25}, {0, 24});
  FakeFileSystem files;
  NoInterruption never;
  NoClock no_clock;
  constexpr std::string_view lines[] = {"one", "two"};
  run_mkdrive("", screen, files, never, no_clock, lines);
  EXPECT_EQ(screen.row(22), "one");
  EXPECT_EQ(screen.row(23), "two");
  EXPECT_EQ(screen.cursor(), (CursorPosition{0, 24}));
  EXPECT_EQ(screen.scrolls, 2);
}

}  // namespace
}  // namespace mkdrive
