#include "platform/dos/bios_screen.h"

namespace mkdrive {
namespace {

constexpr std::uint16_t kPage0 = 0x0000;
constexpr std::uint16_t kPage0Attribute7 = 0x0007;

// Some BIOSes lose BP, SI and DI in interrupt 10h, so those are saved or declared lost too.
[[gnu::noinline]] std::uint16_t video_bios(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx,
                                           std::uint16_t dx) {
  asm volatile(
      "pushl %%ebp\n\t"
      "int $0x10\n\t"
      "popl %%ebp"
      : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)
      :
      : "si", "di", "cc", "memory");
  return dx;
}

}  // namespace

CursorPosition BiosScreen::read_cursor() {
  const std::uint16_t dx = video_bios(0x0300, kPage0, 0, 0);
  return {static_cast<std::uint8_t>(dx & 0xFF), static_cast<std::uint8_t>(dx >> 8)};
}

void BiosScreen::set_cursor(CursorPosition position) {
  video_bios(0x0200, kPage0, 0, static_cast<std::uint16_t>(position.row << 8 | position.column));
}

void BiosScreen::write_character(std::uint8_t character) {
  video_bios(static_cast<std::uint16_t>(0x0900 | character), kPage0Attribute7, 1, 0);
}

void BiosScreen::teletype(std::uint8_t control) {
  video_bios(static_cast<std::uint16_t>(0x0E00 | control), kPage0, 0, 0);
}

}  // namespace mkdrive
