#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/shared/cp437.h"

namespace mkdrive {

// The screen's byte for a character: the one whose PC glyph it is, "?" where none is.
constexpr char screen_byte_of(char16_t c) {
  if (c >= 0x20 && c < 0x7F) {
    return static_cast<char>(c);
  }
  // 00h shows as a blank too, but would end the text.
  for (std::size_t byte = 1; byte < kCp437Glyphs.size(); ++byte) {
    if (kCp437Glyphs[byte] == c && byte != 0x20) {
      return static_cast<char>(byte);
    }
  }
  return '?';
}

// A system message as the end of the failure line: in the screen's bytes, so that each letter
// shows as itself, and without what ends it as a text of its own (line breaks, blanks and a
// closing full stop). Writes at most room - 1 bytes and a zero byte; gives the count written.
template <typename WideChar>
constexpr std::size_t reason_from_message(const WideChar* message, std::size_t length, char* out,
                                          std::size_t room) {
  const auto ends_text = [](WideChar c) { return c == '\r' || c == '\n' || c == ' ' || c == '.'; };
  while (length > 0 && ends_text(message[length - 1])) {
    --length;
  }
  std::size_t count = 0;
  for (; count < length && count + 1 < room; ++count) {
    out[count] = screen_byte_of(static_cast<char16_t>(message[count]));
  }
  out[count] = '\0';
  return count;
}

}  // namespace mkdrive
