#pragma once

#include <windows.h>

#include <string_view>

#include "platform/shared/gathered_output.h"

namespace mkdrive {

// Bytes gathered for a Windows handle: the plain lines of a run without a console.
class HandleOutput final : public GatheredOutput {
 public:
  explicit HandleOutput(HANDLE handle) : handle_(handle) {}
  ~HandleOutput() { flush(); }
  HandleOutput(const HandleOutput&) = delete;
  HandleOutput& operator=(const HandleOutput&) = delete;

 private:
  void send(std::string_view bytes) override {
    DWORD written = 0;
    WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  }

  HANDLE handle_;
};

}  // namespace mkdrive
