#pragma once

#include <string_view>

namespace mkdrive {

// Somewhere bytes go: a terminal, a console or a file.
class ByteOutput {
 public:
  virtual void put(std::string_view bytes) = 0;
  // Sends on at once what was gathered, where bytes are gathered.
  virtual void flush() {}

 protected:
  ~ByteOutput() = default;
};

}  // namespace mkdrive
