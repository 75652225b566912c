#pragma once

#include <cstdint>

#include "interfaces/clock.h"

namespace mkdrive::testing {

// A clock that reads `now` and then moves on by `step` milliseconds, so that a run that reads it
// once every 64 KiB goes on at a steady pace. `continued` is taken as a stop continued.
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
  bool take_continued() override {
    const bool taken = continued;
    continued = false;
    return taken;
  }

  std::uint32_t now;
  std::uint32_t step;
  bool continued = false;
  int readings = 0;
};

}  // namespace mkdrive::testing
