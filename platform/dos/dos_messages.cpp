#include "platform/dos/dos_messages.h"

#include <cstdint>
#include <string_view>

namespace mkdrive {
namespace {

// What the file calls are documented to give back: each entry is its code as one byte, then
// the text and its zero byte; the code 0 ends the table. One string, so that the program holds
// no pointers for it.
constexpr char kMessages[] =
    "\x02"
    "File not found\0"
    "\x03"
    "Path not found\0"
    "\x04"
    "Too many open files\0"
    "\x05"
    "Access denied\0"
    "\x06"
    "Invalid handle\0"
    "\x20"
    "Sharing violation\0"
    // A critical error's cause, as DOS names it, which the program's handler of critical errors
    // gives in place of the call's own "Fail on INT 24" (53h).
    "\x13"
    "Write protect error\0"
    "\x15"
    "Not ready\0"
    "\x17"
    "Data error\0"
    "\x19"
    "Seek error\0"
    "\x1A"
    "Invalid media type\0"
    "\x1B"
    "Sector not found\0"
    "\x1D"
    "Write fault error\0"
    "\x1E"
    "Read fault error\0"
    "\x1F"
    "General failure\0"
    "\x22"
    "Invalid disk change\0"
    "\xF0"
    "Name too long for DOS\0"
    "\xF1"
    "Is a device\0";

constexpr std::string_view kUnknown = "DOS error ";

}  // namespace

const char* describe_dos_error(SystemError error, UnknownDosError& unknown) {
  // DOS's codes come in AX: 16 bits.
  const auto code = static_cast<std::uint16_t>(error);
  for (const char* entry = kMessages; *entry != '\0';) {
    const char* text = entry + 1;
    if (static_cast<unsigned char>(*entry) == code) {
      return text;
    }
    for (entry = text; *entry++ != '\0';) {
    }
  }
  // "DOS error N", built as the logic builds its texts, so that the program holds that code once.
  unknown.clear();
  unknown.append(kUnknown);
  unknown.append_decimal(code);
  return unknown.terminated();
}

}  // namespace mkdrive
