#include "platform/dos/dos_file_system.h"

#include <cstdint>

#include "platform/dos/dos_messages.h"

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

}  // namespace

CreateAnswer DosFileSystem::create(const char* name) {
  const DosAnswer answer = dos(0x3C00, 0, 0, name);  // attribute 0: a normal file
  return {answer.failed ? FileHandle{0} : answer.ax, error_of(answer)};
}

WriteAnswer DosFileSystem::write(FileHandle handle, const char* bytes, std::uint16_t count,
                                 std::uint16_t times) {
  return written_times(*this, handle, bytes, count, times);
}

WriteAnswer DosFileSystem::write_once(FileHandle handle, const char* bytes, std::uint16_t count) {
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
  return describe_dos_error(error, unknown_);
}

}  // namespace mkdrive
