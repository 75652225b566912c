# 32-bit Arm Linux with hardware floating point (Debian's armhf), with Debian's
# g++-arm-linux-gnueabihf.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(MKDRIVE_TRIPLET arm-linux-gnueabihf)
set(MKDRIVE_DEBIAN_ARCH armhf)
set(MKDRIVE_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
