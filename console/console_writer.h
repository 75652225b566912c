#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "interfaces/text_screen.h"

namespace mkdrive {

// Shows text at a cursor position that it tracks itself, wrapping at 80 columns (or the
// screen's width, where narrower) and scrolling at the screen's bottom row. Where the screen can
// change its size, the tracked cursor, the width and the bottom row follow it before anything
// more is shown.
class ConsoleWriter {
 public:
  static constexpr int kWidth = 80;
  static constexpr int kRows = 25;

  explicit ConsoleWriter(TextScreen& screen) : screen_(screen) {}

  // Takes the screen's cursor position and size; first thing in a run, before anything else
  // is asked of the writer.
  void start_cursor();
  // Writes the text up to its end or its first zero byte.
  void show_text(std::string_view text);
  // Ends the line; whatever was shown is on the screen when it returns.
  void end_line();

  // Follows a change of the screen's size, if there was one, and takes a passing text away;
  // answers whether it did. Nothing, where the screen never changes its size.
  bool follow_resize();
  // The cells left in the row for a passing text, once the writer has followed any change of the
  // screen's size.
  std::size_t passing_room() {
    follow_resize();
    return static_cast<std::size_t>(width() - column_);
  }
  // Shows a passing text where the next text will begin, without moving the tracked cursor: at
  // most passing_room() cells of it, asked right before, so that it never wraps or scrolls; the
  // screen's cursor is left where it begins. Only on a screen that can place its cursor; plain
  // lines never carry it.
  void show_passing(std::string_view text) {
    if (can_place_cursor()) {
      draw_passing(text);
    }
  }
  // Blanks the cells that passing texts used and puts the cursor back on the tracked position.
  void clear_passing();

  CursorPosition cursor() const { return {column_, row_}; }

 private:
  void new_line();
  // Takes the screen's width and bottom row: on a screen that can change its size, that of the
  // screen; else 80 x 25.
  void take_size();
  // The width and bottom row that the writer keeps to, and whether passing texts are shown: as
  // the screen said, or the PC screen's own where that is the only one.
  int width() const;
  int bottom_row() const;
  bool can_place_cursor() const;
  // Writes the cells of the row from the tracked cursor on that do not already show the text;
  // cells that an earlier, longer text used are blanked.
  void draw_passing(std::string_view text);

  TextScreen& screen_;
  // In int, as the screen counts them: a terminal may have more than 255 rows. The width, the
  // bottom row and whether the screen places its cursor are the PC screen's until take_size()
  // reads the screen's own; where the screen never changes its size, nothing reads them.
  int width_ = kWidth;
  int bottom_row_ = kRows - 1;
  int column_ = 0;
  int row_ = 0;
  bool can_place_cursor_ = true;
  // What the cells from the tracked column on show of passing texts, and how many they used.
  // Left unset, which costs the DOS program no code: only cells below passing_cells_ are read,
  // each written first.
  std::array<char, kWidth> passing_;
  int passing_cells_ = 0;
};

}  // namespace mkdrive
