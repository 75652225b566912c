#pragma once

#include "interfaces/text_screen.h"

namespace mkdrive {

// The text screen through the video BIOS (interrupt 10h), display page 0.
class BiosScreen final : public TextScreen {
 public:
  ScreenSize size() override { return {80, 25}; }
  CursorPosition read_cursor() override;
  void set_cursor(CursorPosition position) override;
  void write_character(std::uint8_t character) override;
  void teletype(std::uint8_t control) override;
  void clear_below(CursorPosition) override {}  // never resized
};

}  // namespace mkdrive
