#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "platform/shared/byte_output.h"

namespace mkdrive {

// Bytes gathered so that a line goes out in one write, not one per cell. Every put is a glyph,
// an escape sequence or a line's text, which the emptied buffer holds whole. What derives from
// this sends the bytes, and flushes before it goes.
class GatheredOutput : public ByteOutput {
 public:
  void put(std::string_view bytes) final {
    if (bytes.size() > buffer_.size() - used_) {
      flush();
    }
    std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
  }

  void flush() final {
    if (used_ == 0) {
      return;
    }
    send({buffer_.data(), used_});
    used_ = 0;
  }

 protected:
  ~GatheredOutput() = default;
  // Sends on what was gathered; what the receiver takes not is lost, and the run goes on.
  virtual void send(std::string_view bytes) = 0;

 private:
  std::array<char, 1024> buffer_{};
  std::size_t used_ = 0;
};

}  // namespace mkdrive
