// QUIT.COM: ends the DOS benchmark's session in QEMU, which it starts with the isa-debug-exit
// device at port F4h: a byte written there ends the emulator.

// Called from the start-up code alone, which link-time optimisation cannot see.
extern "C" [[gnu::used]] int dos_main() {
  asm volatile("outb %%al, $0xF4" : : "a"(0));
  return 0;
}
