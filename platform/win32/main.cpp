#include <windows.h>

#include "app/run.h"
#include "platform/win32/command_tail.h"
#include "platform/win32/console_screen.h"
#include "platform/win32/win32_file_system.h"

int main() {
  mkdrive::ConsoleScreen screen;
  mkdrive::Win32FileSystem files;
  return mkdrive::run_mkdrive(mkdrive::command_tail(GetCommandLineA()), screen, files);
}
