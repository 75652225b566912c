// HOUR.COM: sets the BIOS's tick count (interrupt 1Ah, AH 01h) to ten seconds before its low
// word runs over, at 65,536 ticks, a little over an hour: a clock that read only that word would
// go back there, so that a test sees what a program does across it.

#include <cstdint>

// Called from the start-up code alone, which link-time optimisation cannot see.
extern "C" [[gnu::used]] int dos_main() {
  // Ten seconds are 182 ticks; five such hours into the day.
  constexpr std::uint32_t kTicks = 5 * 0x10000 - 182;
  asm volatile("int $0x1A" : : "a"(0x0100), "c"(kTicks >> 16), "d"(kTicks & 0xFFFF) : "cc");
  return 0;
}
