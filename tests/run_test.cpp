/*
 * Runs the tool from command tail to exit code on a fake screen and a fake file system, and checks
 * the rows shown, the cursor, the files left and the code returned. ToolRun does the whole run in
 * its constructor, so a test sets up refusals first and then only looks at the outcome. The codes
 * seen are 0 for a made file, 1 for a failure or an interruption and 2 for a tail that cannot be
 * used. Later tests start the run elsewhere on the screen or interrupt it through a fake that
 * counts its questions.
 */
#include "app/run.h"

#include <gtest/gtest.h>

#include <string>

#include "case_name.h"
#include "fake_file_system.h"
#include "fake_text_screen.h"

namespace mkdrive {
namespace {

using testing::FakeFileSystem;
using testing::FakeTextScreen;

const std::string kUsage = "You must have type the name of the harddriver file and the size in Mb";

// A run of the tool on fakes; the file system may be set up to refuse what a test needs.
struct ToolRun {
  FakeTextScreen screen;
  FakeFileSystem files;
  int exit_code = -1;

  // set_up is a plain function pointer, so the lambdas given to it cannot capture anything. It has
  // to run before run_mkdrive, which is when the refusals take effect.
  explicit ToolRun(std::string_view tail, CursorPosition start = {},
                   void (*set_up)(FakeFileSystem&) = nullptr)
      : screen({80, 25}, start) {
    if (set_up != nullptr) {
      set_up(files);
    }
    exit_code = run_mkdrive(tail, screen, files);
  }
};

// Holds only for runs that start on row 0 and do not scroll. The banner takes rows 0 to 3, which
// is why the tests look for the report or failure line on row 4.
void expect_banner(const FakeTextScreen& screen) {
  EXPECT_EQ(screen.row(0), "");
  EXPECT_EQ(screen.row(1), "");
  EXPECT_EQ(screen.row(2), "Make a hard driver file for Korvan 1.0");
  EXPECT_EQ(screen.row(3), "Copyright (C) 2026 the mkdrive authors. MIT License.");
}

TEST(RunTest, MakesTheFileAndReportsIt) {
  ToolRun run(" work 10");
  EXPECT_EQ(run.exit_code, 0);
  expect_banner(run.screen);
  EXPECT_EQ(run.screen.row(4), "I have creat hard driver file work.adf with 10 Mega byte in.");
  EXPECT_EQ(run.screen.cursor(), (CursorPosition{0, 5}));
  EXPECT_EQ(run.files.files["work.adf"].size(), 10u * 1048576u);
}

// The number is used for the size and the typed text for the report: "0002" makes 2 MiB yet is
// shown with its zeros. The ending is added even to a name that already has it.
TEST(RunTest, ReportShowsTheSizeTextAsTyped) {
  ToolRun run(" old.adf 0002");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.screen.row(4), "I have creat hard driver file old.adf.adf with 0002 Mega byte in.");
  EXPECT_EQ(run.files.files["old.adf.adf"].size(), 2u * 1048576u);
}

TEST(RunTest, OddTailsNameTheFileAsTheyStand) {
  // The first character is dropped unread and the next blank separates. Two blanks therefore leave
  // an empty name, and "work 1" loses its "w".
  ToolRun blanks("  1");
  EXPECT_TRUE(blanks.files.exists(".adf"));
  ToolRun no_leading_blank("work 1");
  EXPECT_TRUE(no_leading_blank.files.exists("ork.adf"));
  EXPECT_EQ(no_leading_blank.screen.row(4),
            "I have creat hard driver file ork.adf with 1 Mega byte in.");
  // A zero byte ends the command text where it stands.
  ToolRun zero(std::string_view(" w 1\0 2", 7));
  EXPECT_TRUE(zero.files.exists("w.adf"));
  EXPECT_EQ(zero.exit_code, 0);
}

class UsageTest : public ::testing::TestWithParam<std::string> {};

// A bad tail is found before any file is created, so a mistyped command cannot touch an existing
// file.
TEST_P(UsageTest, ShowsTheUsageLineAndTouchesNoFile) {
  ToolRun run(GetParam());
  EXPECT_EQ(run.exit_code, 2);
  expect_banner(run.screen);
  EXPECT_EQ(run.screen.row(4), kUsage);
  EXPECT_EQ(run.screen.row(5), "");
  EXPECT_EQ(run.files.creates, 0);
}

// The name and the size must be parted by the only blank after the first character, and the size
// must lie from 1 to 32767. The last tail holds a zero byte, so its text ends at " w" and has no
// size; its length is given to keep the byte in the string.
INSTANTIATE_TEST_SUITE_P(BadTails, UsageTest,
                         ::testing::Values("", " ", " work  10", " work 10 ", " a b c", " work",
                                           " 20", " work ", " disk 0", " disk -3", " disk abc",
                                           " disk 32768", std::string(" w\0 1", 5)));

TEST(RunTest, LongTailIsCutAtEightyCharactersWithItsSize) {
  // A blank, 77 characters, a blank and "12": the capture keeps only the "1".
  const std::string name(77, 'n');
  ToolRun run(" " + name + " 12");
  EXPECT_EQ(run.exit_code, 0);
  // The file name is held to 80 characters as well: 77 letters leave room for ".ad" only.
  EXPECT_TRUE(run.files.exists(name + ".ad"));
  EXPECT_EQ(run.files.files[name + ".ad"].size(), 1048576u);
  // The report keeps its opening words and the first 50 characters of the name.
  EXPECT_EQ(run.screen.row(4), "I have creat hard driver file " + name.substr(0, 50));
  EXPECT_EQ(run.screen.row(5), "");
}

TEST(RunTest, ReportLineIsCutAtEightyCharacters) {
  const std::string name(40, 'm');  // a file name of 44 characters
  ToolRun run(" " + name + " 1");
  // 30 characters of opening words, 44 of file name and 6 of " with " make exactly 80, so the size
  // and the words after it are lost. The assertion guards this sum, on which the checks below
  // depend.
  const std::string line = "I have creat hard driver file " + name + ".adf with ";
  ASSERT_EQ(line.size(), 80u);
  // An 80-character line wraps, so the end_line after it leaves an empty row.
  EXPECT_EQ(run.screen.row(4), line.substr(0, line.find_last_not_of(' ') + 1));
  EXPECT_EQ(run.screen.row(5), "");
  EXPECT_EQ(run.screen.cursor(), (CursorPosition{0, 6}));
}

struct FailureCase {
  const char* name;
  std::string tail;
  // Arranges the refusal on the fake before the run; each case fails in its own way.
  void (*set_up)(FakeFileSystem&);
  std::string line;
  std::uint8_t rows_taken = 1;  // an 80-character line wraps and leaves an empty row
};

void PrintTo(const FailureCase& c, std::ostream* out) {
  *out << c.name;
}

class FailureTest : public ::testing::TestWithParam<FailureCase> {};

// Every failure shows why, exits 1 and leaves nothing that the run made.
TEST_P(FailureTest, ShowsWhyAndLeavesNothing) {
  const FailureCase& c = GetParam();
  ToolRun run(c.tail, {}, c.set_up);
  EXPECT_EQ(run.exit_code, 1);
  expect_banner(run.screen);
  EXPECT_EQ(run.screen.row(4), c.line);
  EXPECT_EQ(run.screen.row(5), "");
  // The sum is an int, and the braces would refuse to narrow it without the cast. One row taken
  // puts the cursor on row 5, two put it on row 6.
  EXPECT_EQ(run.screen.cursor(), (CursorPosition{0, static_cast<std::uint8_t>(4 + c.rows_taken)}));
  // Holds for refused and short writes too, where the file had already been created and must be
  // removed again.
  EXPECT_TRUE(run.files.files.empty());
}

// A refusal with an error code is shown by its number, while a write that takes fewer bytes
// without an error is shown as "Disk full". In the last case "Could not make " takes 15
// characters, which leaves 65 of the name on the 80-character row.
INSTANTIATE_TEST_SUITE_P(
    Failures, FailureTest,
    ::testing::Values(FailureCase{"refused create", " nodir/x 1",
                                  [](FakeFileSystem& f) { f.create_error = 2; },
                                  "Could not make nodir/x.adf: system error 2"},
                      FailureCase{"refused write", " full 1",
                                  [](FakeFileSystem& f) {
                                    f.failing_write = 9;
                                    f.write_error = 28;
                                  },
                                  "Could not make full.adf: system error 28"},
                      FailureCase{"short write", " full 1",
                                  [](FakeFileSystem& f) {
                                    f.failing_write = 7;
                                    f.short_count = 10;
                                  },
                                  "Could not make full.adf: Disk full"},
                      FailureCase{"line cut at 80 characters", " " + std::string(70, 'f') + " 1",
                                  [](FakeFileSystem& f) { f.create_error = 13; },
                                  "Could not make " + std::string(65, 'f'), 2}),
    testing::CaseName());

// Kept apart from the failure table because the outcome differs: all the data has been written
// when the close is refused, so the file stays at its full size although the run exits 1.
TEST(RunTest, RefusedCloseAfterTheFillIsAFailureThatLeavesTheFile) {
  ToolRun run(" work 1", {}, [](FakeFileSystem& f) { f.close_error = 5; });
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.screen.row(4), "Could not make work.adf: system error 5");
  EXPECT_EQ(run.files.files["work.adf"].size(), 1048576u);
}

