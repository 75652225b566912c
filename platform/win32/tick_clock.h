#pragma once

#include <windows.h>

#include "interfaces/clock.h"

namespace mkdrive {

// The milliseconds since Windows started.
class TickClock final : public Clock {
 public:
  // Taken modulo 2^32, as the interface counts.
  std::uint32_t milliseconds() override { return static_cast<std::uint32_t>(GetTickCount64()); }
};

}  // namespace mkdrive
