#pragma once

#include "platform/posix/fd_output.h"
#include "platform/text_screen.h"

namespace mkdrive {

// A terminal that answered where its cursor is, driven as the text screen: every character
// placed by cursor moves and shown as its PC glyph in the terminal's default colours. A move is
// sent only where the terminal's cursor is not already there.
class TerminalScreen final : public TextScreen {
 public:
  TerminalScreen(FdOutput& out, int tty, CursorPosition cursor);

  ScreenSize size() override { return size_; }
  CursorPosition read_cursor() override { return at_; }
  void set_cursor(CursorPosition position) override;
  void write_character(std::uint8_t character) override;
  void teletype(std::uint8_t control) override;
  void flush() override { out_.flush(); }

 private:
  FdOutput& out_;
  const int tty_;
  ScreenSize size_;
  // Where the terminal's cursor is, while that is known: after a character in a row's last
  // column terminals differ, so the next move is always sent.
  CursorPosition at_;
  bool known_ = true;
};

}  // namespace mkdrive
