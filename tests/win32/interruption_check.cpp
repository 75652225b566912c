// interruption_check.exe
//
// Delivers the closing of the console window to mkdrive.exe's handler the way Windows does, on
// a thread of its own, and checks that the run hears of it and that the handler holds the
// process until the run has cleaned up. Prints "ok" and exits 0, else names what failed.

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "platform/win32/console_interruption.h"

namespace {

DWORD WINAPI close_window(void*) {
  mkdrive::ConsoleInterruption::handle_event(CTRL_CLOSE_EVENT);
  return 0;
}

int failed(const char* what) {
  std::printf("%s\n", what);
  return 1;
}

}  // namespace

int main() {
  mkdrive::ConsoleInterruption interruption;
  if (interruption.requested()) {
    return failed("requested before any event");
  }
  const HANDLE handler = CreateThread(nullptr, 0, close_window, nullptr, 0, nullptr);
  for (int wait = 0; wait < 500 && !interruption.requested(); ++wait) {
    Sleep(10);
  }
  if (!interruption.requested()) {
    return failed("the run did not hear of the closed window");
  }
  if (std::strcmp(interruption.describe(), "Hangup") != 0) {
    return failed(interruption.describe());
  }
  if (WaitForSingleObject(handler, 300) != WAIT_TIMEOUT) {
    return failed("the handler let the process go before the run had cleaned up");
  }
  interruption.finished();
  if (WaitForSingleObject(handler, 10000) != WAIT_OBJECT_0) {
    return failed("the handler held the process after the run had cleaned up");
  }
  std::printf("ok\n");
  return 0;
}
