#pragma once

#include <time.h>

#include "interfaces/clock.h"

namespace mkdrive {

// CLOCK_MONOTONIC, which no change of the system's time moves; read without a system call
// where the kernel maps it into the process.
class MonotonicClock final : public Clock {
 public:
  std::uint32_t milliseconds() override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Taken modulo 2^32, as the interface counts.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000 +
                                      static_cast<std::uint64_t>(now.tv_nsec) / 1000000);
  }
};

}  // namespace mkdrive
