#pragma once

#include <cstdint>

namespace mkdrive {

// A cursor position as the video BIOS takes it: column and row, both 0-based. Counted in int,
// not in the BIOS's bytes, so that a terminal of 300 rows or 500 columns is counted right.
struct CursorPosition {
  int column = 0;
  int row = 0;
  friend constexpr bool operator==(CursorPosition, CursorPosition) = default;
};

struct ScreenSize {
  int columns = 80;
  int rows = 25;
};

// A text screen of character cells and one cursor. size() to teletype() are its own operations,
// as the PC video BIOS offers them on page 0; the rest serve a screen that takes plain lines
// only, gathers its output or changes its size.
class TextScreen {
 public:
  virtual ScreenSize size() = 0;
  // Where the cursor stands. A screen that cannot know the cursor's row answers the bottom row:
  // the writer then goes down only by line feeds, which hold wherever the row is, as long as
  // every text begins at column 0 after a line end.
  virtual CursorPosition read_cursor() = 0;
  virtual void set_cursor(CursorPosition position) = 0;
  // Shows one byte as the display's character for it, attribute 7, without moving the cursor.
  virtual void write_character(std::uint8_t character) = 0;
  // Carriage return (0Dh) or line feed (0Ah) only; a line feed on the bottom row scrolls.
  virtual void teletype(std::uint8_t control) = 0;
  // False for a screen that takes text only as plain lines, where a cursor once moved on cannot
  // be taken back.
  virtual bool can_place_cursor() { return true; }
  // Shows at once what has been written so far, on a screen that gathers its output.
  virtual void flush() {}
  // True once after the screen has changed its size (a terminal's window resized) or was
  // given back after a stop: size() and read_cursor() then give the size and the cursor anew.
  virtual bool take_resize() { return false; }
  // After a resize: blanks everything from the position to the end of the screen, cursor there.
  virtual void clear_below(CursorPosition from) = 0;

 protected:
  ~TextScreen() = default;
};

inline constexpr std::uint8_t kCarriageReturn = 0x0D;
inline constexpr std::uint8_t kLineFeed = 0x0A;

}  // namespace mkdrive
