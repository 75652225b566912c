#pragma once

#include <cstdint>

#include "interfaces/clock.h"

namespace mkdrive {

// The BIOS's count of timer ticks since midnight, at 0040:006Ch: about 18.2 a second (a tick is
// 54.9 ms; 55 is near enough for a rate), 1,573,040 a day, back to 0 at midnight. Read from
// memory rather than through interrupt 1Ah, which would clear the BIOS's midnight flag and so
// keep DOS from turning its date.
class BiosTickClock final : public Clock {
 public:
  std::uint32_t milliseconds() override {
    std::uint32_t ticks;
    // One 32-bit read, which the timer's interrupt cannot split.
    asm volatile("movw %w1, %%fs\n\tmovl %%fs:0x6C, %0" : "=r"(ticks) : "r"(0x40));
    return ticks * 55;
  }
};

}  // namespace mkdrive
