#pragma once

#include <csignal>

namespace mkdrive {

// Whether the run was continued after a stop (SIGCONT), whatever stopped it: Ctrl-Z, or
// kill -STOP from outside, which the process never sees. Each watch answers for itself, once
// for any number of continues since it last asked; the handler stays, counting harmlessly.
class ContinueWatch {
 public:
  ContinueWatch();

  bool continued();

 private:
  std::sig_atomic_t seen_;
};

}  // namespace mkdrive
