#include "platform/dos/dos_file_system.h"

#include <cstdint>

namespace mkdrive {
namespace {

struct DosAnswer {
  std::uint16_t ax;
  bool failed;  // the carry flag: AX then holds the error code
};

// One call of interrupt 21h; pointers are offsets in the program's one segment, DS.
DosAnswer dos(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, const void* dx) {
  bool carry;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(carry) : "b"(bx), "c"(cx), "d"(dx) : "memory");
  return {ax, carry};
}

SystemError error_of(DosAnswer answer) {
  return answer.failed ? static_cast<SystemError>(answer.ax) : SystemError{0};
}

struct Message {
  SystemError code;
  const char* text;
};

constexpr Message kMessages[] = {
    {1, "Invalid function"},
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "Access denied"},
    {6, "Invalid handle"},
    {8, "Not enough memory"},
    {15, "Invalid drive"},
    {19, "Disk write-protected"},
    {21, "Drive not ready"},
    {29, "Write fault"},
    {31, "General failure"},
    {32, "Sharing violation"},
    {39, "Insufficient disk space"},
    {82, "Cannot make directory entry"},
};

}  // namespace

CreateAnswer DosFileSystem::create(const char* name) {
  const DosAnswer answer = dos(0x3C00, 0, 0, name);  // attribute 0: a normal file
  return {answer.failed ? FileHandle{0} : answer.ax, error_of(answer)};
}

WriteAnswer DosFileSystem::write(FileHandle handle, const char* bytes, std::uint16_t count) {
  const DosAnswer answer = dos(0x4000, handle, count, bytes);
  return {answer.failed ? std::uint16_t{0} : answer.ax, error_of(answer)};
}

SystemError DosFileSystem::close(FileHandle handle) {
  return error_of(dos(0x3E00, handle, 0, nullptr));
}

SystemError DosFileSystem::remove(const char* name) {
  return error_of(dos(0x4100, 0, 0, name));
}

const char* DosFileSystem::describe(SystemError error) {
  for (const Message& message : kMessages) {
    if (message.code == error) {
      return message.text;
    }
  }
  // "DOS error " and the code in decimal.
  constexpr char kPrefix[] = "DOS error ";
  char* end = unknown_;
  for (const char* c = kPrefix; *c != '\0'; ++c) {
    *end++ = *c;
  }
  char digits[3];
  int count = 0;
  for (unsigned value = error; count == 0 || value > 0; value /= 10) {
    digits[count++] = static_cast<char>('0' + value % 10);
  }
  while (count > 0) {
    *end++ = digits[--count];
  }
  *end = '\0';
  return unknown_;
}

}  // namespace mkdrive
