// console_harness.exe DUMP FILL[/BUFFER-ROWS] OUTPUT COMMAND-LINE
//                     [AT-FILE [COLUMNS[xROWS] [during]]]
//
// Makes the console's buffer BUFFER-ROWS tall where given, as a real console's is, while its
// window stays as it was. Prints FILL numbered lines and a prompt on the console (none when
// FILL is 0), runs
// COMMAND-LINE exactly as given, with its standard output sent to the file OUTPUT ("-" keeps the
// console's), then saves the console as the program left it to DUMP, in UTF-8: a first line
// "exit CODE cursor COLUMN ROW size COLUMNS ROWS", then every row of the window.
//
// With AT-FILE, the console is sent Ctrl-C once that file holds more than a megabyte, as a
// user's key would, and the harness itself goes on; with COLUMNS too, the console's window and
// buffer are made that wide then instead, and with ROWS the window that tall, as a user's resize
// of the window would: the buffer grows to hold the window where it must, and the window keeps
// the cursor in view. Where the program had ended before the resize, the exit code is 3000.
// With "r" after the size (40r), the console's lines are rewrapped to the new width then, as
// Windows 10's console does, where wine's cuts each row.
// With "during" after the size, the console is saved to DUMP.during once the program has drawn
// on it again after the resize, in the same form with "running" for the code, and then the
// console is sent Ctrl-C; where the program ended first, the exit code is 3000 too.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

std::string utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  return bytes;
}

// The file's size; 0 where it is not there.
unsigned long long file_size(const wchar_t* path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) {
    return 0;
  }
  return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Waits until the file holds more than a megabyte or the process has ended.
void wait_for_growth(const wchar_t* path, HANDLE process) {
  while (WaitForSingleObject(process, 10) == WAIT_TIMEOUT) {
    if (file_size(path) > 1048576) {
      return;
    }
  }
}

// A row of the console's buffer, of the given width, without the blanks at its end.
std::wstring row_text(HANDLE console, SHORT width, SHORT row) {
  std::wstring cells(static_cast<std::size_t>(width), L' ');
  DWORD read = 0;
  ReadConsoleOutputCharacterW(console, cells.data(), static_cast<DWORD>(cells.size()), {0, row},
                              &read);
  return cells.substr(0, cells.find_last_not_of(L' ') + 1);
}

// The console as the dump holds it: a first line "exit CODE cursor COLUMN ROW size COLUMNS
// ROWS", then every row of the window.
std::string console_text(HANDLE console, const std::string& code) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(console, &info);
  std::string dump = "exit " + code + " cursor " + std::to_string(info.dwCursorPosition.X) + " " +
                     std::to_string(info.dwCursorPosition.Y - info.srWindow.Top) + " size " +
                     std::to_string(info.dwSize.X) + " " +
                     std::to_string(info.srWindow.Bottom - info.srWindow.Top + 1) + "\n";
  for (SHORT row = info.srWindow.Top; row <= info.srWindow.Bottom; ++row) {
    dump += utf8(row_text(console, info.dwSize.X, row)) + "\n";
  }
  return dump;
}

// Written whole and then renamed, so that a reader never sees half of it.
void save(const std::wstring& path, const std::string& text) {
  const std::wstring partial = path + L".part";
  FILE* out = _wfopen(partial.c_str(), L"wb");
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);
  MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

// Saves the console once the program has drawn on it since it was read first, while the
// program runs; false where it ended first. Each read is taken with the program's thread held,
// and one counts where the next agrees with it after the file has grown between them: the
// program finishes a draw before it writes on, so that no draw was under way at the first.
bool save_drawn_again(const std::wstring& path, const wchar_t* at_file,
                      const PROCESS_INFORMATION& process) {
  const HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
  const auto held_read = [&](unsigned long long& size) {
    SuspendThread(process.hThread);
    std::string text = console_text(console, "running");
    size = file_size(at_file);
    ResumeThread(process.hThread);
    return text;
  };
  unsigned long long size = 0;
  const std::string first = held_read(size);
  std::string last = first;
  unsigned long long last_size = size;
  while (WaitForSingleObject(process.hProcess, 5) == WAIT_TIMEOUT) {
    const std::string text = held_read(size);
    if (text != first && text == last && size > last_size) {
      save(path, text);
      return true;
    }
    last = text;
    last_size = size;
  }
  return false;
}

// The exit code given where the program had ended before the console was resized, so that the
// resize showed nothing.
constexpr DWORD kResizedLate = 3000;

BOOL WINAPI go_on(DWORD) {
  return TRUE;
}

// The buffer's rows to the cursor's, each without the blanks at its end.
std::vector<std::wstring> rows_to_cursor(HANDLE console, const CONSOLE_SCREEN_BUFFER_INFO& info) {
  std::vector<std::wstring> rows;
  for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
    rows.push_back(row_text(console, info.dwSize.X, row));
  }
  return rows;
}

