// The progress line's rate and time left, on a fake clock and the fake screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <new>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "app/fill_rate.h"
#include "app/fill_shape.h"
#include "app/progress_line.h"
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

// The clock's reading and the passes done then (outer passes of the size number's blocks).
struct Reading {
  std::uint32_t milliseconds;
  int passes;
};

// Readings `step` ms apart, passes_each passes between two, from `from` on: count after the
// first.
std::vector<Reading> every(std::uint32_t from, std::uint32_t step, int count, int passes_each,
                           int first_passes = 0) {
  std::vector<Reading> readings;
  for (int reading = 0; reading <= count; ++reading) {
    readings.push_back(
        {from + static_cast<std::uint32_t>(reading) * step, first_passes + reading * passes_each});
  }
  return readings;
}

// Readings every second at a steady pace of passes_per_second, from `from` on.
std::vector<Reading> steady(std::uint32_t from, int seconds, int passes_per_second,
                            int first_passes = 0) {
  return every(from, 1000, seconds, passes_per_second, first_passes);
}

// The BIOS's count of ticks, about 55 ms each, as milliseconds: 1,573,040 ticks a day, after
// which it starts again at 0.
constexpr std::uint32_t kTick = 55;
constexpr std::uint32_t kMidnight = 1573040 * kTick;

