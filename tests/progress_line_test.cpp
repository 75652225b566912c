/*
 * Checks the percentage shown while a file is filled, by running the whole tool on fakes and
 * reading the frames that the screen recorded. Each start position is combined with each way a run
 * can end, and every pair runs with and without a screen that can place its cursor. The run
 * without it shows no progress and so serves as the model for what the screen must hold at the
 * end. The cutting of long lines is checked through a full run and also directly through
 * ProgressLine::line_for.
 */
#include "app/progress_line.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "app/run.h"
#include "case_name.h"
#include "fake_file_system.h"
#include "fake_text_screen.h"

namespace mkdrive {
namespace {

using testing::FakeFileSystem;
using testing::FakeTextScreen;

// Counted in writes, not bytes: 16384 writes fill 1 MiB, 64 bytes at a time. An outer pass makes
// 16 of them, which gives the 1024 passes of a complete fill.
constexpr long kRecordsPerMiB = 16384;

// How a run of " work 1" ends.
struct Ending {
  const char* name;
  const char* tail;
  SystemError create_error;
  long failing_write;  // 0: none; the write is refused
  SystemError close_error;
  int exit_code;
  int passes_finished;  // outer passes done before the fill ended; -1 when none began
};

// A refused write ends its pass unfinished. Write 8000 fails after 7999 good ones, and 7999 / 16
// leaves 499 whole passes; the last write, 16384, fails inside pass 1024 and leaves 1023. A
// refused close comes after the fill, so all 1024 count.
const Ending kEndings[] = {
    {"made", " work 1", 0, 0, 0, 0, 1024},
    {"usage", " work  1", 0, 0, 0, 2, -1},
    {"create refused", " work 1", 3, 0, 0, 1, -1},
    {"first write refused", " work 1", 0, 1, 0, 1, 0},
    {"write refused midway", " work 1", 0, 8000, 0, 1, 499},
    {"last write refused", " work 1", 0, kRecordsPerMiB, 0, 1, 1023},
    {"close refused", " work 1", 0, 0, 5, 1, 1024},
};

struct Start {
  ScreenSize size;
  CursorPosition cursor;
};

// These include bottom rows, where the report has to scroll, and a width of 16, where even "Making
// work.adf: 0%" with its 19 characters has to be cut.
const Start kStarts[] = {
    {{80, 25}, {0, 0}},  {{80, 25}, {40, 10}}, {{80, 25}, {0, 24}},
    {{80, 50}, {0, 49}}, {{40, 25}, {0, 0}},   {{16, 10}, {5, 9}},
};

void PrintTo(const Ending& ending, std::ostream* out) {
  *out << ending.name;
}

// The cursor's coordinates are byte-sized, so without the conversion to int the stream would print
// them as characters.
void PrintTo(const Start& start, std::ostream* out) {
  *out << start.size.columns << 'x' << start.size.rows << " from " << int{start.cursor.column}
       << ',' << int{start.cursor.row};
}

struct EndedRun {
  FakeTextScreen screen;
  FakeFileSystem files;
  int exit_code;

  // The refusals must be in place before run_mkdrive is called, since the whole run happens inside
  // this constructor. Afterwards the object is only read.
  EndedRun(const Start& start, const Ending& ending, bool can_place_cursor)
      : screen(start.size, start.cursor, can_place_cursor) {
    files.create_error = ending.create_error;
    files.failing_write = ending.failing_write;
    files.write_error = ending.failing_write != 0 ? 28 : 0;
    files.close_error = ending.close_error;
    exit_code = run_mkdrive(ending.tail, screen, files);
  }

