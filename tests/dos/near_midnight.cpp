// MIDNIGHT.COM: sets the BIOS's tick count (interrupt 1Ah, AH 01h) to six seconds before
// midnight, where it goes back to 0, so that a test sees what a program does across it.

#include <cstdint>

// Called from the start-up code alone, which link-time optimisation cannot see.
extern "C" [[gnu::used]] int dos_main() {
  // 1,573,040 ticks make a day; six seconds are 109 of them.
  constexpr std::uint32_t kTicks = 0x1800B0 - 109;
  asm volatile("int $0x1A" : : "a"(0x0100), "c"(kTicks >> 16), "d"(kTicks & 0xFFFF) : "cc");
  return 0;
}
