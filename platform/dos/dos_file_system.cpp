#include "platform/dos/dos_file_system.h"

#include <cstdint>

#include "platform/dos/dos_messages.h"
#include "platform/dos/dos_name.h"
#include "platform/shared/written_times.h"

// The handler of interrupt 24h, DOS's critical error: answers Fail (3) at once, so that DOS
// shows no prompt and reads no key, and keeps the error's cause, as DOS's extended error for it
// (13h for a write-protected disk on to 22h), for the call that failed. It runs on DOS's
// registers: the cause is reached through CS, the program's one segment.
asm(R"(
    .section .text.dos_critical_error, "ax"
    .globl dos_critical_error
dos_critical_error:
    movw %di, %ax
    addb $0x13, %al
    movb %al, %cs:dos_critical_cause
    movb $3, %al
    iretw
    .section .bss.dos_critical_cause, "aw", @nobits
    .globl dos_critical_cause
dos_critical_cause:
    .skip 1
)");

extern "C" {
extern char dos_critical_error[];
extern volatile std::uint8_t dos_critical_cause;
}

namespace mkdrive {
namespace {

struct DosAnswer {
  std::uint16_t ax;
  bool failed;  // the carry flag: AX then holds the error code
};

// One call of interrupt 21h; pointers are offsets in the program's one segment, DS.
DosAnswer raw_dos(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, const void* dx) {
  bool carry;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(carry) : "b"(bx), "c"(cx), "d"(dx) : "memory");
  return {ax, carry};
}

// The cause of a critical error in the call, in place of what the call gave: "Fail on INT 24",
// or a write taken in part that would read as a full disk.
DosAnswer with_cause(DosAnswer answer) {
  if (const std::uint8_t cause = dos_critical_cause; cause != 0) {
    dos_critical_cause = 0;
    return {cause, true};
  }
  return answer;
}

DosAnswer dos(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, const void* dx) {
  return with_cause(raw_dos(ax, bx, cx, dx));
}

SystemError error_of(DosAnswer answer) {
  return answer.failed ? static_cast<SystemError>(answer.ax) : SystemError{0};
}

// IOCTL's device information: bit 7 of DX is set for a device, clear for a file.
bool is_device(std::uint16_t handle) {
  std::uint16_t ax = 0x4400;
  std::uint16_t information;
  asm volatile("int $0x21" : "+a"(ax), "=d"(information) : "b"(handle) : "cc", "memory");
  return (information & 0x80) != 0;
}

}  // namespace

DosFileSystem::DosFileSystem() {
  std::uint16_t ax = 0x2524;  // set the vector of interrupt 24h to DS:DX
  asm volatile("int $0x21" : "+a"(ax) : "d"(dos_critical_error) : "memory");
}

CreateAnswer DosFileSystem::create(const char* name) {
  if (!fits_dos_names(name)) {
    return {0, kNameTooLongForDos};
  }
  const DosAnswer answer = dos(0x3C00, 0, 0, name);  // attribute 0: a normal file
  if (answer.failed) {
    return {0, answer.ax};
  }
  if (is_device(answer.ax)) {
    // DOS keeps its devices' names (NUL, CON, PRN, ...) in every folder, whatever the extension.
    close(answer.ax);
    return {0, kNotAFile};
  }
  return {answer.ax, 0};
}

WriteAnswer DosFileSystem::write(FileHandle handle, const char* bytes, std::uint16_t count,
                                 std::uint16_t times) {
  const WriteAnswer answer = written_times(*this, handle, bytes, count, times);
  // The cause of a critical error is looked at once the writes stop, not in their loop, which
  // a failed or partial write ends: each record then costs the call and little more.
  if (const DosAnswer cause = with_cause({0, false}); cause.failed) {
    return {0, cause.ax};
  }
  return answer;
}

WriteAnswer DosFileSystem::write_once(FileHandle handle, const char* bytes, std::uint16_t count) {
  const DosAnswer answer = raw_dos(0x4000, handle, count, bytes);
  return {answer.failed ? std::uint16_t{0} : answer.ax, error_of(answer)};
}

SystemError DosFileSystem::close(FileHandle handle) {
  const SystemError error = error_of(dos(0x3E00, handle, 0, nullptr));
  if (error != 0) {
    // DOS could not write what the file left in its buffers (its disk gone): they are written
    // out now (a disk reset), while this handler fails what cannot be, so that DOS does not try
    // again as the program ends, with the prompt of the shell's own handler.
    std::uint16_t ax = 0x0D00;
    asm volatile("int $0x21" : "+a"(ax) : : "cc", "memory");
    dos_critical_cause = 0;
  }
  return error;
}

SystemError DosFileSystem::remove(const char* name) {
  return error_of(dos(0x4100, 0, 0, name));
}

const char* DosFileSystem::describe(SystemError error) {
  return describe_dos_error(error, unknown_);
}

}  // namespace mkdrive
