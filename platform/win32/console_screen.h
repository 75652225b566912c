#pragma once

#include <windows.h>

#include "platform/plain_line_screen.h"
#include "platform/text_screen.h"
#include "platform/win32/handle_output.h"

namespace mkdrive {

// The console itself (CONOUT$) as the text screen, never standard output. Rows count from the
// top of the console's window, so that a line feed on its last row scrolls the text up as on
// the PC screen. Without a console the text goes to standard output as plain lines.
class ConsoleScreen final : public TextScreen {
 public:
  ConsoleScreen();
  ~ConsoleScreen();
  ConsoleScreen(const ConsoleScreen&) = delete;
  ConsoleScreen& operator=(const ConsoleScreen&) = delete;

  ScreenSize size() override;
  CursorPosition read_cursor() override;
  void set_cursor(CursorPosition position) override;
  void write_character(std::uint8_t character) override;
  void teletype(std::uint8_t control) override;
  // Everything is written to the console at once, so there is nothing to flush.
  bool can_place_cursor() override { return attached_; }

 private:
  // Reads the console's window and cursor; false where there is no console.
  bool read_console();

  const HANDLE console_;
  HandleOutput standard_output_;
  PlainLineScreen plain_;
  bool attached_ = false;
  ScreenSize size_;
  SHORT window_top_ = 0;
  COORD cursor_{};
};

}  // namespace mkdrive
