#pragma once

#include <windows.h>

#include <string_view>

#include "platform/shared/byte_output.h"

namespace mkdrive {

// Bytes to a Windows handle, unbuffered: only the plain lines of a run without a console use it.
class HandleOutput final : public ByteOutput {
 public:
  explicit HandleOutput(HANDLE handle) : handle_(handle) {}

  void put(std::string_view bytes) override {
    DWORD written = 0;
    WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  }

 private:
  HANDLE handle_;
};

}  // namespace mkdrive
