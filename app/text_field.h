#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace mkdrive {

// The texts that the logic appends are literals of known length ("..."sv), so that nothing
// measures them at run time.
using namespace std::string_view_literals;

// A text of at most 80 one-byte characters, always zero-terminated. Every operation that
// builds one cuts at 80 characters, and a zero byte ends the text early, as it would in the
// terminated form.
class TextField {
 public:
  static constexpr std::size_t kCapacity = 80;

  // Every cell is set, so that a copy reads nothing that was never written.
  constexpr TextField() = default;
  constexpr explicit TextField(std::string_view text) : TextField() { append(text); }

  constexpr void append(std::string_view text) {
    for (char c : text) {
      if (c == '\0' || length_ == kCapacity) {
        break;
      }
      chars_[length_++] = c;
    }
    chars_[length_] = '\0';
  }

  // Empties the text; every cell stays set.
  constexpr void clear() {
    length_ = 0;
    chars_[0] = '\0';
  }

  // Appends the number in decimal.
  constexpr void append_decimal(unsigned value) {
    char digits[10];
    std::size_t first = sizeof digits;
    do {
      digits[--first] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value > 0);
    append({digits + first, sizeof digits - first});
  }

  constexpr std::size_t length() const { return length_; }
  constexpr char operator[](std::size_t index) const { return chars_[index]; }
  constexpr std::string_view view() const { return {chars_.data(), length_}; }
  // The characters and their zero terminator, length() + 1 bytes.
  constexpr const char* terminated() const { return chars_.data(); }

 private:
  std::array<char, kCapacity + 1> chars_{};
  std::size_t length_ = 0;
};

}  // namespace mkdrive
