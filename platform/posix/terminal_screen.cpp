#include "platform/posix/terminal_screen.h"

#include <csignal>

#include "app/text_field.h"
#include "platform/posix/signal_handler.h"
#include "platform/shared/cp437.h"

namespace mkdrive {
namespace {

volatile std::sig_atomic_t window_resized = 0;
volatile std::sig_atomic_t stop_asked = 0;

void note_resize(int) {
  window_resized = 1;
}

void note_stop(int) {
  stop_asked = 1;
}

}  // namespace

TerminalScreen::TerminalScreen(ByteOutput& out, int tty)
    : out_(out), tty_(tty), size_(terminal_size(tty)) {
  // The cursor's row is never known, so the writer is given the bottom row, where every wrap and
  // line end is a line feed: no move is ever sent for a row, only within the cursor's own.
  // Nor does the column decide anything: the first text of a run is empty and ends with a line
  // end, after which the column is 0 indeed.
  install_handler(SIGWINCH, note_resize);
  install_handler(SIGTSTP, note_stop);
  out_.put("\x1b[0m");  // attribute 7: the terminal's default colours
}

TerminalScreen::~TerminalScreen() {
  std::signal(SIGTSTP, SIG_DFL);
  std::signal(SIGWINCH, SIG_DFL);
}

void TerminalScreen::stop_if_asked() {
  // Only where a text begins: the cursor rests at the start of any passing text, and nothing
  // but that text lies after it.
  if (stop_asked == 0 || (placing_ && column_ != 0)) {
    return;
  }
  stop_asked = 0;
  // In the background the row is the shell's.
  if (placing_ && in_foreground(tty_)) {
    out_.put("\x1b[J");
  }
  flush();
  echo_.give_back();
  // Stopped as the signal itself would stop the run: here, until the run is continued.
  std::signal(SIGTSTP, SIG_DFL);
  std::raise(SIGTSTP);
  install_handler(SIGTSTP, note_stop);
  // The continue that ended the stop is taken at the next look, as any other.
}

bool TerminalScreen::take_resize() {
  stop_if_asked();
  // Sent on in the background, the run may be brought back by fg without a continue: a shell
  // continues only a job that is stopped. It asks at every look until then.
  const bool continued = continues_.continued() || (!placing_ && in_foreground(tty_));
  if (window_resized == 0 && !continued) {
    return false;
  }
  window_resized = 0;
  flush();
  size_ = terminal_size(tty_);
  known_ = false;
  if (continued) {
    take_up_where_it_stands();
  }
  return true;
}

void TerminalScreen::take_up_where_it_stands() {
  // Whatever stopped the run, the shell may have taken the terminal meanwhile, and written.
  if (in_foreground(tty_)) {
    // Brought back (fg): the shell left the cursor at the start of a row, where the passing
    // text is drawn again; the window may have changed its size too.
    echo_.take_again();
    placing_ = true;
    new_line_due_ = false;
  } else if (placing_) {
    // Sent on (bg, or kill -CONT from outside): the shell has the terminal and its prompt on
    // the cursor's row, which is left as it is; the plain lines begin below it. A terminal
    // with tostop stops the run at the first of them, as it would stop any background job.
    new_line_due_ = true;
    placing_ = false;
  }
}

void TerminalScreen::clear_below(CursorPosition from) {
  if (!placing_) {
    return;
  }
  // From the start of the passing text; on a terminal that rewrapped it, the clear to the end
  // of the screen also takes the rows that it was moved to.
  set_cursor(from);
  out_.put("\x1b[J");
}

void TerminalScreen::set_cursor(CursorPosition position) {
  if (!placing_) {
    plain_.set_cursor(position);
    return;
  }
  const int column = position.column;
  if (known_ && column == column_) {
    return;
  }
  // Every text begins at column 0, and a passing text is drawn from there on: a move goes back
  // to the row's start or on along the row, never back to another column.
  if (column == 0 || !known_) {
    out_.put("\r");
    column_ = 0;
  }
  if (column > column_) {
    // "ESC [ n C", with n left out where it is 1.
    out_.put("\x1b[");
    if (column - column_ > 1) {
      TextField count;
      count.append_decimal(static_cast<unsigned>(column - column_));
      out_.put(count.view());
    }
    out_.put("C");
  }
  column_ = column;
  known_ = true;
}

void TerminalScreen::begin_plain_line() {
  if (new_line_due_) {
    // From column 0 a line feed alone goes to a new line, with onlcr or without.
    out_.put("\r\n");
    new_line_due_ = false;
  }
}

void TerminalScreen::write_character(std::uint8_t character) {
  if (!placing_) {
    begin_plain_line();
    plain_.write_character(character);
    return;
  }
  put_glyph(out_, character);
  if (column_ + 1 < size_.columns) {
    ++column_;
  } else {
    known_ = false;
  }
}

void TerminalScreen::teletype(std::uint8_t control) {
  if (!placing_) {
    begin_plain_line();
    plain_.teletype(control);
    return;
  }
  if (control == kLineFeed) {
    out_.put("\n");
    // With onlcr the terminal also goes back to column 0; from column 0 both ways agree.
    known_ = known_ && column_ == 0;
  } else {
    out_.put("\r");
    column_ = 0;
    known_ = true;
  }
}

}  // namespace mkdrive
