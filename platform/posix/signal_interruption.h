#pragma once

#include <csignal>

#include "interfaces/interruption.h"

namespace mkdrive {

// SIGINT, SIGTERM and SIGHUP, caught from the making of this on, so that the run can take back
// its half-made file; afterwards end_as_interrupted() ends the process by the same signal.
class SignalInterruption final : public Interruption {
 public:
  SignalInterruption();
  SignalInterruption(const SignalInterruption&) = delete;
  SignalInterruption& operator=(const SignalInterruption&) = delete;

  bool requested() override { return caught_ != 0; }
  const char* describe() override;

  // When a signal was caught, ends the process by it with its default action, so that the
  // shell sees 128 + its number as for any tool it stops; otherwise returns.
  void end_as_interrupted();

 private:
  static void catch_signal(int number);
  static volatile std::sig_atomic_t caught_;
};

}  // namespace mkdrive
