#include "platform/posix/terminal_screen.h"

#include "platform/posix/terminal.h"
#include "platform/shared/decimal.h"
#include "platform/shared/plain_line_screen.h"

namespace mkdrive {

TerminalScreen::TerminalScreen(FdOutput& out, int tty, CursorPosition cursor)
    : out_(out), tty_(tty), size_(terminal_size(tty)), at_(cursor) {
  out_.put("\x1b[0m");  // attribute 7: the terminal's default colours
}

void TerminalScreen::set_cursor(CursorPosition position) {
  if (known_ && position == at_) {
    return;
  }
  // "ESC [ row ; column H", both counted from 1.
  out_.put("\x1b[");
  out_.put(Decimal(position.row + 1u).view());
  out_.put(";");
  out_.put(Decimal(position.column + 1u).view());
  out_.put("H");
  at_ = position;
  known_ = true;
}

void TerminalScreen::write_character(std::uint8_t character) {
  put_glyph(out_, character);
  if (at_.column + 1 < size_.columns) {
    ++at_.column;
  } else {
    known_ = false;
  }
}

void TerminalScreen::teletype(std::uint8_t control) {
  if (control == kLineFeed) {
    out_.put("\n");
    // With onlcr the terminal also goes back to column 0; from column 0 both ways agree.
    known_ = known_ && at_.column == 0;
    if (at_.row + 1 < size_.rows) {
      ++at_.row;
    }
  } else {
    out_.put("\r");
    at_.column = 0;
  }
}

}  // namespace mkdrive
