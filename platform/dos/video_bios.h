#pragma once

#include <cstdint>

namespace mkdrive {

// Calls interrupt 10h with the registers given; gives DX as the BIOS left it. Some BIOSes lose
// BP, SI and DI in it, so those are saved or declared lost too.
[[gnu::noinline]] inline std::uint16_t video_bios(std::uint16_t ax, std::uint16_t bx,
                                                  std::uint16_t cx, std::uint16_t dx) {
  asm volatile(
      "pushl %%ebp\n\t"
      "int $0x10\n\t"
      "popl %%ebp"
      : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)
      :
      : "si", "di", "cc", "memory");
  return dx;
}

}  // namespace mkdrive
