#include "app/progress_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/fill_shape.h"
#include "app/messages.h"
#include "app/run.h"
#include "case_name.h"
#include "fake_clock.h"
#include "fake_file_system.h"
#include "fake_interruption.h"
#include "fake_text_screen.h"

namespace mkdrive {
namespace {

using testing::FakeClock;
using testing::FakeFileSystem;
using testing::FakeInterruption;
using testing::FakeTextScreen;

constexpr long kRecordsPerMiB = 16384;

// How a run of " work 1" ends.
struct Ending {
  const char* name;
  const char* tail;
  SystemError create_error;
  long failing_write;  // 0: none; the write is refused
  SystemError close_error;
  int exit_code;
  int last_percent;  // the last percentage drawn; -1 where the fill never began
};

// A MiB is 1,024 blocks of 16 records, and the line is drawn every 64 blocks, 6.25%. The write
// of record 8,000 is refused in the eighth 64 blocks, when 448 blocks, 43.75%, are written; the
// last write leaves 960 written, 93.75%.
const Ending kEndings[] = {
    {"made", " work 1", 0, 0, 0, 0, 100},
    {"usage", " work  1", 0, 0, 0, 2, -1},
    {"create refused", " work 1", 3, 0, 0, 1, -1},
    {"first write refused", " work 1", 0, 1, 0, 1, 0},
    {"write refused midway", " work 1", 0, 8000, 0, 1, 43},
    {"last write refused", " work 1", 0, kRecordsPerMiB, 0, 1, 93},
    {"close refused", " work 1", 0, 0, 5, 1, 100},
};

struct Start {
  ScreenSize size;
  CursorPosition cursor;
};

const Start kStarts[] = {
    {{80, 25}, {0, 0}},  {{80, 25}, {40, 10}}, {{80, 25}, {0, 24}},
    {{80, 50}, {0, 49}}, {{40, 25}, {0, 0}},   {{16, 10}, {5, 9}},
};

void PrintTo(const Ending& ending, std::ostream* out) {
  *out << ending.name;
}

void PrintTo(const Start& start, std::ostream* out) {
  *out << start.size.columns << 'x' << start.size.rows << " from " << int{start.cursor.column}
       << ',' << int{start.cursor.row};
}

struct EndedRun {
  FakeTextScreen screen;
  FakeFileSystem files;
  int exit_code;