TEST(RunTest, StartsAtTheCursorAndScrollsFromTheBottomRow) {
  // The first banner line is empty, so what stands left of the cursor stays as it was.
  FakeTextScreen screen({80, 25}, {40, 10});
  // Fills columns 0 to 39, just up to the cursor at column 40.
  screen.fill_row(10, std::string(39, '>') + " ");
  FakeFileSystem files;
  ASSERT_EQ(run_mkdrive(" work 1", screen, files), 0);
  EXPECT_EQ(screen.row(10), std::string(39, '>'));
  EXPECT_EQ(screen.row(11), "");
  ToolRun middle(" work 1", {40, 10});
  EXPECT_EQ(middle.screen.row(12), "Make a hard driver file for Korvan 1.0");
  EXPECT_EQ(middle.screen.row(14), "I have creat hard driver file work.adf with 1 Mega byte in.");
  EXPECT_EQ(middle.screen.cursor(), (CursorPosition{0, 15}));

  ToolRun bottom(" work 1", {0, 24});
  // A run ends five lines, as the middle run shows by going from row 10 to row 15. Started on the
  // bottom row, each of them scrolls, so the banner's title ends up on row 24 + 2 - 5 = 21 and the
  // report on row 23.
  EXPECT_EQ(bottom.screen.scrolls, 5);
  EXPECT_EQ(bottom.screen.row(21), "Make a hard driver file for Korvan 1.0");
  EXPECT_EQ(bottom.screen.row(23), "I have creat hard driver file work.adf with 1 Mega byte in.");
  EXPECT_EQ(bottom.screen.cursor(), (CursorPosition{0, 24}));
}

