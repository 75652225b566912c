#pragma once

// What the test programs that stay resident on the timer's tick (interrupt 1Ch), or on another
// interrupt, share.

#include <cstdint>

namespace mkdrive {

struct Vector {
  std::uint16_t offset;
  std::uint16_t segment;
};

constexpr std::uint8_t kTimerTick = 0x1C;

inline Vector timer_vector(std::uint8_t number = kTimerTick) {
  std::uint16_t offset;
  std::uint16_t segment;
  asm volatile(
      "pushw %%es\n\t"
      "int $0x21\n\t"
      "movw %%es, %%ax\n\t"
      "popw %%es"
      : "=a"(segment), "=b"(offset)
      : "a"(0x3500 | number)
      : "cc");
  return {offset, segment};
}

inline void set_timer_vector(Vector vector, std::uint8_t number = kTimerTick) {
  asm volatile(
      "pushw %%ds\n\t"
      "movw %%cx, %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      :
      : "a"(0x2500 | number), "c"(vector.segment), "d"(vector.offset)
      : "cc", "memory");
}

// The tick (or interrupt number) calls handler from now on; it goes on to the vector it
// replaced, kept in `previous`.
inline void hook_timer(void (*handler)(), Vector& previous, std::uint8_t number = kTimerTick) {
  previous = timer_vector(number);
  std::uint16_t segment;
  asm("movw %%cs, %0" : "=r"(segment));
  set_timer_vector({static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(handler)), segment},
                   number);
}

extern "C" char __bss_end[];

// Ends the program with return code 0, keeping it in memory up to the end of its data.
[[noreturn]] inline void stay_resident() {
  const auto paragraphs =
      static_cast<std::uint16_t>((reinterpret_cast<std::uintptr_t>(__bss_end) + 15) / 16);
  asm volatile("int $0x21" : : "a"(0x3100), "d"(paragraphs));
  __builtin_unreachable();
}

}  // namespace mkdrive
