#pragma once

#include <cstdint>

#include "interfaces/clock.h"
#include "platform/posix/continue_watch.h"

namespace mkdrive {

// CLOCK_MONOTONIC, which no change of the system's time moves, read without a system call where
// the kernel maps it into the process, less the stops: at its first reading after a continue,
// all the time since its last reading is taken for the stop, which leaves out at most the
// writes of one look (64 KiB) besides.
class MonotonicClock final : public Clock {
 public:
  MonotonicClock();

  std::uint32_t milliseconds() override;

 private:
  ContinueWatch continues_;
  // CLOCK_MONOTONIC's count at the last reading, and the stops' share of it.
  std::uint32_t last_;
  std::uint32_t stopped_ = 0;
};

}  // namespace mkdrive
