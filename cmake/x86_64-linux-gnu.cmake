# 64-bit PC Linux (Debian's amd64), with Debian's g++-x86-64-linux-gnu: for a build machine of
# another processor.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MKDRIVE_TRIPLET x86_64-linux-gnu)
set(MKDRIVE_DEBIAN_ARCH amd64)
set(MKDRIVE_QEMU qemu-x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