// Says the run was interrupted from its asks_before_set'th question on.
class FakeInterruption final : public Interruption {
 public:
  explicit FakeInterruption(int asks_before_set) : asks_left_(asks_before_set) {}
  // The count drops with every question and stays at or below zero afterwards, so once an
  // interruption is reported it remains reported. With 0 the very first question is answered yes.
  bool requested() override { return asks_left_-- <= 0; }
  const char* describe() override { return "Interrupt"; }

 private:
  int asks_left_;
};

struct InterruptedRun {
  FakeTextScreen screen{{80, 25}, {}};
  FakeFileSystem files;
  int exit_code;

  // The fake is a local because it is needed only while run_mkdrive runs; the screen and files are
  // members so that the test can read them afterwards.
  explicit InterruptedRun(int asks_before_set) {
    FakeInterruption interruption(asks_before_set);
    exit_code = run_mkdrive(" work 1", screen, files, interruption);
  }
};

// The first question comes after the banner and before the create. A yes there ends the run with
// exit code 1 but without a "Could not make" line, since no file was begun.
TEST(RunTest, InterruptedBeforeTheFillMakesNoFileAndShowsNothingMore) {
  InterruptedRun run(0);
  EXPECT_EQ(run.exit_code, 1);
  expect_banner(run.screen);
  EXPECT_EQ(run.screen.row(4), "");
  EXPECT_EQ(run.screen.cursor(), (CursorPosition{0, 4}));
  EXPECT_EQ(run.files.creates, 0);
}

TEST(RunTest, InterruptedFillTakesTheFileAndTheProgressBackAndSaysWhy) {
  // Asked once before the fill, then after each pass: this stops it after pass 300.
  for (int asks : {1, 301, 1025}) {
    InterruptedRun run(asks);
    EXPECT_EQ(run.exit_code, 1);
    expect_banner(run.screen);
    EXPECT_EQ(run.screen.row(4), "Could not make work.adf: Interrupt");
    EXPECT_EQ(run.screen.row(5), "");
    EXPECT_EQ(run.screen.cursor(), (CursorPosition{0, 5}));
    EXPECT_FALSE(run.files.exists("work.adf"));
    // A pass makes 16 writes, so 301 gives 300 * 16 = 4800. An exact count shows that the fill
    // stops at the end of a pass and writes nothing after the interruption.
    EXPECT_EQ(run.files.writes, (asks - 1) * 16L);
  }
}

}  // namespace
}  // namespace mkdrive
