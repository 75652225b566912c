// TICKS.COM: writes the BIOS's tick count (0040:006Ch, about 18.2 a second) to standard output,
// in decimal, one line: the DOS benchmark's clock, read around each program that it times.

#include <cstdint>

#include "platform/dos/bios_tick_clock.h"
#include "platform/dos/dos_file_system.h"

// Called from the start-up code alone, which link-time optimisation cannot see.
extern "C" [[gnu::used]] int dos_main() {
  mkdrive::BiosTickClock clock;
  // The clock counts 55 ms a tick, and a day of ticks times 55 fits its 32 bits.
  std::uint32_t ticks = clock.milliseconds() / 55;
  char line[12];
  unsigned first = sizeof line - 2;
  line[first] = '\r';
  line[first + 1] = '\n';
  do {
    line[--first] = static_cast<char>('0' + ticks % 10);
    ticks /= 10;
  } while (ticks != 0);
  mkdrive::DosFileSystem files;
  const auto count = static_cast<std::uint16_t>(sizeof line - first);
  return files.write_once(1, line + first, count).count_written == count ? 0 : 1;
}
