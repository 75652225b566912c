// The POSIX tool's clock: the system's monotonic clock, which a change of the wall clock never
// moves and which goes on while the tool waits for a slow disk. Nothing can step the wall clock
// without root, so the clock is held to CLOCK_MONOTONIC's own readings around it: the wall
// clock's count, or the process's CPU time, modulo 2^32 lies anywhere but there.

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

// SIGCONT comes with every continue of a stopped process, whatever stopped it.
TEST(MonotonicClockTest, TellsOfAContinueOnce) {
  MonotonicClock clock;
  EXPECT_FALSE(clock.take_continued());
  std::raise(SIGCONT);
  EXPECT_TRUE(clock.take_continued());
  EXPECT_FALSE(clock.take_continued());
}

}  // namespace
}  // namespace mkdrive
