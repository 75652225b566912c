#include "platform/posix/monotonic_clock.h"

#include <time.h>

namespace mkdrive {
namespace {

// Taken modulo 2^32, as the interface counts.
std::uint32_t monotonic_milliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000 +
                                    static_cast<std::uint64_t>(now.tv_nsec) / 1000000);
}

}  // namespace

MonotonicClock::MonotonicClock() : last_(monotonic_milliseconds()) {}

std::uint32_t MonotonicClock::milliseconds() {
  // Asked before the clock is read: a stop after it shows at the next reading.
  const bool continued = continues_.continued();
  const std::uint32_t now = monotonic_milliseconds();
  if (continued) {
    stopped_ += now - last_;
  }
  last_ = now;
  return now - stopped_;
}

}  // namespace mkdrive
