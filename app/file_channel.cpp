/*
 * Passes file operations to the system and keeps each result as the status, which callers must
 * test before the next operation overwrites it; the mode changes only when a create or close
 * succeeds.
 */
#include "app/file_channel.h"

namespace mkdrive {

void FileChannel::create_file(const TextField& name) {
  const CreateAnswer answer = system_.create(name.terminated());
  take(answer.error);
  if (status_ == kStatusOk) {
    handle_ = answer.handle;
    mode_ = kWritable;
  }
}

void FileChannel::write_text(const TextField& text, std::uint16_t times) {
  if ((mode_ & kWritable) == 0) {
    set_own(kStatusNotWritable);
    return;
  }
  const auto count = static_cast<std::uint16_t>(text.length() + 1);
  const WriteAnswer answer = system_.write(handle_, text.terminated(), count, times);
  take(answer.error);
  // The count includes the terminator: a 63-character text is 64 bytes, so 40 written is a short
  // write.
  if (status_ == kStatusOk && answer.count_written < count) {
    set_own(kStatusShortWrite);
  }
}

void FileChannel::close_file() {
  if (mode_ == kClosed) {
    set_own(kStatusNoFileOpen);
    return;
  }
  take(system_.close(handle_));
  if (status_ == kStatusOk) {
    mode_ = kClosed;
  }
}

void FileChannel::delete_file(const TextField& name) {
  take(system_.remove(name.terminated()));
}

}  // namespace mkdrive
