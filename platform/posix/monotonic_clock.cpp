#include "platform/posix/monotonic_clock.h"

#include <time.h>

#include "platform/posix/signal_handler.h"

namespace mkdrive {

volatile std::sig_atomic_t MonotonicClock::continued_ = 0;

MonotonicClock::MonotonicClock() {
  install_handler(SIGCONT, note_continued);
}

MonotonicClock::~MonotonicClock() {
  std::signal(SIGCONT, SIG_DFL);
}

void MonotonicClock::note_continued(int) {
  continued_ = 1;
}

std::uint32_t MonotonicClock::milliseconds() {
  // Taken before the clock is read: a stop after it shows at the next reading.
  if (continued_ != 0) {
    continued_ = 0;
    lead_ += kJumpAfterAStop;
  }
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Taken modulo 2^32, as the interface counts.
  return lead_ + static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000 +
                                            static_cast<std::uint64_t>(now.tv_nsec) / 1000000);
}

}  // namespace mkdrive
