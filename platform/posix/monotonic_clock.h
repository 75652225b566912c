#pragma once

#include <csignal>

#include "interfaces/clock.h"

namespace mkdrive {

// CLOCK_MONOTONIC, which no change of the system's time moves; read without a system call
// where the kernel maps it into the process. Its count jumps once a stopped run is continued:
// SIGCONT tells of that, whatever stopped the run (Ctrl-Z, or kill -STOP from outside, which
// the process never sees).
class MonotonicClock final : public Clock {
 public:
  MonotonicClock();
  ~MonotonicClock();
  MonotonicClock(const MonotonicClock&) = delete;
  MonotonicClock& operator=(const MonotonicClock&) = delete;

  std::uint32_t milliseconds() override;

 private:
  static void note_continued(int);
  static volatile std::sig_atomic_t continued_;
  // The count's lead over CLOCK_MONOTONIC: a jump at each reading that followed a continue, one
  // for any number of continues between two readings.
  std::uint32_t lead_ = 0;
};

}  // namespace mkdrive
