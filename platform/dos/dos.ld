/* A flat program, start-up code first: the loader at offset 100h, where DOS loads a .COM
   program, or a program image at the address that the link defines. */
OUTPUT_FORMAT("elf32-i386")
ENTRY(_start)

SECTIONS
{
  . = DEFINED(mkdrive_image_address) ? mkdrive_image_address : 0x100;
  .text : SUBALIGN(1) {
    *(.text.start)
    *(.text .text.*)
  }
  .rodata : {
    *(.rodata .rodata.*)
    *(.data.rel.ro .data.rel.ro.*)
  }
  .data : {
    *(.data .data.*)
  }
  /* Every object is constant-initialised: the start-up code runs no constructors. */
  .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
  ASSERT(SIZEOF(.init_array) == 0, "a static object needs a constructor at start-up")
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    __bss_end = .;
  }
  /DISCARD/ : {
    *(.eh_frame*)
    *(.comment)
    *(.note*)
    *(.got*)
  }
  ASSERT(__bss_end <= 0xE000, "the program and its data leave no room for the stack")
}
