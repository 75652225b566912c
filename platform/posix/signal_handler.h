#pragma once

namespace mkdrive {

// Has the handler called for the signal, with system calls that it interrupts carried on, as a
// handler that only sets a flag wants.
void handle_signal(int number, void (*handler)(int));

}  // namespace mkdrive
