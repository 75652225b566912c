// The POSIX tool's clock: the system's monotonic clock, which a change of the wall clock never
// moves and which goes on while the tool waits for a slow disk. Nothing can step the wall clock
// without root, so the clock is held to CLOCK_MONOTONIC's own readings around it: the wall
// clock's count, or the process's CPU time, modulo 2^32 lies anywhere but there. Each test makes
// a clock of its own, which has counted no stop.

#include "platform/posix/monotonic_clock.h"

#include <gtest/gtest.h>

#include <time.h>

#include <csignal>
#include <cstdint>

namespace mkdrive {
namespace {

std::uint32_t monotonic_milliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000 +
                                    static_cast<std::uint64_t>(now.tv_nsec) / 1000000);
}

TEST(MonotonicClockTest, ReadsTheMonotonicClockInMilliseconds) {
  MonotonicClock clock;
  for (int reading = 0; reading < 3; ++reading) {
    const std::uint32_t before = monotonic_milliseconds();
    const std::uint32_t read = clock.milliseconds();
    const std::uint32_t after = monotonic_milliseconds();
    // Modulo 2^32, as the count goes.
    EXPECT_LE(read - before, after - before) << before << " " << read << " " << after;
    // A process that sleeps uses no CPU time, but its clock goes on.
    const timespec tenth{0, 100000000};
    nanosleep(&tenth, nullptr);
  }
}

// SIGCONT comes with every continue of a stopped process, whatever stopped it: all the time
// since the reading before it is taken for the stop, once for any number of continues, and the
// count goes on from there at the monotonic clock's pace.
TEST(MonotonicClockTest, LeavesTheTimeOfAStopOutOfItsCount) {
  MonotonicClock clock;
  const std::uint32_t before = clock.milliseconds();
  const timespec stop{0, 300000000};
  nanosleep(&stop, nullptr);
  std::raise(SIGCONT);
  std::raise(SIGCONT);
  const std::uint32_t after = clock.milliseconds();
  EXPECT_EQ(after, before);
  const std::uint32_t monotonic_before = monotonic_milliseconds();
  const timespec tenth{0, 100000000};
  nanosleep(&tenth, nullptr);
  const std::uint32_t later = clock.milliseconds();
  const std::uint32_t monotonic_after = monotonic_milliseconds();
  EXPECT_GE(later - after, 100u);
  EXPECT_LE(later - after, monotonic_after - monotonic_before + 1);
}

}  // namespace
}  // namespace mkdrive
