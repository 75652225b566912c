#pragma once

#include <cstdint>

#include "interfaces/clock.h"

namespace mkdrive::testing {

// A clock that reads `now` and then moves on by `step` milliseconds, so that a run that reads it
// once every 64 KiB goes on at a steady pace.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(std::uint32_t start = 0, std::uint32_t step_each = 0)
      : now(start), step(step_each) {}

  std::uint32_t milliseconds() override {
    ++readings;
    const std::uint32_t read = now;
    now += step;
    return read;
  }

  std::uint32_t now;
  std::uint32_t step;
  int readings = 0;
};

}  // namespace mkdrive::testing
