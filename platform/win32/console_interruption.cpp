#include "platform/win32/console_interruption.h"

#include <atomic>

namespace mkdrive {
namespace {

// The handler runs on a thread of its own that Windows starts for each event.
constexpr DWORD kNoEvent = 0xFFFFFFFF;
std::atomic<DWORD> caught_event{kNoEvent};
HANDLE cleaned_up = nullptr;

}  // namespace

ConsoleInterruption::ConsoleInterruption() {
  cleaned_up = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(handle_event, TRUE);
}

ConsoleInterruption::~ConsoleInterruption() {
  SetConsoleCtrlHandler(handle_event, FALSE);
  finished();
  // A handler still waiting was let go by finished(); none can begin to wait any more.
  CloseHandle(cleaned_up);
  cleaned_up = nullptr;
}

BOOL WINAPI ConsoleInterruption::handle_event(DWORD event) {
  DWORD none = kNoEvent;
  caught_event.compare_exchange_strong(none, event);
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    // Windows ends the process as soon as this returns: not before the file is taken back.
    WaitForSingleObject(cleaned_up, INFINITE);
  }
  return TRUE;
}

bool ConsoleInterruption::requested() {
  return caught_event.load() != kNoEvent;
}

const char* ConsoleInterruption::describe() {
  switch (caught_event.load()) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      return kInterrupt;
    case CTRL_CLOSE_EVENT:
      return kHangup;
    default:
      return kTerminated;
  }
}

void ConsoleInterruption::finished() {
  if (cleaned_up != nullptr) {
    SetEvent(cleaned_up);
  }
}

}  // namespace mkdrive
