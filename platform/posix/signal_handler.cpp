/*
 * Installs handlers through sigaction without SA_RESETHAND, so a handler stays in place after it
 * has run.
 */
#include "platform/posix/signal_handler.h"

#include <signal.h>

namespace mkdrive {

void install_handler(int number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(number, &action, nullptr);
}

}  // namespace mkdrive
