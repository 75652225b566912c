#include <cstdint>
#include <string_view>

#include "app/run.h"
#include "platform/dos/bios_screen.h"
#include "platform/dos/bios_tick_clock.h"
#include "platform/dos/dos_file_system.h"
#include "platform/dos/dos_interruption.h"
#include "platform/dos/video_bios.h"

namespace {

// The command tail lies in the program segment prefix at the start of the program's segment:
// a length byte at 80h and the text from 81h. The pointer is laundered so that address 0 is not
// taken for a null pointer.
std::string_view command_tail() {
  const unsigned char* psp = nullptr;
  asm("" : "+r"(psp));
  return {reinterpret_cast<const char*>(psp + 0x81), psp[0x80]};
}

// The only question DOS users ask: "MKDRIVE /?".
constexpr std::string_view kHelpTail(" /?", 3);
// Kept short: every byte counts in a .COM program. The text stands beside the program on the
// floppy, and in its own folder in the FreeDOS package, whose program is in BIN.
constexpr char kHelp[] =
    "MKDRIVE NAME SIZE makes NAME.ADF, a hard-drive file of SIZE MiB (1-32767).\r\n"
    "ERRORLEVEL 0 made, 1 not, 2 usage. More in MKDRIVE.TXT, beside MKDRIVE.COM\r\n"
    "or, from the package, in DOC\\MKDRIVE. Version " MKDRIVE_VERSION ".\r\n";

// The help from the cursor on, through the video BIOS's teletype output, which takes the line
// ends and scrolls at the bottom row by itself.
int show_help() {
  for (const char* c = kHelp; *c != '\0'; ++c) {
    mkdrive::video_bios(static_cast<std::uint16_t>(0x0E00 | static_cast<std::uint8_t>(*c)), 0, 0,
                        0);
  }
  return mkdrive::kExitAnswered;
}

}  // namespace

// Called from the start-up code alone, which link-time optimisation cannot see.
extern "C" [[gnu::used]] int dos_main() {
  mkdrive::BiosScreen screen;
  const std::string_view tail = command_tail();
  if (tail == kHelpTail) {
    return show_help();
  }
  mkdrive::DosInterruption interruption;
  mkdrive::DosFileSystem files;
  mkdrive::BiosTickClock clock;
  const int exit_code = mkdrive::run_mkdrive(tail, screen, files, interruption, clock);
  return interruption.requested() ? mkdrive::DosInterruption::kExitInterrupted : exit_code;
}
