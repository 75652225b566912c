#pragma once

#include <windows.h>

#include "interfaces/text_screen.h"

namespace mkdrive {

// The console itself (CONOUT$), open for as long as this lives; handle() is
// INVALID_HANDLE_VALUE where the program has no console.
class Console {
 public:
  Console();
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  HANDLE handle() const { return handle_; }
  // True where there is a console whose screen buffer can be read.
  bool usable() const;

 private:
  const HANDLE handle_;
};

// The console as the text screen, never standard output. Rows count from the top of the
// console's window, so that a line feed on its last row scrolls the text up as on the PC screen.
// The console's buffer and window are read again at each take_resize(): where their size has
// changed (Windows 10 and later rewrap the buffer when the window is resized), the size and the
// cursor are taken anew.
class ConsoleScreen final : public TextScreen {
 public:
  explicit ConsoleScreen(HANDLE console);

  ScreenSize size() override { return size_; }
  CursorPosition read_cursor() override;
  void set_cursor(CursorPosition position) override;
  void write_character(std::uint8_t character) override;
  void teletype(std::uint8_t control) override;
  bool take_resize() override;
  void clear_below(CursorPosition from) override;

 private:
  CONSOLE_SCREEN_BUFFER_INFO console_info() const;
  // The width of the console's buffer and the height of its window.
  static ScreenSize size_of(const CONSOLE_SCREEN_BUFFER_INFO& info);
  // Takes the console's size, window and cursor.
  void read_console();
  void take_console(const CONSOLE_SCREEN_BUFFER_INFO& info);

  const HANDLE console_;
  ScreenSize size_;
  SHORT window_top_ = 0;
  COORD cursor_{};
};

}  // namespace mkdrive
