#pragma once

namespace mkdrive {

// Installs the handler for the signal, with system calls that it interrupts carried on, as a
// handler that only sets a flag wants.
void install_handler(int number, void (*handler)(int));

}  // namespace mkdrive
