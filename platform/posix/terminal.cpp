/*
 * Finds the controlling terminal, judges whether the run may drive it, turns its echo off and on,
 * and reads its size. EchoOff keeps both modes, found and quiet, so that a stop can switch between
 * them.
 */
#include "platform/posix/terminal.h"

#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace mkdrive {

ControllingTerminal::ControllingTerminal()
    : fd_(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)) {}

ControllingTerminal::~ControllingTerminal() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

bool in_foreground(int tty) {
  return tcgetpgrp(tty) == getpgrp();
}

bool can_drive(int tty) {
  const char* term = std::getenv("TERM");
  return tty >= 0 && in_foreground(tty) && term != nullptr && *term != '\0' &&
         std::strcmp(term, "dumb") != 0;
}

EchoOff::EchoOff(int tty) : tty_(tty) {
  if (tcgetattr(tty_, &saved_) != 0) {
    return;
  }
  quiet_ = saved_;
  quiet_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
  changed_ = tcsetattr(tty_, TCSANOW, &quiet_) == 0;
}

bool EchoOff::has_terminal() const {
  // Without a mode read and changed, saved_ holds nothing to give back. The foreground is asked
  // anew each time, since tcsetattr from a background job raises SIGTTOU, which by default stops
  // the process.
  return changed_ && in_foreground(tty_);
}

void EchoOff::give_back() const {
  if (has_terminal()) {
    tcsetattr(tty_, TCSANOW, &saved_);
  }
}

void EchoOff::take_again() const {
  if (has_terminal()) {
    tcsetattr(tty_, TCSANOW, &quiet_);
  }
}

ScreenSize terminal_size(int tty) {
  winsize window{};
  if (ioctl(tty, TIOCGWINSZ, &window) != 0 || window.ws_col == 0 || window.ws_row == 0) {
    return {};
  }
  return {window.ws_col, window.ws_row};
}

}  // namespace mkdrive
