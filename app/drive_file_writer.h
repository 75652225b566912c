#pragma once

#include <cstdint>

#include "app/file_channel.h"
#include "app/fill_shape.h"
#include "app/text_field.h"

namespace mkdrive {

enum class MakeOutcome : std::uint8_t {
  kDone,
  // A file operation failed: the answer's error says which way.
  kFailed,
  // The observer asked the fill to stop.
  kStopped,
};

struct MakeAnswer {
  MakeOutcome outcome = MakeOutcome::kDone;
  // The system's whole code for the operation that ended a failed fill; 0 where the channel
  // failed it with a status of its own (a write taken in part), and 0 otherwise.
  SystemError error = 0;
};

// Told how far the fill has come: once when the file is created, then after every
// kBlocksBetweenLooks blocks written.
class FillObserver {
 public:
  // Answers whether the fill is to go on now that `blocks` blocks are written; a stopped fill is
  // failed, its file deleted. After the last block the file is whole and the answer changes
  // nothing: the file is closed and kept.
  virtual bool go_on_after(std::uint32_t blocks) = 0;

 protected:
  ~FillObserver() = default;
};

// Makes the hard-drive file: size number megabytes of 64-byte filler records.
class DriveFileWriter {
 public:
  explicit DriveFileWriter(FileSystem& system) : channel_(system) {}

  // On failure or a stop the file is closed where it could be and then deleted.
  MakeAnswer make(const TextField& file_name, std::int16_t size_number, FillObserver& observer);

 private:
  // Closes the file where it is open and deletes it once closed.
  void discard(const TextField& file_name);
  // The answer for the operation that the channel has just failed.
  MakeAnswer failed() const { return {MakeOutcome::kFailed, channel_.system_error()}; }

  FileChannel channel_;
  // 63 digits; with its terminator, one 64-byte record.
  static constexpr TextField kFiller{
      "123456789012345678901234567890123456789012345678901234567890123"};
};

}  // namespace mkdrive
