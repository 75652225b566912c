# 64-bit Arm Linux (Debian's arm64), with Debian's g++-aarch64-linux-gnu.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(MKDRIVE_TRIPLET aarch64-linux-gnu)
set(MKDRIVE_DEBIAN_ARCH arm64)
set(MKDRIVE_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