  // Picks the frames whose row starts with "Making"; rfind with position 0 matches at the start
  // only. The banner, the report and failure lines begin differently and drop out.
  std::vector<FakeTextScreen::Frame> progress_frames() const {
    std::vector<FakeTextScreen::Frame> shown;
    for (const FakeTextScreen::Frame& frame : screen.frames) {
      if (frame.row.rfind("Making", 0) == 0) {
        shown.push_back(frame);
      }
    }
    return shown;
  }
};

class ProgressLineTest : public ::testing::TestWithParam<std::tuple<Start, Ending>> {};

// Progress must take itself back completely: cells and cursor have to match the run that never
// showed it, for failures as well as for success. The last check makes sure that the model run
// really had no progress, without which the comparison would prove nothing.
TEST_P(ProgressLineTest, LeavesTheScreenAsARunWithoutIt) {
  const auto& [start, ending] = GetParam();
  const EndedRun shown(start, ending, true);
  const EndedRun plain(start, ending, false);
  EXPECT_EQ(shown.exit_code, ending.exit_code);
  EXPECT_EQ(plain.exit_code, ending.exit_code);
  EXPECT_EQ(shown.screen.cells(), plain.screen.cells());
  EXPECT_EQ(shown.screen.cursor(), plain.screen.cursor());
  EXPECT_EQ(shown.screen.off_screen_sets, 0);
  EXPECT_TRUE(plain.progress_frames().empty());
}

TEST_P(ProgressLineTest, ShowsEachPercentOnceOnTheReportRow) {
  const auto& [start, ending] = GetParam();
  const EndedRun run(start, ending, true);
  const std::vector<FakeTextScreen::Frame> frames = run.progress_frames();
  // Whole percents, rounded down: 499 passes give 48, so 49 frames from 0% to 48%. The -1 needs
  // its own branch because -100 / 1024 is 0 in integer division, which would expect one frame
  // where none is shown.
  const int last_percent = ending.passes_finished < 0 ? -1 : ending.passes_finished * 100 / 1024;
  ASSERT_EQ(frames.size(), static_cast<std::size_t>(last_percent + 1));

  const std::size_t width = std::min<std::size_t>(start.size.columns, 80);
  for (int percent = 0; percent <= last_percent; ++percent) {
    const FakeTextScreen::Frame& frame = frames[static_cast<std::size_t>(percent)];
    const std::string full = "Making work.adf: " + std::to_string(percent) + "%";
    const std::string percent_text = ": " + std::to_string(percent) + "%";
    // A line that fits must match in full. A cut one is checked by its length and by its ending,
    // which must still be the whole percentage.
    const std::string text = full.size() <= width ? full : frame.row;
    EXPECT_EQ(frame.row, text);
    EXPECT_LE(text.size(), width);
    EXPECT_EQ(text.substr(text.size() - percent_text.size()), percent_text) << text;
    // The report begins at column 0 of the row below the banner, where the cursor rests.
    EXPECT_EQ(frame.cursor.column, 0) << text;
    // The row is compared with the first frame's, so progress may not scroll the screen or move
    // down between percentages.
    EXPECT_EQ(frame.cursor.row, frames[0].cursor.row);
  }
}

// Builds names such as 80x25_from_0_0_made. The endings' names hold blanks, which name_of turns
// into underscores because a test name may not contain them.
std::string case_name(const ::testing::TestParamInfo<std::tuple<Start, Ending>>& param) {
  const auto& [start, ending] = param.param;
  std::string name = std::to_string(start.size.columns) + "x" + std::to_string(start.size.rows) +
                     "_from_" + std::to_string(start.cursor.column) + "_" +
                     std::to_string(start.cursor.row) + "_" + ending.name;
  return testing::name_of(name);
}

INSTANTIATE_TEST_SUITE_P(StartsAndEndings, ProgressLineTest,
                         ::testing::Combine(::testing::ValuesIn(kStarts),
                                            ::testing::ValuesIn(kEndings)),
                         case_name);

TEST(ProgressLineTest, AFileNameLongerThanTheRowIsCutSoThatThePercentShows) {
  const std::string name(70, 'n');
  FakeTextScreen screen({80, 25}, {0, 0});
  FakeFileSystem files;
  ASSERT_EQ(run_mkdrive(" " + name + " 1", screen, files), 0);
  std::vector<std::string> rows;
  for (const FakeTextScreen::Frame& frame : screen.frames) {
    if (frame.row.rfind("Making", 0) == 0) {
      rows.push_back(frame.row);
      EXPECT_EQ(frame.cursor, (CursorPosition{0, 4}));
    }
  }
  ASSERT_EQ(rows.size(), 101u);
  // The row holds 80 characters: 7 for "Making ", 68 letters, the "~" and 4 for ": 0%". Each
  // further digit of the percentage costs the name one letter, hence 67 at 50% and 66 at 100%.
  EXPECT_EQ(rows.front(), "Making " + std::string(68, 'n') + "~: 0%");
  EXPECT_EQ(rows[50], "Making " + std::string(67, 'n') + "~: 50%");
  EXPECT_EQ(rows.back(), "Making " + std::string(66, 'n') + "~: 100%");
  EXPECT_EQ(screen.off_screen_sets, 0);
}

struct NarrowRow {
  const char* name;
  std::size_t room;
  unsigned percent;
  const char* line;
};

class NarrowRowTest : public ::testing::TestWithParam<NarrowRow> {};

// line_for is called without a screen, so rooms narrower than a usable terminal can be tried too.
TEST_P(NarrowRowTest, ThePercentageAlwaysShows) {
  const NarrowRow& row = GetParam();
  EXPECT_EQ(ProgressLine::line_for(TextField("work.adf"), row.percent, row.room).view(), row.line);
}

// With 37% the full line takes 7 + 8 + 5 = 20 characters. At 19 the "~" replaces the name's last
// two letters. At 13 with 100%, "Making " and ": 100%" use up the room, so the words go and the
// percentage stands alone.
INSTANTIATE_TEST_SUITE_P(Rooms, NarrowRowTest,
                         ::testing::Values(NarrowRow{"Wide", 80, 37, "Making work.adf: 37%"},
                                           NarrowRow{"ExactlyFits", 20, 37, "Making work.adf: 37%"},
                                           NarrowRow{"OneShort", 19, 37, "Making work.a~: 37%"},
                                           NarrowRow{"OneLetterLeft", 14, 37, "Making w~: 37%"},
                                           NarrowRow{"NoLetterLeft", 13, 100, "100%"},
                                           NarrowRow{"PercentAlone", 5, 7, "7%"}),
                         testing::CaseName());

}  // namespace
}  // namespace mkdrive
