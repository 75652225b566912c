#include "platform/posix/continue_watch.h"

#include <cstdint>

#include "platform/posix/signal_handler.h"

namespace mkdrive {
namespace {

volatile std::sig_atomic_t continues = 0;

void count_continue(int) {
  // Only whether it changed is asked of the count: it starts again rather than overflow.
  continues = continues == SIG_ATOMIC_MAX ? 0 : continues + 1;
}

}  // namespace

ContinueWatch::ContinueWatch() : seen_(continues) {
  install_handler(SIGCONT, count_continue);
}

bool ContinueWatch::continued() {
  const std::sig_atomic_t now = continues;
  if (now == seen_) {
    return false;
  }
  seen_ = now;
  return true;
}

}  // namespace mkdrive
