#include "platform/posix/signal_interruption.h"

#include <cstring>

#include <signal.h>

namespace mkdrive {
namespace {

constexpr int kCaughtSignals[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

volatile std::sig_atomic_t SignalInterruption::caught_ = 0;

SignalInterruption::SignalInterruption() {
  struct sigaction action {};
  action.sa_handler = catch_signal;
  sigemptyset(&action.sa_mask);
  // Writes to the terminal go on where they were; the fill asks for the signal between passes.
  action.sa_flags = SA_RESTART;
  for (int number : kCaughtSignals) {
    sigaction(number, &action, nullptr);
  }
}

void SignalInterruption::catch_signal(int number) {
  caught_ = number;
}

const char* SignalInterruption::describe() {
  return strsignal(caught_);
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
