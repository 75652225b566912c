// BREAKFLG.COM: sets the BIOS's Ctrl-Break flag (bit 7 of 0040:0071h) and ends, as a Ctrl-Break
// pressed before a program starts leaves it: the BIOS never takes it off.

// Called from the start-up code alone, which link-time optimisation cannot see.
extern "C" [[gnu::used]] int dos_main() {
  asm volatile("movw %w0, %%fs\n\torb $0x80, %%fs:0x71" : : "r"(0x40) : "memory");
  return 0;
}
