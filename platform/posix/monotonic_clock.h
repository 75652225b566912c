#pragma once

#include <csignal>

#include "interfaces/clock.h"

namespace mkdrive {

// CLOCK_MONOTONIC, which no change of the system's time moves; read without a system call
// where the kernel maps it into the process. The run is continued after a stop by SIGCONT,
// whatever stopped it (Ctrl-Z, or kill -STOP from outside, which the process never sees).
class MonotonicClock final : public Clock {
 public:
  MonotonicClock();
  ~MonotonicClock();
  MonotonicClock(const MonotonicClock&) = delete;
  MonotonicClock& operator=(const MonotonicClock&) = delete;

  std::uint32_t milliseconds() override;
  bool take_continued() override;

 private:
  static void note_continued(int);
  static volatile std::sig_atomic_t continued_;
};

}  // namespace mkdrive
