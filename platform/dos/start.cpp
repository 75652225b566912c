// Start-up of the program image, once the loader (loader.cpp) has checked the processor and
// unpacked the image at its address in the program's one segment: CS = DS = ES = SS, and
// nothing zeroed.

// Not main, whose frame GCC realigns (platform/dos/CMakeLists.txt says why that matters).
extern "C" int dos_main();

asm(R"(
    .section .text.start, "ax"
    .code16gcc
    .globl _start
_start:
    movzwl %sp, %esp             # the code addresses through 32-bit registers
    cld
    movl $__bss_start, %edi      # DOS leaves .bss as it found the memory
    movl $__bss_end, %ecx
    subl %edi, %ecx
    xorb %al, %al
    rep stosb
    calll dos_main
    movb $0x4C, %ah              # terminate with the return code in AL
    int $0x21
)");
