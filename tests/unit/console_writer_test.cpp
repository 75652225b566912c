#include "console/console_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "case_name.h"
#include "fake_text_screen.h"

namespace mkdrive {
namespace {

using testing::FakeTextScreen;

// Shows each line as the run does, checking that the tracked cursor and the screen's agree
// whenever a text begins.
void show_lines(ConsoleWriter& console, FakeTextScreen& screen,
                std::initializer_list<std::string> lines) {
  for (const std::string& line : lines) {
    EXPECT_EQ(console.cursor(), screen.cursor()) << "before \"" << line << '"';
    console.show_text(line);
    console.end_line();
  }
  EXPECT_EQ(console.cursor(), screen.cursor());
}

// Shows a passing text as the progress line does, after following any resize.
void show_passing(ConsoleWriter& console, const std::string& text) {
  console.follow_resize();
  console.show_passing(text);
}

struct StartCase {
  const char* name;
  CursorPosition start;
  // What the row of the cursor holds before the writer starts, as a shell's prompt would.
  std::string prompt;
  std::vector<std::pair<int, std::string>> rows;  // row index and its text afterwards
  CursorPosition after;
  int scrolls;
};

void PrintTo(const StartCase& c, std::ostream* out) {
  *out << c.name;
}

class StartPositionTest : public ::testing::TestWithParam<StartCase> {};

// Three lines, "a", "bb" and "ccc", each ended, from wherever the cursor stands: the first
// begins at the cursor, the others at column 0 of the rows below, and from the bottom row every
// end of line scrolls.
TEST_P(StartPositionTest, LinesFollowTheCursor) {
  const StartCase& c = GetParam();
  FakeTextScreen screen({80, 25}, c.start);
  screen.fill_row(c.start.row, c.prompt);
  ConsoleWriter console(screen);
  console.start_cursor();
  show_lines(console, screen, {"a", "bb", "ccc"});
  for (const auto& [row, text] : c.rows) {
    EXPECT_EQ(screen.row(row), text) << "row " << row;
  }
  EXPECT_EQ(console.cursor(), c.after);
  EXPECT_EQ(screen.scrolls, c.scrolls);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, StartPositionTest,
    ::testing::Values(
        StartCase{"top", {0, 0}, "", {{0, "a"}, {1, "bb"}, {2, "ccc"}, {3, ""}}, {0, 3}, 0},
        StartCase{"middle",
                  {40, 10},
                  "",
                  {{9, ""}, {10, std::string(40, ' ') + "a"}, {11, "bb"}, {12, "ccc"}, {13, ""}},
                  {0, 13},
                  0},
        StartCase{"behind a prompt on the bottom row",
                  {8, 24},
                  "prompt$ ",
                  {{21, "prompt$ a"}, {22, "bb"}, {23, "ccc"}, {24, ""}},
                  {0, 24},
                  3},
        StartCase{"second row from the bottom",
                  {0, 23},
                  "",
                  {{21, "a"}, {22, "bb"}, {23, "ccc"}, {24, ""}},
                  {0, 24},
                  2}),
    testing::CaseName());

TEST(ConsoleWriterTest, EveryByteTakesOneCellUninterpreted) {
  FakeTextScreen screen;
  ConsoleWriter console(screen);
  console.start_cursor();
  std::string all;
  for (int byte = 1; byte < 256; ++byte) {
    all += static_cast<char>(byte);
  }
  console.show_text(all);
  EXPECT_EQ(screen.row(0), all.substr(0, 80));
  EXPECT_EQ(screen.row(1), all.substr(80, 80));
  EXPECT_EQ(screen.row(2), all.substr(160, 80));
  EXPECT_EQ(screen.row(3), all.substr(240));
  EXPECT_EQ(console.cursor(), (CursorPosition{15, 3}));
  EXPECT_EQ(screen.bad_teletype, 0);
}

TEST(ConsoleWriterTest, EmptyTextChangesNothingAndZeroByteEndsText) {
  FakeTextScreen screen({80, 25}, {5, 5});
  ConsoleWriter console(screen);
  console.start_cursor();
  console.show_text("");
  EXPECT_EQ(screen.cursor_sets, 0);
  console.show_text(std::string_view("ab\0cd", 5));
  EXPECT_EQ(screen.row(5), "     ab");
  EXPECT_EQ(console.cursor(), (CursorPosition{7, 5}));
}

// DOS's own text (a ^C echoed, a prompt) moves the screen's cursor between the writer's texts.
TEST(ConsoleWriterTest, TextBeginsAtTheTrackedCursorWhereverTheScreensCursorWasMoved) {
  FakeTextScreen screen({80, 25}, {0, 3});
  ConsoleWriter console(screen);
  console.start_cursor();
  show_lines(console, screen, {"one"});
  screen.fill_row(9, "DOS wrote here");
  screen.set_cursor({14, 9});
  console.show_text("two");
  console.end_line();
  EXPECT_EQ(screen.row(4), "two");
  EXPECT_EQ(screen.row(9), "DOS wrote here");
  EXPECT_EQ(console.cursor(), (CursorPosition{0, 5}));
}

TEST(ConsoleWriterTest, CursorReportedBelowTheScreenIsTakenAsTheBottomRow) {
  FakeTextScreen screen({80, 25}, {0, 24});
  screen.reported_cursor = CursorPosition{0, 30};
  ConsoleWriter console(screen);
  console.start_cursor();
  EXPECT_EQ(console.cursor(), (CursorPosition{0, 24}));
  show_lines(console, screen, {"a", "b"});
  EXPECT_EQ(screen.row(23), "b");
  EXPECT_EQ(console.cursor(), (CursorPosition{0, 24}));
}

TEST(ConsoleWriterTest, EndOfLineShowsWhatWasWritten) {
  FakeTextScreen screen;
  ConsoleWriter console(screen);
  console.start_cursor();
  console.show_text("one");
  EXPECT_TRUE(screen.frames.empty());
  console.end_line();
  ASSERT_EQ(screen.frames.size(), 1u);
  EXPECT_EQ(screen.frames[0].cursor, (CursorPosition{0, 1}));
}

TEST(ConsoleWriterTest, PassingTextIsBlankedAndTheCursorGoesBack) {
  FakeTextScreen screen({80, 25}, {0, 7});
  ConsoleWriter console(screen);
  console.start_cursor();
  show_passing(console, "longer");
  show_passing(console, "abc");
  EXPECT_EQ(screen.row(7), "abc");
  EXPECT_EQ(screen.cursor(), (CursorPosition{0, 7}));
  EXPECT_EQ(console.cursor(), (CursorPosition{0, 7}));
  console.clear_passing();
  EXPECT_EQ(screen.row(7), "");
  EXPECT_EQ(screen.cursor(), (CursorPosition{0, 7}));
  show_lines(console, screen, {"ok"});
  EXPECT_EQ(screen.row(7), "ok");
  EXPECT_EQ(screen.frames.size(), 4u);  // two passing texts, the clearing and the line
}

TEST(ConsoleWriterTest, PassingTextWritesOnlyWhatChanged) {
  FakeTextScreen screen;
  ConsoleWriter console(screen);
  console.start_cursor();
  show_passing(console, "done: 9%");
  screen.fill_row(0, "XXXXXX");  // stands for cells that are not written again
  show_passing(console, "done: 10%");
  EXPECT_EQ(screen.row(0), "XXXXXX10%");
  EXPECT_EQ(screen.characters_written, 8 + 3);
  EXPECT_EQ(screen.cursor(), (CursorPosition{0, 0}));
}

TEST(ConsoleWriterTest, PassingTextIsCutAtTheRowsEndAndNeverScrolls) {
  FakeTextScreen screen({20, 25}, {14, 24});
  ConsoleWriter console(screen);
  console.start_cursor();
  show_passing(console, "0123456789");
  EXPECT_EQ(screen.row(24), std::string(14, ' ') + "012345");
  EXPECT_EQ(screen.cursor(), (CursorPosition{14, 24}));
  EXPECT_EQ(screen.scrolls, 0);
  console.clear_passing();
  EXPECT_EQ(screen.row(24), "");
  EXPECT_EQ(screen.cursor(), (CursorPosition{14, 24}));
  EXPECT_EQ(screen.off_screen_sets, 0);
}

TEST(ConsoleWriterTest, PassingTextNeverReachesAPlainLineScreen) {
  FakeTextScreen screen({80, 25}, {0, 3}, false);
  ConsoleWriter console(screen);
  console.start_cursor();
  show_passing(console, "progress");
  console.clear_passing();
  EXPECT_EQ(screen.characters_written, 0);
  EXPECT_EQ(screen.cursor_sets, 0);
  EXPECT_TRUE(screen.frames.empty());
}

struct OtherSizeCase {
  ScreenSize size;
  CursorPosition start;
  std::size_t text_length;
  CursorPosition after;
  // After the end of the line.
  CursorPosition ended;
  int scrolls;
  // Rows and their text once the line is ended, where the case says.
  std::vector<std::pair<int, std::string>> rows = {};
};

void PrintTo(const OtherSizeCase& c, std::ostream* out) {
  *out << c.size.columns << 'x' << c.size.rows << " from " << c.start.column << ',' << c.start.row
       << ", " << c.text_length << " characters";
}

class OtherScreenSizeTest : public ::testing::TestWithParam<OtherSizeCase> {};

// Wider screens wrap at 80, narrower ones at their width; every screen scrolls at its own
// bottom row, so the two cursors never part. A line of exactly 80 characters on an 80-column
// screen wraps, so that an empty row follows it.
TEST_P(OtherScreenSizeTest, TrackedCursorFollowsTheScreen) {
  const OtherSizeCase& c = GetParam();
  FakeTextScreen screen(c.size, c.start);
  ConsoleWriter console(screen);
  console.start_cursor();
  EXPECT_EQ(console.cursor(), screen.cursor());
  console.show_text(std::string(c.text_length, 'x'));
  EXPECT_EQ(console.cursor(), c.after);
  EXPECT_EQ(screen.cursor(), c.after);
  console.end_line();
  EXPECT_EQ(console.cursor(), c.ended);
  EXPECT_EQ(screen.cursor(), c.ended);
  EXPECT_EQ(screen.scrolls, c.scrolls);
  for (const auto& [row, text] : c.rows) {
    EXPECT_EQ(screen.row(row), text) << "row " << row;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, OtherScreenSizeTest,
    ::testing::Values(
        OtherSizeCase{
            {80, 25}, {0, 3}, 80, {0, 4}, {0, 5}, 0, {{3, std::string(80, 'x')}, {4, ""}}},
        OtherSizeCase{{80, 25},
                      {70, 24},
                      13,
                      {3, 24},
                      {0, 24},
                      2,
                      {{22, std::string(70, ' ') + std::string(10, 'x')}, {23, "xxx"}, {24, ""}}},
        OtherSizeCase{{132, 50}, {0, 30}, 81, {1, 31}, {0, 32}, 0},
        // Past the writer's 80 columns: brought back to 79.
        OtherSizeCase{{132, 50}, {100, 30}, 5, {4, 31}, {0, 32}, 0},
        OtherSizeCase{{132, 50}, {0, 49}, 10, {10, 49}, {0, 49}, 1},
        OtherSizeCase{{132, 50}, {0, 48}, 160, {0, 49}, {0, 49}, 2},
        OtherSizeCase{{40, 25}, {0, 0}, 41, {1, 1}, {0, 2}, 0},
        OtherSizeCase{{40, 10}, {30, 9}, 15, {5, 9}, {0, 9}, 2},
        OtherSizeCase{{80, 1}, {0, 0}, 85, {5, 0}, {0, 0}, 2},
        // Rows and columns past what a byte counts.
        OtherSizeCase{{80, 300},
                      {0, 299},
                      85,
                      {5, 299},
                      {0, 299},
                      2,
                      {{297, std::string(80, 'x')}, {298, "xxxxx"}}},
        OtherSizeCase{{80, 300}, {0, 280}, 81, {1, 281}, {0, 282}, 0},
        OtherSizeCase{{500, 30}, {0, 0}, 81, {1, 1}, {0, 2}, 0}));

}  // namespace
}  // namespace mkdrive
