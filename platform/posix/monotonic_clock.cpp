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
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Taken modulo 2^32, as the interface counts.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000 +
                                    static_cast<std::uint64_t>(now.tv_nsec) / 1000000);
}

bool MonotonicClock::take_continued() {
  if (continued_ == 0) {
    return false;
  }
  continued_ = 0;
  return true;
}

}  // namespace mkdrive
