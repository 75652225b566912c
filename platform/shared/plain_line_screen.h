#pragma once

#include <cstddef>

#include "interfaces/text_screen.h"
#include "platform/shared/byte_output.h"
#include "platform/shared/cp437.h"

namespace mkdrive {

// A screen for when no cursor can be placed (no terminal, a dumb one, a run in the
// background): the text goes out as plain lines of PC glyphs, starting at column 0, with a line
// break at each new line and at each wrap.
class PlainLineScreen final : public TextScreen {
 public:
  explicit PlainLineScreen(ByteOutput& out) : out_(out) {}

  ScreenSize size() override { return {}; }
  CursorPosition read_cursor() override { return {}; }
  bool can_place_cursor() override { return false; }
  void flush() override { out_.flush(); }
  void clear_below(CursorPosition) override {}  // never resized

  void set_cursor(CursorPosition position) override {
    // The only jump back to column 0 that is not a new line is a wrap.
    if (position.column == 0 && column_ != 0) {
      break_line();
    }
  }

  void write_character(std::uint8_t character) override {
    put_glyph(out_, character);
    ++column_;
  }

  void teletype(std::uint8_t control) override {
    if (control == kLineFeed) {
      break_line();
    }
  }

 private:
  void break_line() {
    out_.put("\n");
    column_ = 0;
  }

  ByteOutput& out_;
  std::size_t column_ = 0;
};

}  // namespace mkdrive
