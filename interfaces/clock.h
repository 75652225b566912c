#pragma once

#include <cstdint>

namespace mkdrive {

// The system's steady clock, as the fill's progress line reads it while the file is filled.
class Clock {
 public:
  // Milliseconds from some moment on, less the time that a stopped run spent stopped. The count
  // may wrap, stand still between its ticks, go back (a count that starts again each day) or
  // jump ahead (a machine that slept).
  virtual std::uint32_t milliseconds() = 0;

 protected:
  ~Clock() = default;
};

}  // namespace mkdrive
