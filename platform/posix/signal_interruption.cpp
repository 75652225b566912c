#include "platform/posix/signal_interruption.h"

#include <signal.h>

#include "platform/posix/signal_handler.h"

namespace mkdrive {
namespace {

constexpr int kCaughtSignals[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

volatile std::sig_atomic_t SignalInterruption::caught_ = 0;

SignalInterruption::SignalInterruption() {
  // Writes to the terminal go on where they were; the fill asks for the signal every 64 KiB.
  for (int number : kCaughtSignals) {
    install_handler(number, catch_signal);
  }
}

void SignalInterruption::catch_signal(int number) {
  caught_ = number;
}

const char* SignalInterruption::describe() {
  switch (caught_) {
    case SIGINT:
      return kInterrupt;
    case SIGHUP:
      return kHangup;
    default:
      return kTerminated;
  }
}

void SignalInterruption::end_as_interrupted() {
  const int number = caught_;
  if (number == 0) {
    return;
  }
  std::signal(number, SIG_DFL);
  std::raise(number);
}

}  // namespace mkdrive
