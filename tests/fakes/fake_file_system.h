#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "interfaces/file_system.h"
#include "platform/shared/written_times.h"

namespace mkdrive::testing {

// An in-memory file system that can refuse the create, refuse or shorten any chosen write (once,
// or from that write on), and refuse the close or the delete. Write numbers count from 1 over
// the whole run.
class FakeFileSystem final : public FileSystem {
 public:
  CreateAnswer create(const char* name) override {
    ++creates;
    if (create_error != 0) {
      return {0, create_error};
    }
    open_name_ = name;
    files[open_name_].clear();
    return {kHandle, 0};
  }

  WriteAnswer write(FileHandle handle, const char* bytes, std::uint16_t count,
                    std::uint16_t times) override {
    return written_times(*this, handle, bytes, count, times);
  }

  WriteAnswer write_once(FileHandle handle, const char* bytes, std::uint16_t count) {
    ++writes;
    if (handle != kHandle || open_name_.empty()) {
      ++bad_calls;
      return {0, 6};
    }
    const bool failing = writes == failing_write ||
                         (every_write_after && failing_write != 0 && writes > failing_write);
    if (failing && write_error != 0) {
      return {short_count, write_error};
    }
    const std::uint16_t taken = failing ? short_count : count;
    files[open_name_].append(bytes, taken);
    return {taken, 0};
  }

  SystemError close(FileHandle handle) override {
    ++closes;
    if (handle != kHandle || open_name_.empty()) {
      ++bad_calls;
      return 6;
    }
    if (close_error != 0) {
      return close_error;
    }
    open_name_.clear();
    return 0;
  }

  SystemError remove(const char* name) override {
    ++removes;
    if (remove_error != 0) {
      return remove_error;
    }
    if (!open_name_.empty() || files.erase(name) == 0) {
      return 2;
    }
    return 0;
  }

  const char* describe(SystemError error) override {
    description_ = "system error " + std::to_string(error);
    return description_.c_str();
  }

  bool exists(const std::string& name) const { return files.count(name) != 0; }

  // What to refuse: a nonzero error fails that call; a write at failing_write with no error
  // takes only short_count bytes, and one with an error takes nothing but answers short_count
  // as its count, as a refused write on Windows can.
  SystemError create_error = 0;
  long failing_write = 0;
  SystemError write_error = 0;
  std::uint16_t short_count = 0;
  // The writes after failing_write fail in the same way too: a disk that stays full.
  bool every_write_after = false;
  SystemError close_error = 0;
  SystemError remove_error = 0;

  std::map<std::string, std::string> files;
  int creates = 0;
  long writes = 0;
  int closes = 0;
  int removes = 0;
  int bad_calls = 0;

 private:
  static constexpr FileHandle kHandle = 5;
  std::string open_name_;
  std::string description_;
};

}  // namespace mkdrive::testing
