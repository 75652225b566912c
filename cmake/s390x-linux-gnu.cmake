# 64-bit IBM Z Linux (Debian's s390x), a big-endian machine, with Debian's g++-s390x-linux-gnu.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(MKDRIVE_TRIPLET s390x-linux-gnu)
set(MKDRIVE_DEBIAN_ARCH s390x)
set(MKDRIVE_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