  EndedRun(const Start& start, const Ending& ending, bool can_place_cursor)
      : screen(start.size, start.cursor, can_place_cursor) {
    files.create_error = ending.create_error;
    files.failing_write = ending.failing_write;
    files.write_error = ending.failing_write != 0 ? 28 : 0;
    files.close_error = ending.close_error;
    FakeInterruption never;
    FakeClock still;
    exit_code = run_mkdrive(ending.tail, screen, files, never, still);
  }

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

// The percentage of each 64 blocks of the 1 MiB drive that is drawn, up to the last drawn.
std::vector<unsigned> percentages_up_to(int last) {
  std::vector<unsigned> percentages;
  for (unsigned looks = 0; static_cast<int>(looks * 100 / 16) <= last && looks <= 16; ++looks) {
    percentages.push_back(looks * 100 / 16);
  }
  return percentages;
}

TEST_P(ProgressLineTest, ShowsEachPercentOnceOnTheReportRow) {
  const auto& [start, ending] = GetParam();
  const EndedRun run(start, ending, true);
  const std::vector<FakeTextScreen::Frame> frames = run.progress_frames();
  const std::vector<unsigned> percentages = percentages_up_to(ending.last_percent);
  ASSERT_EQ(frames.size(), percentages.size());
  // The report begins at column 0 of the row below the banner, where the cursor rests, with the
  // whole row's room.
  const auto room = static_cast<std::size_t>(std::min(start.size.columns, 80));
  for (std::size_t draw = 0; draw < frames.size(); ++draw) {
    const FakeTextScreen::Frame& frame = frames[draw];
    EXPECT_EQ(frame.row,
              ProgressLine::line_for(TextField("work.adf"), percentages[draw], {}, room).view());
    EXPECT_EQ(frame.cursor.column, 0) << frame.row;
    EXPECT_EQ(frame.cursor.row, frames[0].cursor.row) << frame.row;
  }
}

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

// The line for a row of `room` cells: the whole line where it fits; else without the rate,
// then with the name cut and marked, shorter by a letter for each digit more; on a row too
// narrow for a letter of the name, the figures alone, or the percentage alone.
struct CutLine {
  const char* name;
  std::string file_name;
  unsigned percent;
  FillEstimate estimate;
  std::size_t room;
  std::string line;
};

void PrintTo(const CutLine& line, std::ostream* out) {
  *out << line.name;
}

// 49 MiB/s, 18 s left; 9.9 MiB/s, an hour less a second; 10 MiB/s, an hour and 30 s.
constexpr FillEstimate kSteady{true, 490, 18};
constexpr FillEstimate kNearAnHour{true, 99, 3599};
constexpr FillEstimate kPastAnHour{true, 100, 3630};
const std::string kForty = "abcdefghijklmnopqrstuvwxyzabcdefghijklmn.adf";
const std::string kSeventy(70, 'n');

const CutLine kCutLines[] = {
    {"whole", "work.adf", 37, {}, 80, "Making work.adf: 37%"},
    {"exactly fits", "work.adf", 37, {}, 20, "Making work.adf: 37%"},
    {"one short", "work.adf", 37, {}, 19, "Making work.a~: 37%"},
    {"one letter left", "work.adf", 37, {}, 14, "Making w~: 37%"},
    {"no letter left", "work.adf", 100, {}, 14, "100%"},
    {"percentage alone", "work.adf", 7, {}, 5, "7%"},
    {"one digit in 16", "work.adf", 0, {}, 16, "Making work~: 0%"},
    {"two digits in 16", "work.adf", 10, {}, 16, "Making wor~: 10%"},
    {"three digits in 16", "work.adf", 100, {}, 16, "Making wo~: 100%"},
    {"70 letters at 0%", kSeventy, 0, {}, 80, "Making " + kSeventy.substr(2) + "~: 0%"},
    {"70 letters at 100%", kSeventy, 100, {}, 80, "Making " + kSeventy.substr(4) + "~: 100%"},
    {"figures", "work.adf", 9, kSteady, 80, "Making work.adf: 9%, 49 MiB/s, 0:18 left"},
    {"figures exactly fit", "work.adf", 9, kSteady, 40, "Making work.adf: 9%, 49 MiB/s, 0:18 left"},
    {"rate left out first", "work.adf", 9, kSteady, 39, "Making work.adf: 9%, 0:18 left"},
    {"40 letters at 80", kForty, 9, kSteady, 80, "Making " + kForty + ": 9%, 49 MiB/s, 0:18 left"},
    {"40 letters at 60", kForty, 9, kSteady, 60,
     "Making " + kForty.substr(0, 37) + "~: 9%, 0:18 left"},
    {"40 letters at 40", kForty, 9, kSteady, 40,
     "Making " + kForty.substr(0, 17) + "~: 9%, 0:18 left"},
    {"figures alone", kForty, 9, kSteady, 20, "9%, 0:18 left"},
    {"figures exactly as wide as the row", "work.adf", 19, kSteady, 14, "19%, 0:18 left"},
    {"figures one wider than the row", "work.adf", 19, kSteady, 13, "19%"},
    {"an hour less a second", "work.adf", 5, kNearAnHour, 80,
     "Making work.adf: 5%, 9.9 MiB/s, 59:59 left"},
    {"an hour and 30 s", "work.adf", 5, kPastAnHour, 80,
     "Making work.adf: 5%, 10 MiB/s, 1:00:30 left"},
};

class CutLineTest : public ::testing::TestWithParam<CutLine> {};

TEST_P(CutLineTest, IsTheTablesLine) {
  const CutLine& cut = GetParam();
  EXPECT_EQ(
      ProgressLine::line_for(TextField(cut.file_name), cut.percent, cut.estimate, cut.room).view(),
      cut.line);
}

INSTANTIATE_TEST_SUITE_P(Rooms, CutLineTest, ::testing::ValuesIn(kCutLines), testing::CaseName());

// When, in a run, the window changes its size.
enum class Moment { kAtStart, kBeforeTheFirstDraw, kBetweenTwoDraws, kBeforeTheReport };

struct Resize {
  std::uint16_t from;
  std::uint16_t to;
};

// The rows, one a line, so that a difference shows as one.
std::string rows_of(const FakeTextScreen& screen) {
  std::string rows;
  for (const std::string& row : screen.cells()) {
    rows += row + "|\n";
  }
  return rows;
}

struct ResizedRun {
  // The screen right after the draws of 0%, 50% and 100%, while the fill still goes on.
  std::string during_fill[3];
  std::string screen;
  CursorPosition cursor;
};

// In blocks of the 1 MiB drive.
constexpr std::uint32_t kDrawsLookedAt[] = {0, 512, 1024};

// A run of the console writer and the progress line as the tool makes them, from column `start`
// of row 10, behind a prompt; the width changes at the moment given. The screen has rows enough
// for a run at 3 columns, so that nothing leaves at its top, out of reach of a later widening.
ResizedRun run_resized(Resize resize, Moment moment, std::uint8_t start, const std::string& name) {
  constexpr std::uint16_t kRows = 120;
  FakeTextScreen screen({resize.from, kRows}, {start, 10});
  screen.fill_row(10, std::string(start, '>'));
  const ScreenSize new_size{resize.to, kRows};
  if (moment == Moment::kAtStart) {
    screen.resize(new_size);
  }
  ConsoleWriter console(screen);
  console.start_cursor();
  for (std::string_view line : kBanner) {
    console.show_text(line);
    console.end_line();
  }
  const TextField file_name(name + ".adf");
  FakeClock still;
  ProgressLine progress(console, file_name, 1, still);
  ResizedRun run;
  for (std::uint32_t blocks = 0; blocks <= blocks_of(1); blocks += kBlocksBetweenLooks) {
    if ((moment == Moment::kBeforeTheFirstDraw && blocks == 0) ||
        (moment == Moment::kBetweenTwoDraws && blocks == 512)) {
      screen.resize(new_size);
    }
    const std::size_t draws = screen.frames.size();
    progress.show(blocks);
    // A draw ends with its percentage, but on a row too narrow for all of it.
    if (screen.frames.size() > draws) {
      const std::string row = screen.row(console.cursor().row);
      EXPECT_TRUE(row.back() == '%' ||
                  row.size() == static_cast<std::size_t>(screen.size().columns))
          << "after block " << blocks << ": \"" << row << '"';
    }
    for (int draw = 0; draw < 3; ++draw) {
      if (blocks == kDrawsLookedAt[draw]) {
        run.during_fill[draw] = rows_of(screen);
      }
    }
  }
  if (moment == Moment::kBeforeTheReport) {
    screen.resize(new_size);
  }
  progress.clear();
  console.show_text(report_line(file_name, TextField("1")).view());
  console.end_line();
  EXPECT_EQ(screen.off_screen_sets, 0);
  run.screen = rows_of(screen);
  run.cursor = screen.cursor();
  return run;
}

// The screen after `looks` looks of a fill of 1,000 MiB at 2 MiB/s (a look every 31 ms; the
// percentage moves every 5 s), on a screen `from` columns wide that is `to` wide at the last.
std::string rows_after_looks(int looks, std::uint16_t from, std::uint16_t to) {
  FakeTextScreen screen({from, 25});
  ConsoleWriter console(screen);
  console.start_cursor();
  const TextField file_name("abcdefghijklmnopqrstuvwxyzabcd.adf");
  FakeClock clock(0, 31);
  ProgressLine progress(console, file_name, 1000, clock);
  for (int look = 0; look <= looks; ++look) {
    if (look == looks) {
      screen.resize({to, 25});
    }
    progress.show(static_cast<std::uint32_t>(look) * kBlocksBetweenLooks);
  }
  return rows_of(screen) + std::to_string(screen.cursor().column) + "," +
         std::to_string(screen.cursor().row);
}

// A resize is followed at the next look, where neither the percentage nor the figures change:
// 0.1 s in, before the figures come, and 3.6 s in, half a second after they were drawn anew.
TEST(ResizeAtALookTest, IsFollowedAtTheNextLook) {
  for (const int looks : {3, 116}) {
    const std::string resized = rows_after_looks(looks, 80, 40);
    EXPECT_EQ(resized, rows_after_looks(looks, 40, 40)) << looks << " looks";
    EXPECT_EQ(resized.find(" left") != std::string::npos, looks > 66) << resized;
  }
}

class ResizeTest
    : public ::testing::TestWithParam<std::tuple<Resize, Moment, std::uint8_t, std::string>> {};

// Whenever the window changes its size, the screen ends as that of a run at the new size from
// the start, and every draw of the progress line ends with its percentage. From the first draw
// after the resize on, the fill shows as that run too: nothing of the line that the terminal
// rewrapped is left below it.
TEST_P(ResizeTest, EndsAsARunAtTheNewSize) {
  const auto& [resize, moment, start, name] = GetParam();
  const ResizedRun resized = run_resized(resize, moment, start, name);
  const ResizedRun from_the_start = run_resized(resize, Moment::kAtStart, start, name);
  const int first_draw_after = moment == Moment::kBeforeTheFirstDraw ? 0
                               : moment == Moment::kBetweenTwoDraws  ? 1
                                                                     : 3;
  for (int draw = first_draw_after; draw < 3; ++draw) {
    EXPECT_EQ(resized.during_fill[draw], from_the_start.during_fill[draw])
        << "after the draw at block " << kDrawsLookedAt[draw];
  }
  EXPECT_EQ(resized.screen, from_the_start.screen);
  EXPECT_EQ(resized.cursor, from_the_start.cursor);
}

std::string resize_case_name(
    const ::testing::TestParamInfo<std::tuple<Resize, Moment, std::uint8_t, std::string>>& param) {
  const auto& [resize, moment, start, name] = param.param;
  constexpr const char* kMoments[] = {"at_start", "before_the_first_draw", "between_two_draws",
                                      "before_the_report"};
  return std::to_string(resize.from) + "_to_" + std::to_string(resize.to) + "_" +
         kMoments[static_cast<int>(moment)] + "_from_column_" + std::to_string(start) + "_" +
         std::to_string(name.size()) + "_letters";
}

INSTANTIATE_TEST_SUITE_P(
    Resizes, ResizeTest,
    ::testing::Combine(
        ::testing::Values(Resize{80, 30}, Resize{80, 20}, Resize{80, 10}, Resize{80, 3},
                          Resize{30, 80}, Resize{20, 80}, Resize{10, 80}, Resize{3, 80}),
        ::testing::Values(Moment::kBeforeTheFirstDraw, Moment::kBetweenTwoDraws,
                          Moment::kBeforeTheReport),
        ::testing::Values(std::uint8_t{0}, std::uint8_t{40}),
        ::testing::Values(std::string("work"), std::string("abcdefghijklmnopqrstuvwxyzabcd"))),
    resize_case_name);

}  // namespace
}  // namespace mkdrive
