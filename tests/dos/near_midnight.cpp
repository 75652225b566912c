// MIDNIGHT.COM: sets the BIOS's tick count (interrupt 1Ah, AH 01h) to six seconds before
// midnight, so that a test sees what a program does across it; and stays resident on the
// timer's tick to take the count back to 0 there, setting the midnight flag at 0040:0070h, as a
// PC's BIOS does (DOSBox 0.74's counts on past a day). Where the BIOS did it already, the count
// it sees is below a day's, and it does nothing.

#include <cstdint>

#include "tests/dos/timer_hook.h"

extern "C" {
[[gnu::used]] mkdrive::Vector midnight_previous;
void midnight_tick();
}

asm(R"(
    .section .text.midnight_tick, "ax"
    .code16
    .globl midnight_tick
midnight_tick:
    push %ds
    push %ax
    mov $0x40, %ax
    mov %ax, %ds
    cmpl $0x1800B0, 0x6C         # a day of ticks
    jb 1f
    movl $0, 0x6C
    movb $1, 0x70
1:  pop %ax
    pop %ds
    ljmp *%cs:midnight_previous
    .code16gcc
)");

// Called from the start-up code alone, which link-time optimisation cannot see.
extern "C" [[gnu::used]] int dos_main() {
  // 1,573,040 ticks make a day; six seconds are 109 of them.
  constexpr std::uint32_t kTicks = 0x1800B0 - 109;
  asm volatile("int $0x1A" : : "a"(0x0100), "c"(kTicks >> 16), "d"(kTicks & 0xFFFF) : "cc");
  mkdrive::hook_timer(midnight_tick, midnight_previous);
  mkdrive::stay_resident();
}
