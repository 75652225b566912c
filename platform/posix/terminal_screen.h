#pragma once

#include <csignal>

#include "interfaces/text_screen.h"
#include "platform/posix/continue_watch.h"
#include "platform/posix/terminal.h"
#include "platform/shared/byte_output.h"
#include "platform/shared/plain_line_screen.h"

namespace mkdrive {

// The controlling terminal driven as the text screen, without ever asking it anything: every
// text but the empty first line of a run begins at column 0 after a line end, so the screen
// needs no row. It sends only what holds wherever the cursor is: carriage return, line feed
// (which scrolls at the terminal's own bottom row), moves on along the row ("ESC [ n C") and
// the clear to the end of the screen, and shows every character as its PC glyph in the
// terminal's default colours.
// When its window is resized (SIGWINCH), it takes the new size. Stopped with Ctrl-Z, it takes
// the progress line away and gives the terminal its mode back. After any continue (SIGCONT),
// whatever stopped it, it looks where the run stands: in the foreground it goes on where the
// shell left the cursor; in the background it goes on as plain lines from a new line, leaving
// the shell's row as it is, and asks at every look whether fg brought it back. Its echo is off
// while it is driven.
class TerminalScreen final : public TextScreen {
 public:
  TerminalScreen(ByteOutput& out, int tty);
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  ScreenSize size() override { return size_; }
  // The column, in the bottom row: see the constructor.
  CursorPosition read_cursor() override { return {column_, size_.rows - 1}; }
  bool can_place_cursor() override { return placing_; }
  void set_cursor(CursorPosition position) override;
  void write_character(std::uint8_t character) override;
  void teletype(std::uint8_t control) override;
  void flush() override { out_.flush(); }
  // Also after a continue: the screen is then taken up anew.
  bool take_resize() override;
  void clear_below(CursorPosition from) override;

  // Stops the run where Ctrl-Z asked for it since the last call; called every 64 KiB of the
  // fill and before each text, never from the signal's handler.
  void stop_if_asked();

 private:
  ByteOutput& out_;
  const int tty_;
  const EchoOff echo_{tty_};
  ScreenSize size_;
  // The terminal's cursor column, while that is known: after a character in a row's last
  // column terminals differ, so the next move goes from column 0.
  int column_ = 0;
  bool known_ = true;
  bool placing_ = true;
  // Sent on with bg, the plain lines begin on a new line, which waits for the first of them:
  // until then the shell may still be writing its prompt.
  bool new_line_due_ = false;
  // Begins the new line where it is due.
  void begin_plain_line();
  // After a continue: drives the terminal again in the foreground, plain lines in the
  // background.
  void take_up_where_it_stands();
  ContinueWatch continues_;
  PlainLineScreen plain_{out_};
};

}  // namespace mkdrive
