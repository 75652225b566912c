// The first bytes of every .COM program: DOS loads it at offset 100h of one segment, with
// CS = DS = ES = SS. The program itself follows packed (packing/com_packing.h says how), and the
// loader unpacks it at its own address, above the loader and the packed bytes, and jumps to it.
//
// The compiler makes 386 code, which an 8086 or a 286 runs as garbage until the machine hangs.
// So the first instructions, in code that an 8086 runs, ask the processor what it is by the bits
// 12-15 of FLAGS: an 8086 or 80186 cannot clear them, a 286 in real mode cannot set them. Before
// a 386 the program says so and returns to DOS with return code 1.

#define MKDRIVE_TEXT(x) #x
#define MKDRIVE_STRING(x) MKDRIVE_TEXT(x)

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
    jnz _unpack                  # not a 286
    .globl _refuse_before_386
_refuse_before_386:
    mov $_needs_386, %dx
    mov $0x09, %ah               # show the $-terminated line
    int $0x21
    mov $0x4C01, %ax
    int $0x21

    # The packed image (packing/com_packing.h says how): bits in DL, highest first, with a 1
    # behind the last one read from a byte; BX where the image ends, BP the offset of the last
    # copy.
    .globl _unpack
_unpack:
    cld
    mov $_packed, %si
    lodsw
    xchg %ax, %bx
    mov $)" MKDRIVE_STRING(MKDRIVE_DOS_IMAGE_BASE) R"(, %di
    mov $0x80, %dl
.Lliterals:
    call .Lgamma
    rep movsb
    cmp %bx, %di
    jae .Lunpacked
    call .Lbit
    jc .Lnew_offset
    call .Lgamma                 # a repeat of the last offset
.Lcopy:
    push %si
    mov %di, %si
    sub %bp, %si
    rep movsb                    # byte by byte, so a copy may overlap what it writes
    pop %si
    cmp %bx, %di
    jae .Lunpacked
    call .Lbit
    jnc .Lliterals
.Lnew_offset:
    call .Lgamma
    mov %cl, %ah
    dec %ah
    lodsb
    xchg %ax, %bp
    call .Lgamma
    inc %cx
    jmp .Lcopy

    # CX = an Elias gamma code: each bit after the leading 1 follows a 0; a 1 ends it.
.Lgamma:
    mov $1, %cx
.Lgamma_bit:
    call .Lbit
    jc .Lreturn
    call .Lbit
    adc %cx, %cx
    jmp .Lgamma_bit

    # CF = the next bit.
.Lbit:
    add %dl, %dl
    jnz .Lreturn
    mov (%si), %dl
    inc %si
    adc %dl, %dl                 # the 1 shifted out goes in behind the new byte's bits
.Lreturn:
    ret

    # Each call (66h E8h and a 32-bit displacement) was packed with the low word of its target
    # in place of the displacement's, so that calls to one function repeat: made relative again.
.Lunpacked:
    sub $3, %bx
    mov $)" MKDRIVE_STRING(MKDRIVE_DOS_IMAGE_BASE) R"(, %di
.Lcall:
    mov (%di), %ax
    inc %di
    cmp $0xE866, %ax
    jne .Lnext_byte
    lea 5(%di), %ax              # where the call returns to
    sub %ax, 1(%di)
    add $3, %di
.Lnext_byte:
    cmp %bx, %di
    jb .Lcall
    jmp )" MKDRIVE_STRING(MKDRIVE_DOS_IMAGE_BASE) R"(

    .globl _needs_386
_needs_386:
    .ascii "MKDRIVE needs an 80386 or later.\r\n$"
    # The packed program is appended here.
    .globl _packed
_packed:

    .code16gcc
)");
