#pragma once

#include <cstdint>

namespace mkdrive {

// The system's steady clock, as the fill's progress line reads it while the file is filled.
class Clock {
 public:
  // Milliseconds from some moment on. The count may wrap or stand still between its ticks; where
  // it goes back (DOS's count starts again at midnight) or jumps ahead by more than an hour (a
  // machine that slept), the readings start again, and what the line says of the time is left
  // out until it makes sense again. A system that can stop a run makes its count jump by 2^31
  // once the run is continued, so that no second of the stop counts as time of the fill.
  virtual std::uint32_t milliseconds() = 0;

  static constexpr std::uint32_t kJumpAfterAStop = std::uint32_t{1} << 31;

 protected:
  ~Clock() = default;
};

}  // namespace mkdrive
