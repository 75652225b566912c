/*
 * Turns each screen operation into one video BIOS call, function number in AH, and shares the last
 * set row with the Ctrl-C handler.
 */
#include "platform/dos/bios_screen.h"

#include "platform/dos/video_bios.h"

// The row that the cursor was last set to, for the Ctrl-C handler (dos_interruption.cpp).
asm(R"(
    .section .bss.bios_cursor_row, "aw", @nobits
    .globl bios_cursor_row
bios_cursor_row:
    .skip 1
)");

extern "C" {
extern std::uint8_t bios_cursor_row;
}

namespace mkdrive {
namespace {

constexpr std::uint16_t kPage0 = 0x0000;
constexpr std::uint16_t kPage0Attribute7 = 0x0007;

}  // namespace

CursorPosition BiosScreen::read_cursor() {
  const std::uint16_t dx = video_bios(0x0300, kPage0, 0, 0);
  // DH holds the row and DL the column: 1805h is row 24, column 5.
  return {dx & 0xFF, dx >> 8};
}

void BiosScreen::set_cursor(CursorPosition position) {
  bios_cursor_row = static_cast<std::uint8_t>(position.row);
  video_bios(0x0200, kPage0, 0, static_cast<std::uint16_t>(position.row << 8 | position.column));
}

void BiosScreen::write_character(std::uint8_t character) {
  // CX = 1 writes a single cell; the cursor stays, so the caller moves it.
  video_bios(static_cast<std::uint16_t>(0x0900 | character), kPage0Attribute7, 1, 0);
}

void BiosScreen::teletype(std::uint8_t control) {
  // A line feed's new row is not noted in bios_cursor_row; only set_cursor does that.
  video_bios(static_cast<std::uint16_t>(0x0E00 | control), kPage0, 0, 0);
}

}  // namespace mkdrive
