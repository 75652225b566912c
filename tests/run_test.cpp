#include "app/run.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_file_system.h"
#include "fake_text_screen.h"

namespace mkdrive {
namespace {

using testing::FakeFileSystem;
using testing::FakeTextScreen;

const std::string kUsage = "You must have type the name of the harddriver file and the size in Mb";

struct ToolRun {
  FakeTextScreen screen;
  FakeFileSystem files;
  int exit_code = -1;

  explicit ToolRun(std::string_view tail, CursorPosition start = {}) : screen({80, 25}, start) {
    exit_code = run_mkdrive(tail, screen, files);
  }
};

void expect_banner(const FakeTextScreen& screen) {
  EXPECT_EQ(screen.row(0), "");
  EXPECT_EQ(screen.row(1), "");
  EXPECT_EQ(screen.row(2), "Make a hard driver file for Korvan 1.0");
  EXPECT_EQ(screen.row(3), "Copyright (C) 2026 the mkdrive authors. MIT License.");
}

TEST(RunTest, MakesTheFileAndReportsIt) {
  ToolRun run(" work 10");
  EXPECT_EQ(run.exit_code, kExitMade);
  expect_banner(run.screen);
  EXPECT_EQ(run.screen.row(4), "I have creat hard driver file work.adf with 10 Mega byte in.");
  EXPECT_EQ(run.screen.cursor(), (CursorPosition{0, 5}));
  EXPECT_EQ(run.files.files["work.adf"].size(), 10u * 1048576u);
}

TEST(RunTest, ReportShowsTheSizeTextAsTyped) {
  ToolRun run(" old.adf 0002");
  EXPECT_EQ(run.exit_code, kExitMade);
  EXPECT_EQ(run.screen.row(4), "I have creat hard driver file old.adf.adf with 0002 Mega byte in.");
  EXPECT_EQ(run.files.files["old.adf.adf"].size(), 2u * 1048576u);
}

TEST(RunTest, OddTailsNameTheFileAsTheyStand) {
  ToolRun blanks("  1");
  EXPECT_TRUE(blanks.files.exists(".adf"));
  ToolRun no_leading_blank("work 1");
  EXPECT_TRUE(no_leading_blank.files.exists("ork.adf"));
  EXPECT_EQ(no_leading_blank.screen.row(4),
            "I have creat hard driver file ork.adf with 1 Mega byte in.");
  // A zero byte ends the command text where it stands.
  ToolRun zero(std::string_view(" w 1\0 2", 7));
  EXPECT_TRUE(zero.files.exists("w.adf"));
  EXPECT_EQ(zero.exit_code, kExitMade);
}

class UsageTest : public ::testing::TestWithParam<std::string> {};

TEST_P(UsageTest, ShowsTheUsageLineAndTouchesNoFile) {
  ToolRun run(GetParam());
  EXPECT_EQ(run.exit_code, kExitUsage);
  expect_banner(run.screen);
  EXPECT_EQ(run.screen.row(4), kUsage);
  EXPECT_EQ(run.screen.row(5), "");
  EXPECT_EQ(run.files.creates, 0);
}

INSTANTIATE_TEST_SUITE_P(BadTails, UsageTest,
                         ::testing::Values("", " ", " work  10", " work 10 ", " a b c", " work",
                                           " 20", " work ", " disk 0", " disk -3", " disk abc",
                                           " disk 32768", std::string(" w\0 1", 5)));

TEST(RunTest, FailureLineGivesTheSystemsReason) {
  FakeTextScreen screen;
  FakeFileSystem files;
  files.create_error = 2;
  EXPECT_EQ(run_mkdrive(" nodir/x 1", screen, files), kExitNotMade);
  expect_banner(screen);
  EXPECT_EQ(screen.row(4), "Could not make nodir/x.adf: system error 2");
}

TEST(RunTest, ShortWriteIsReportedAsDiskFull) {
  FakeTextScreen screen;
  FakeFileSystem files;
  files.failing_write = 7;
  files.short_count = 10;
  EXPECT_EQ(run_mkdrive(" full 1", screen, files), kExitNotMade);
  EXPECT_EQ(screen.row(4), "Could not make full.adf: Disk full");
  EXPECT_FALSE(files.exists("full.adf"));
}

TEST(RunTest, LongTailIsCutAtEightyCharactersWithItsSize) {
  // A blank, 77 characters, a blank and "12": the capture keeps only the "1".
  const std::string name(77, 'n');
  ToolRun run(" " + name + " 12");
  EXPECT_EQ(run.exit_code, kExitMade);
  EXPECT_TRUE(run.files.exists(name + ".ad"));
  EXPECT_EQ(run.files.files[name + ".ad"].size(), 1048576u);
  // The report keeps its opening words and the first 50 characters of the name.
  EXPECT_EQ(run.screen.row(4), "I have creat hard driver file " + name.substr(0, 50));
  EXPECT_EQ(run.screen.row(5), "");
}

TEST(RunTest, ReportLineIsCutAtEightyCharacters) {
  const std::string name(40, 'm');  // a file name of 44 characters
  ToolRun run(" " + name + " 1");
  const std::string line = "I have creat hard driver file " + name + ".adf with ";
  ASSERT_EQ(line.size(), 80u);
  // An 80-character line wraps, so the end_line after it leaves an empty row.
  EXPECT_EQ(run.screen.row(4), line.substr(0, line.find_last_not_of(' ') + 1));
  EXPECT_EQ(run.screen.row(5), "");
  EXPECT_EQ(run.screen.cursor(), (CursorPosition{0, 6}));
}

TEST(RunTest, FailureLineIsCutAtEightyCharacters) {
  FakeTextScreen screen;
  FakeFileSystem files;
  files.create_error = 13;
  const std::string name(70, 'f');
  EXPECT_EQ(run_mkdrive(" " + name + " 1", screen, files), kExitNotMade);
  EXPECT_EQ(screen.row(4), "Could not make " + name.substr(0, 65));
}

TEST(RunTest, StartsAtTheCursorAndScrollsFromTheBottomRow) {
  ToolRun middle(" work 1", {40, 10});
  EXPECT_EQ(middle.screen.row(10), "");  // the first banner line is empty
  EXPECT_EQ(middle.screen.row(12), "Make a hard driver file for Korvan 1.0");
  EXPECT_EQ(middle.screen.row(14), "I have creat hard driver file work.adf with 1 Mega byte in.");
  EXPECT_EQ(middle.screen.cursor(), (CursorPosition{0, 15}));

  ToolRun bottom(" work 1", {0, 24});
  EXPECT_EQ(bottom.screen.scrolls, 5);
  EXPECT_EQ(bottom.screen.row(21), "Make a hard driver file for Korvan 1.0");
  EXPECT_EQ(bottom.screen.row(23), "I have creat hard driver file work.adf with 1 Mega byte in.");
  EXPECT_EQ(bottom.screen.cursor(), (CursorPosition{0, 24}));
}

}  // namespace
}  // namespace mkdrive
