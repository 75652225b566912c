#pragma once

#include <csignal>

#include "interfaces/text_screen.h"
#include "platform/posix/terminal.h"
#include "platform/shared/byte_output.h"
#include "platform/shared/plain_line_screen.h"

namespace mkdrive {

// A terminal that answered where its cursor is, driven as the text screen: every character
// placed by cursor moves and shown as its PC glyph in the terminal's default colours. A move is
// sent only where the terminal's cursor is not already there, and as the shortest that says it:
// within a row a carriage return, a backspace or a relative move, elsewhere an absolute one.
// When its window is resized (SIGWINCH), it asks the terminal again for its size and cursor;
// where no answer comes, the cursor is not known any more and placing is given up: the row is
// cleared, and the rest goes out as plain lines from a new line. Its echo is off while it is
// driven. Stopped (Ctrl-Z), it takes the progress line away and gives the terminal its mode
// back; brought back, it asks again where the cursor is, as after a resize, since the shell has
// written meanwhile.
class TerminalScreen final : public TextScreen {
 public:
  TerminalScreen(ByteOutput& out, int tty, CursorPosition cursor);
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  ScreenSize size() override { return size_; }
  CursorPosition read_cursor() override { return placing_ ? at_ : CursorPosition{}; }
  bool can_place_cursor() override { return placing_; }
  void set_cursor(CursorPosition position) override;
  void write_character(std::uint8_t character) override;
  void teletype(std::uint8_t control) override;
  void flush() override { out_.flush(); }
  bool take_resize() override;
  void clear_below(CursorPosition from) override;

  // From the stop's signal handler: what the shell must find, and what the run takes back.
  void before_stop();
  void after_stop();

 private:
  // Moves the cursor to the column of its row.
  void move_within_row(std::uint8_t column);
  // "ESC [ n final", with n left out where it is 1.
  void put_move(unsigned count, char final);
  // Takes away what the row shows where the run still has the terminal (in the background the
  // row is the shell's), and goes on as plain lines from a new line.
  void give_up_placing(bool clear_row);

  ByteOutput& out_;
  const int tty_;
  const EchoOff echo_{tty_};
  ScreenSize size_;
  // Where the terminal's cursor is, while that is known: after a character in a row's last
  // column terminals differ, so the next move is always sent.
  CursorPosition at_;
  bool known_ = true;
  // Read by the stop's signal handler too.
  volatile std::sig_atomic_t placing_ = 1;
  PlainLineScreen plain_{out_};
};

}  // namespace mkdrive