// Writes the rows into the buffer, now the given number of columns wide, each as a line of its
// own wrapped at that width, as Windows 10 rewraps its console's lines; the rest is blanked and
// the cursor goes where its cell went. Rows that no longer fit go off the top.
void write_rewrapped(HANDLE console, const std::vector<std::wstring>& rows, COORD cursor,
                     SHORT columns, SHORT buffer_rows) {
  std::vector<std::wstring> wrapped;
  const auto width = static_cast<std::size_t>(columns);
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (row == static_cast<std::size_t>(cursor.Y)) {
      cursor = {static_cast<SHORT>(cursor.X % columns),
                static_cast<SHORT>(wrapped.size() + static_cast<std::size_t>(cursor.X) / width)};
    }
    std::size_t at = 0;
    do {
      wrapped.push_back(rows[row].substr(at, width));
      at += width;
    } while (at < rows[row].size());
  }
  const auto off_the_top =
      static_cast<SHORT>(std::max<int>(0, static_cast<int>(wrapped.size()) - buffer_rows));
  DWORD written = 0;
  FillConsoleOutputCharacterW(console, L' ', static_cast<DWORD>(columns * buffer_rows), {0, 0},
                              &written);
  for (SHORT row = off_the_top; row < static_cast<SHORT>(wrapped.size()); ++row) {
    const std::wstring& text = wrapped[static_cast<std::size_t>(row)];
    WriteConsoleOutputCharacterW(console, text.data(), static_cast<DWORD>(text.size()),
                                 {0, static_cast<SHORT>(row - off_the_top)}, &written);
  }
  SetConsoleCursorPosition(console, {cursor.X, static_cast<SHORT>(cursor.Y - off_the_top)});
}

// Makes the console's window and buffer the given number of columns wide, and the window the
// given number of rows tall (0: as tall as it is); with rewrap, the buffer's lines are rewrapped
// to the new width, where wine's console cuts each row.
void resize_console(HANDLE console, SHORT columns, SHORT rows, bool rewrap) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(console, &info);
  if (rows == 0) {
    rows = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
  }
  const std::vector<std::wstring> before =
      rewrap ? rows_to_cursor(console, info) : std::vector<std::wstring>();
  const SHORT buffer_rows = std::max(info.dwSize.Y, rows);
  // First a window that fits both the old buffer and the new one.
  SMALL_RECT window = info.srWindow;
  window.Left = 0;
  window.Right = static_cast<SHORT>(std::min(columns, info.dwSize.X) - 1);
  window.Bottom = static_cast<SHORT>(
      window.Top + std::min<int>(rows, info.srWindow.Bottom - info.srWindow.Top + 1) - 1);
  SetConsoleWindowInfo(console, TRUE, &window);
  SetConsoleScreenBufferSize(console, {columns, buffer_rows});
  if (rewrap) {
    write_rewrapped(console, before, info.dwCursorPosition, columns, buffer_rows);
  }
  CONSOLE_SCREEN_BUFFER_INFO now{};
  GetConsoleScreenBufferInfo(console, &now);
  window.Right = static_cast<SHORT>(columns - 1);
  window.Top = static_cast<SHORT>(
      std::clamp<int>(info.srWindow.Top, now.dwCursorPosition.Y - rows + 1, buffer_rows - rows));
  window.Bottom = static_cast<SHORT>(window.Top + rows - 1);
  SetConsoleWindowInfo(console, TRUE, &window);
}

DWORD run(const wchar_t* command_line, const wchar_t* output, const wchar_t* at_file,
          const wchar_t* resize_to, const std::wstring& during) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  HANDLE file = INVALID_HANDLE_VALUE;
  if (std::wcscmp(output, L"-") != 0) {
    file = CreateFileW(output, GENERIC_WRITE, 0, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = file;
    startup.hStdError = file;
  }
  std::wstring writable(command_line);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, writable.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return 1000 + GetLastError();
  }
  bool resized_late = false;
  if (at_file != nullptr && resize_to != nullptr) {
    const wchar_t* rows = std::wcschr(resize_to, L'x');
    wait_for_growth(at_file, process.hProcess);
    // The program, which follows a resize at its next look, is held meanwhile: a console
    // resizes and rewraps at once, where this takes several calls.
    SuspendThread(process.hThread);
    resize_console(GetStdHandle(STD_OUTPUT_HANDLE), static_cast<SHORT>(_wtoi(resize_to)),
                   rows != nullptr ? static_cast<SHORT>(_wtoi(rows + 1)) : 0,
                   std::wcschr(resize_to, L'r') != nullptr);
    ResumeThread(process.hThread);
    resized_late = WaitForSingleObject(process.hProcess, 0) != WAIT_TIMEOUT;
    if (!during.empty() && !resized_late) {
      resized_late = !save_drawn_again(during, at_file, process);
      SetConsoleCtrlHandler(go_on, TRUE);
      if (!resized_late) {
        GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
      }
    }
  } else if (at_file != nullptr) {
    // A handler of its own, not the ignoring of Ctrl-C, which the program would inherit.
    SetConsoleCtrlHandler(go_on, TRUE);
    wait_for_growth(at_file, process.hProcess);
    GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
  }
  return resized_late ? kResizedLate : code;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 5 || argc > 8 || (argc == 8 && std::wcscmp(argv[7], L"during") != 0)) {
    return 2;
  }
  const HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
  const int fill = _wtoi(argv[2]);
  if (const wchar_t* buffer_rows = std::wcschr(argv[2], L'/')) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(console, &info);
    SetConsoleScreenBufferSize(console,
                               {info.dwSize.X, static_cast<SHORT>(_wtoi(buffer_rows + 1))});
  }
  for (int line = 0; line < fill; ++line) {
    const std::wstring text = L"line" + std::to_wstring(line) + L"\n";
    DWORD written = 0;
    WriteConsoleW(console, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
  if (fill > 0) {
    DWORD written = 0;
    WriteConsoleW(console, L"prompt$ ", 8, &written, nullptr);
  }

  const DWORD code =
      run(argv[4], argv[3], argc >= 6 ? argv[5] : nullptr, argc >= 7 ? argv[6] : nullptr,
          argc == 8 ? std::wstring(argv[1]) + L".during" : std::wstring());
  save(argv[1], console_text(console, std::to_string(code)));
  return 0;
}
