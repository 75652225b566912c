# Cross-compiles for Linux on another processor with Debian's cross compiler for the triplet
# that the including file sets (MKDRIVE_TRIPLET, e.g. aarch64-linux-gnu), and runs what it
# builds (GoogleTest's test listing among them) under qemu-user, on that triplet's libraries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${MKDRIVE_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${MKDRIVE_TRIPLET}-g++)
# Debian's cross libraries, and whatever a build for this triplet installed beside them
# (GoogleTest, for the unit tests), are looked for there alone.
set(CMAKE_FIND_ROOT_PATH /usr/${MKDRIVE_TRIPLET} ${MKDRIVE_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${MKDRIVE_QEMU} -L /usr/${MKDRIVE_TRIPLET})
# The package's architecture is the target's, not the build machine's that dpkg would name.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${MKDRIVE_DEBIAN_ARCH})