std::vector<Reading> then(std::vector<Reading> first, const std::vector<Reading>& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

struct TimedLine {
  const char* name;
  std::vector<Reading> readings;
  int columns;
  std::string file_name;
  std::int16_t size_number;
  std::string line;
};

// 100 passes of 1,000 KiB in 2 s are 48.8 MiB/s, shown as 49; 924 passes are left, 18.5 s at that
// pace.
const std::vector<Reading> kSteady = steady(0, 2, 50);

const TimedLine kTimedLines[] = {
    {"start", {{0, 0}, {1000, 50}, {1999, 100}}, 80, "work.adf", 1000, "Making work.adf: 9%"},
    {"steady at two seconds", kSteady, 80, "work.adf", 1000,
     "Making work.adf: 9%, 49 MiB/s, 0:18 left"},
    {"steady at eight seconds", steady(0, 8, 50), 80, "work.adf", 1000,
     "Making work.adf: 39%, 49 MiB/s, 0:12 left"},
    // 20 passes a second for 10 s, then 5: over the last seven seconds 35 passes are 4.9 MiB/s,
    // and the 774 passes left take 154.8 s; the whole run's pace would say 62 s.
    {"slowing", then(steady(0, 10, 20), steady(11000, 9, 5, 205)), 80, "work.adf", 1000,
     "Making work.adf: 24%, 4.9 MiB/s, 2:34 left"},
    {"faster than a second's readings", then(kSteady, {{2100, 110}, {2999, 149}}), 80, "work.adf",
     1000, "Making work.adf: 14%, 49 MiB/s, 0:18 left"},
    // 20 passes a second for 5 s, then 5: the last eight readings (the last seven seconds) make
    // 80 passes, 11 MiB/s, and the 904 left take 79.1 s; four would say 4.9 MiB/s and 3:00, all
    // ten 13 MiB/s and 1:07.
    {"over the last eight readings", then(steady(0, 5, 20), steady(6000, 3, 5, 105)), 80,
     "work.adf", 1000, "Making work.adf: 11%, 11 MiB/s, 1:19 left"},
    // 10 passes a second for 10 s, read every 100 ms, then ten times as fast: 700 passes over the
    // last seven seconds are 98 MiB/s, and the 224 left take 2.2 s.
    {"tenfold speed-up", then(every(0, 100, 100, 1), every(10100, 100, 70, 10, 110)), 80,
     "work.adf", 1000, "Making work.adf: 79%, 98 MiB/s, 0:02 left"},
    // The clock stands still between its ticks: the readings wait for the next.
    {"ticks of 55 ms", every(0, kTick, 40, 1), 80, "work.adf", 1000,
     "Making work.adf: 3%, 18 MiB/s, 0:54 left"},
    {"clock goes back", then(kSteady, {{1500, 150}}), 80, "work.adf", 1000, "Making work.adf: 14%"},
    // Taken back where the percentage stays as it was, too.
    {"clock goes back at the same percentage", then(kSteady, {{1500, 101}}), 80, "work.adf", 1000,
     "Making work.adf: 9%"},
    {"clock back then two seconds on", then(kSteady, steady(1500, 2, 50, 150)), 80, "work.adf",
     1000, "Making work.adf: 24%, 49 MiB/s, 0:15 left"},
    {"clock jumps ahead more than an hour", then(kSteady, {{3602001, 150}}), 80, "work.adf", 1000,
     "Making work.adf: 14%"},
    // DOS's count of ticks starts again at midnight: the readings start again from there.
    {"count back to 0 at midnight", then(steady(86396000, 2, 50), {{1000, 150}}), 80, "work.adf",
     1000, "Making work.adf: 14%"},
    {"ticks across midnight",
     then(every(kMidnight - 40 * kTick, kTick, 39, 1), every(0, kTick, 60, 1, 40)), 80, "work.adf",
     1000, "Making work.adf: 9%, 18 MiB/s, 0:50 left"},
    {"count wraps at 2^32", steady(0xFFFFF830u, 2, 50), 80, "work.adf", 1000,
     "Making work.adf: 9%, 49 MiB/s, 0:18 left"},
    // A pass of 32,767 KiB every 4 s is 8.0 MiB/s; 1,022 passes are left, 4,088 s.
    {"an hour and more",
     {{0, 0}, {4000, 1}, {8000, 2}},
     80,
     "big.adf",
     32767,
     "Making big.adf: 0%, 8.0 MiB/s, 1:08:08 left"},
    {"under a minute at the end", steady(0, 20, 50), 80, "work.adf", 1000,
     "Making work.adf: 97%, 49 MiB/s, 0:00 left"},
};

void PrintTo(const TimedLine& line, std::ostream* out) {
  *out << line.name;
}

// Draws the line of a fill from the top of a screen of the case's width; gives the screen.
struct TimedFill {
  FakeTextScreen screen;
  FakeClock clock;

  explicit TimedFill(const TimedLine& line) : screen({line.columns, 25}) {
    ConsoleWriter console(screen);
    console.start_cursor();
    const TextField file_name(line.file_name);
    ProgressLine progress(console, file_name, line.size_number, clock);
    for (const Reading& reading : line.readings) {
      clock.now = reading.milliseconds;
      progress.show(static_cast<std::uint32_t>(reading.passes) * blocks_of(line.size_number) /
                    kOuterPasses);
    }
  }
};

class TimedLineTest : public ::testing::TestWithParam<TimedLine> {};

TEST_P(TimedLineTest, ShowsTheLineOfTheLastReading) {
  const TimedLine& line = GetParam();
  const TimedFill fill(line);
  EXPECT_EQ(fill.screen.row(0), line.line);
  EXPECT_LE(line.line.size(), static_cast<std::size_t>(line.columns));
  EXPECT_EQ(fill.screen.cursor(), (CursorPosition{0, 0}));
  EXPECT_EQ(fill.clock.readings, static_cast<int>(line.readings.size()));
}

INSTANTIATE_TEST_SUITE_P(Readings, TimedLineTest, ::testing::ValuesIn(kTimedLines),
                         testing::CaseName());

// Once shown, the figures stay through a fill that gets ten times faster, drawn anew with every
// second's estimate.
TEST(TimedLineTest, ATenfoldSpeedUpNeverHidesTheFigures) {
  FakeTextScreen screen({80, 25});
  ConsoleWriter console(screen);
  console.start_cursor();
  const TextField file_name("work.adf");
  FakeClock clock;
  ProgressLine progress(console, file_name, 1000, clock);
  for (const Reading& reading : then(every(0, 100, 100, 1), every(10100, 100, 70, 10, 110))) {
    clock.now = reading.milliseconds;
    progress.show(static_cast<std::uint32_t>(reading.passes) * 1000);
    if (reading.milliseconds >= 2000) {
      EXPECT_TRUE(screen.row(0).ends_with(" left"))
          << reading.milliseconds << ": " << screen.row(0);
    }
  }
}

// The estimate's arithmetic at the ends of what a fill can give it, in 32 bits.
struct RateCase {
  const char* name;
  std::int16_t size_number;
  // The clock's reading and the blocks written then.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> readings;
  FillEstimate estimate;
};

// The largest drive's blocks.
constexpr std::uint32_t kMost = 1024u * 32767;

const RateCase kRateCases[] = {
    {"before any reading", 32767, {}, {}},
    {"the largest drive in two seconds",
     32767,
     {{0, 0}, {1000, kMost / 2}, {2000, kMost}},
     {true, 163835, 0}},
    // Half of it over seven gaps of just under an hour: 0.65 MiB/s, and the other half as long.
    {"half the largest drive over seven hours",
     32767,
     {{0, 0},
      {3599000, 64},
      {7198000, kMost / 8},
      {10797000, kMost / 4},
      {14396000, kMost / 4},
      {17995000, kMost / 4},
      {21594000, kMost / 4},
      {25193000, kMost / 2}},
     {true, 7, 25193}},
    // 64 KiB in seven hours; the rest would take 418 years, more than 32 bits of seconds say.
    {"64 KiB in seven hours",
     32767,
     {{0, 0},
      {3599000, 0},
      {7198000, 0},
      {10797000, 0},
      {14396000, 0},
      {17995000, 0},
      {21594000, 0},
      {25193000, 64}},
     {true, 0, 0xFFFFFFFFu}},
    {"the smallest drive in two seconds", 1, {{0, 0}, {1000, 512}, {2000, 1024}}, {true, 5, 0}},
};

void PrintTo(const RateCase& rate_case, std::ostream* out) {
  *out << rate_case.name;
}

class FillRateTest : public ::testing::TestWithParam<RateCase> {};

TEST_P(FillRateTest, EstimatesWithoutOverflow) {
  const RateCase& rate_case = GetParam();
  FakeClock clock;
  FillRate rate(rate_case.size_number, clock);
  for (const auto& [milliseconds, blocks] : rate_case.readings) {
    clock.now = milliseconds;
    rate.measure(blocks);
  }
  const FillEstimate estimate = rate.estimate();
  EXPECT_EQ(estimate.known, rate_case.estimate.known);
  EXPECT_EQ(estimate.tenths_of_mib_per_second, rate_case.estimate.tenths_of_mib_per_second);
  EXPECT_EQ(estimate.seconds_left, rate_case.estimate.seconds_left);
}

INSTANTIATE_TEST_SUITE_P(Ends, FillRateTest, ::testing::ValuesIn(kRateCases), testing::CaseName());

// Asked before its first reading, the estimate is that nothing is known, whatever the memory
// held before.
TEST(FillRateTest, KnowsNothingBeforeItsFirstReading) {
  FakeClock clock;
  alignas(FillRate) unsigned char storage[sizeof(FillRate)];
  std::fill(std::begin(storage), std::end(storage), 0xFF);
  const FillRate* rate = new (storage) FillRate(1000, clock);
  const FillEstimate estimate = rate->estimate();
  EXPECT_FALSE(estimate.known);
  EXPECT_EQ(estimate.tenths_of_mib_per_second, 0u);
  EXPECT_EQ(estimate.seconds_left, 0u);
  EXPECT_EQ(clock.readings, 0);
}

// The figures after the percentage in a drawn row: the rate and the time left in seconds.
struct Figures {
  std::string rate;
  int seconds_left;
};

std::optional<Figures> figures_in(const std::string& row) {
  static const std::regex kLine(
      R"(Making work\.adf: \d{1,3}%, (\d+(\.\d)? MiB/s), (?:(\d+):)?(\d+):(\d\d) left)");
  std::smatch match;
  if (!std::regex_match(row, match, kLine)) {
    return std::nullopt;
  }
  const int hours = match[3].matched ? std::stoi(match[3]) : 0;
  return Figures{match[1], (hours * 60 + std::stoi(match[4])) * 60 + std::stoi(match[5])};
}

// A whole run on a clock that goes on by `step` ms at each reading, once every 64 KiB.
struct ClockedRun {
  FakeTextScreen screen{{80, 25}, {}};
  FakeFileSystem files;
  FakeClock clock;
  int exit_code;

  ClockedRun(std::string_view tail, std::uint32_t step, long failing_write = 0)
      : clock(5000, step) {
    files.failing_write = failing_write;
    files.write_error = failing_write != 0 ? 28 : 0;
    FakeInterruption never;
    exit_code = run_mkdrive(tail, screen, files, never, clock);
  }
};

// 256 times 64 KiB, 40 ms apart: a fill of 16 MiB in 10.24 s, 1.56 MiB/s. The rate and
// the time left come after 2 s, are drawn anew once a second, the time left counting down, and
// go with the line.
TEST(TimedRunTest, ShowsTheRateAndADecreasingTimeLeftThenTheReportAlone) {
  const ClockedRun run(" work 16", 40);
  EXPECT_EQ(run.exit_code, 0);
  // What follows the percentage, each time that it changed.
  std::vector<std::string> changes;
  for (const FakeTextScreen::Frame& frame : run.screen.frames) {
    if (!figures_in(frame.row)) {
      continue;
    }
    const std::string after = frame.row.substr(frame.row.find(','));
    if (changes.empty() || changes.back() != after) {
      changes.push_back(after);
    }
  }
  // From 2 s on, the rest counted down a second at a time.
  ASSERT_GE(changes.size(), 7u);
  ASSERT_LE(changes.size(), 9u);
  // Once a tenth is done, within a quarter of the real rest, which the steady clock makes
  // 10.24 s for the whole fill.
  for (const FakeTextScreen::Frame& frame : run.screen.frames) {
    const auto figures = figures_in(frame.row);
    const int percent = figures ? std::stoi(frame.row.substr(frame.row.find(':') + 2)) : 0;
    const double rest = 10.24 * (100 - percent) / 100;
    if (percent >= 10 && rest >= 4) {
      EXPECT_NEAR(figures->seconds_left, rest, rest / 4) << frame.row;
    }
  }
  int last_left = 1000;
  for (const std::string& change : changes) {
    const auto figures = figures_in("Making work.adf: 1%" + change);
    ASSERT_TRUE(figures) << change;
    EXPECT_EQ(figures->rate, "1.6 MiB/s") << change;
    EXPECT_LT(figures->seconds_left, last_left) << change;
    EXPECT_LE(figures->seconds_left, 8) << change;
    last_left = figures->seconds_left;
  }
  EXPECT_EQ(run.screen.row(4), "I have creat hard driver file work.adf with 16 Mega byte in.");
  EXPECT_EQ(run.screen.row(5), "");
  EXPECT_EQ(run.screen.cursor(), (CursorPosition{0, 5}));
}

TEST(TimedRunTest, AFailureLateInALongFillLeavesNothingOfTheLine) {
  // The write of record 256,000 of 16 MiB is refused in the 250th 64 KiB, after ten seconds.
  const ClockedRun run(" work 16", 40, 256000);
  EXPECT_EQ(run.exit_code, 1);
  bool figures_shown = false;
  for (const FakeTextScreen::Frame& frame : run.screen.frames) {
    figures_shown = figures_shown || figures_in(frame.row).has_value();
  }
  EXPECT_TRUE(figures_shown);
  EXPECT_EQ(run.screen.row(4), "Could not make work.adf: system error 28");
  EXPECT_EQ(run.screen.row(5), "");
}

// A fill shorter than 2 s draws what a run on a clock that stands still draws, frame for frame.
TEST(TimedRunTest, AFillUnderTwoSecondsDrawsAsARunWithoutAClock) {
  const ClockedRun timed(" work 1", 1);
  FakeTextScreen screen({80, 25}, {});
  FakeFileSystem files;
  FakeInterruption never;
  FakeClock still;
  EXPECT_EQ(run_mkdrive(" work 1", screen, files, never, still), 0);
  ASSERT_EQ(timed.screen.frames.size(), screen.frames.size());
  for (std::size_t frame = 0; frame < screen.frames.size(); ++frame) {
    EXPECT_EQ(timed.screen.frames[frame].row, screen.frames[frame].row);
  }
  EXPECT_EQ(timed.screen.characters_written, screen.characters_written);
  EXPECT_EQ(timed.screen.cursor_sets, screen.cursor_sets);
  EXPECT_EQ(timed.clock.readings, static_cast<int>(blocks_of(1) / kBlocksBetweenLooks) + 1);
}

}  // namespace
}  // namespace mkdrive
