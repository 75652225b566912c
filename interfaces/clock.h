#pragma once

#include <cstdint>

namespace mkdrive {

// The system's steady clock, as the fill's progress line reads it between outer passes.
class Clock {
 public:
  // Milliseconds from some moment on. The count may wrap, stand still or go back (DOS's count
  // starts again at midnight); what the line says of the time is left out until it makes
  // sense again.
  virtual std::uint32_t milliseconds() = 0;

 protected:
  ~Clock() = default;
};

}  // namespace mkdrive
