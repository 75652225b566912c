#pragma once

#include "platform/plain_line_screen.h"
#include "platform/posix/fd_output.h"
#include "platform/text_screen.h"

namespace mkdrive {

// The controlling terminal as the text screen, never standard output. Where there is no
// terminal, or the run is in the background, or the terminal does not report its cursor in
// time, the text goes out as plain lines: to standard output when there is no terminal, else to
// the terminal.
class TerminalScreen final : public TextScreen {
 public:
  TerminalScreen();
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  ScreenSize size() override;
  CursorPosition read_cursor() override;
  void set_cursor(CursorPosition position) override;
  void write_character(std::uint8_t character) override;
  void teletype(std::uint8_t control) override;
  bool can_place_cursor() override { return placed_; }
  void flush() override { out_.flush(); }

 private:
  const int tty_;
  FdOutput out_;
  PlainLineScreen plain_;
  // True once the terminal has reported its cursor: from then on it is driven directly.
  bool placed_ = false;
  ScreenSize size_;
};

}  // namespace mkdrive
