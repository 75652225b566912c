#pragma once

#include <cstdint>
#include <string_view>

#include "platform/text_screen.h"

namespace mkdrive {

// Shows text at a cursor position that it tracks itself, wrapping at 80 columns (or the
// screen's width, where narrower) and scrolling at the screen's bottom row.
class ConsoleWriter {
 public:
  static constexpr std::uint8_t kWidth = 80;
  static constexpr std::uint8_t kRows = 25;
  static constexpr std::uint8_t kAttribute = 7;

  explicit ConsoleWriter(TextScreen& screen) : screen_(screen) {}

  // Takes the screen's cursor position and size; first thing in a run.
  void start_cursor();
  // Writes the text up to its end or its first zero byte.
  void show_text(std::string_view text);
  void end_line();

  CursorPosition cursor() const { return {column_, row_}; }

 private:
  void new_line();

  TextScreen& screen_;
  std::uint8_t width_ = kWidth;
  std::uint8_t bottom_row_ = kRows - 1;
  std::uint8_t column_ = 0;
  std::uint8_t row_ = 0;
};

}  // namespace mkdrive
