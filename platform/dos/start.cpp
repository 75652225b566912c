// Start-up of a .COM program: DOS loads it at offset 100h of one segment that holds the program,
// its data and its stack, with CS = DS = ES = SS, and zeroes nothing.

extern "C" int main();

// The compiler makes 386 code, which an 8086 or a 286 runs as garbage until the machine hangs.
// So the first instructions, in code that an 8086 runs, ask the processor what it is by the bits
// 12-15 of FLAGS: an 8086 or 80186 cannot clear them, a 286 in real mode cannot set them. Before
// a 386 the program says so and returns to DOS with return code 1.
asm(R"(
    .section .text.start, "ax"
    .code16
    .globl _start
_start:
    pushf
    pop %ax
    mov %ax, %cx                 # the flags as DOS left them
    and $0x0FFF, %ax
    push %ax
    popf
    pushf
    pop %bx                      # with bits 12-15 cleared, if they can be
    or $0xF000, %ax
    push %ax
    popf
    pushf
    pop %ax                      # with bits 12-15 set, if they can be
    push %cx
    popf
    and $0xF000, %bx
    cmp $0xF000, %bx
    je _refuse_before_386        # 8086 or 80186
    test $0xF000, %ax
    jz _refuse_before_386        # 286

    .code16gcc
    .globl _start_386
_start_386:
    movzwl %sp, %esp             # the code addresses through 32-bit registers
    cld
    movl $__bss_start, %edi      # DOS leaves .bss as it found the memory
    movl $__bss_end, %ecx
    subl %edi, %ecx
    xorb %al, %al
    rep stosb
    calll main
    movb $0x4C, %ah              # terminate with the return code in AL
    int $0x21

    .code16
_refuse_before_386:
    mov $_needs_386, %dx
    mov $0x09, %ah               # show the $-terminated line
    int $0x21
    mov $0x4C01, %ax
    int $0x21
_needs_386:
    .ascii "MKDRIVE needs an 80386 or later.\r\n$"

    # The compiler's own code that follows is assembled as -m16 expects it.
    .code16gcc
)");
