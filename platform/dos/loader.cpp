// The first bytes of every .COM program: DOS loads it at offset 100h of one segment, with
// CS = DS = ES = SS. The program itself follows packed (pack_com.cpp says how), and the loader
// unpacks it at its own address, above the loader and the packed bytes, and jumps to it.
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
    jz _refuse_before_386        # 286

    # Each group of eight items begins with a byte of flags, lowest bit first: 1 for a byte as
    # it is, 0 for a word that repeats bytes already unpacked: its low 12 bits say how far
    # back they begin, its high 4 bits how many there are, less 3.
    .globl _unpack
_unpack:
    cld
    mov $_packed, %si
    lodsw                        # the length of the unpacked program
    mov $)" MKDRIVE_STRING(MKDRIVE_DOS_IMAGE_BASE) R"(, %di
    mov %di, %bx
    add %ax, %bx                 # where it ends
.Lflags:
    lodsb
    mov %al, %dl
    mov $8, %dh
.Litem:
    cmp %bx, %di
    jae .Lunpacked
    shr $1, %dl
    jc .Lbyte
    lodsw
    mov %ah, %cl
    shr $4, %cl
    xor %ch, %ch
    add $3, %cx
    and $0x0FFF, %ax
    push %si
    mov %di, %si
    sub %ax, %si
    rep movsb                    # byte by byte, so a repeat may overlap what it writes
    pop %si
    jmp .Lnext
.Lbyte:
    movsb
.Lnext:
    dec %dh
    jnz .Litem
    jmp .Lflags
.Lunpacked:
    mov $)" MKDRIVE_STRING(MKDRIVE_DOS_IMAGE_BASE) R"(, %ax
    jmp *%ax

    .globl _refuse_before_386
_refuse_before_386:
    mov $_needs_386, %dx
    mov $0x09, %ah               # show the $-terminated line
    int $0x21
    mov $0x4C01, %ax
    int $0x21
    .globl _needs_386
_needs_386:
    .ascii "MKDRIVE needs an 80386 or later.\r\n$"
    # The packed program is appended here.
    .globl _packed
_packed:

    .code16gcc
)");
