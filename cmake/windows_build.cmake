# mkdrive.exe, cross-compiled for Windows in a build of its own under build/win32, wherever
# Debian's mingw-w64 compiler is installed. A build of the Linux tool for another processor
# makes that alone.
if(CMAKE_CROSSCOMPILING)
  return()
endif()
find_program(MKDRIVE_MINGW_CXX x86_64-w64-mingw32-g++)
if(NOT MKDRIVE_MINGW_CXX)
  mkdrive_left_out(mkdrive.exe "no x86_64-w64-mingw32-g++ (Debian's g++-mingw-w64-x86-64)")
  return()
endif()

include(ExternalProject)
ExternalProject_Add(mkdrive_win32
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/win32
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
    -DCMAKE_BUILD_TYPE=Release
    -DMKDRIVE_WERROR=${MKDRIVE_WERROR}
    -DMKDRIVE_TESTS=OFF
    -DMKDRIVE_WIN32_HARNESS=${MKDRIVE_TESTS}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON)
