#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/text_screen.h"

namespace mkdrive {

// Shows text at a cursor position that it tracks itself, wrapping at 80 columns (or the
// screen's width, where narrower) and scrolling at the screen's bottom row. When the screen
// changes its size, the tracked cursor, the width and the bottom row follow it before the next
// text is shown.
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
  // Ends the line; whatever was shown is on the screen when it returns.
  void end_line();

  // Shows a passing text where the next text will begin, without moving the tracked cursor: cut
  // at the end of the row, never wrapping or scrolling, with the screen's cursor left where it
  // begins.
  // Only on a screen that can place its cursor; plain lines never carry it. The first
  // `unchanged` characters are those of the last passing text, already on the screen.
  void show_passing(std::string_view text, std::size_t unchanged = 0);
  // Blanks the cells that passing texts used and puts the cursor back on the tracked position.
  void clear_passing();
  // The cells from the tracked cursor to the end of its row: what a passing text can use.
  std::uint8_t passing_room() const { return static_cast<std::uint8_t>(width_ - column_); }

  CursorPosition cursor() const { return {column_, row_}; }

 private:
  void new_line();
  // Takes the screen's width and bottom row.
  void take_size(ScreenSize size);
  // Follows a change of the screen's size, if there was one, and takes a passing text away.
  void follow_resize();
  // Writes the character offset cells to the right of the tracked cursor.
  void write_in_row(std::uint8_t offset, std::uint8_t character);

  TextScreen& screen_;
  std::uint8_t width_ = kWidth;
  std::uint8_t bottom_row_ = kRows - 1;
  std::uint8_t column_ = 0;
  std::uint8_t row_ = 0;
  bool can_place_cursor_ = false;
  // Cells from the tracked column on that passing texts have used.
  std::uint8_t passing_cells_ = 0;
};

}  // namespace mkdrive
