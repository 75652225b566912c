#pragma once

#include <cstdint>

namespace mkdrive {

// The system's steady clock, as the fill's progress line reads it while the file is filled.
class Clock {
 public:
  // Milliseconds from some moment on. The count may wrap, stand still between its ticks or go
  // back (DOS's count starts again at midnight); what the line says of the time is left out
  // until it makes sense again.
  virtual std::uint32_t milliseconds() = 0;
  // True once after the run was stopped and then continued, since the last call: the time
  // between the readings around it counts the stop, which was no time of the fill's. On a
  // system that never stops a run, never.
  virtual bool take_continued() { return false; }

 protected:
  ~Clock() = default;
};

}  // namespace mkdrive
