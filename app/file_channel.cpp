#include "app/file_channel.h"

namespace mkdrive {

void FileChannel::create_file(const TextField& name) {
  const CreateAnswer answer = system_.create(name.terminated());
  status_ = answer.error;
  if (status_ == kStatusOk) {
    handle_ = answer.handle;
    mode_ = kWritable;
  }
}

void FileChannel::write_text(const TextField& text) {
  if ((mode_ & kWritable) == 0) {
    status_ = kStatusNotWritable;
    return;
  }
  const auto count = static_cast<std::uint16_t>(text.length() + 1);
  const WriteAnswer answer = system_.write(handle_, text.terminated(), count);
  status_ = answer.error;
  if (status_ == kStatusOk && answer.count_written < count) {
    status_ = kStatusShortWrite;
  }
}

void FileChannel::close_file() {
  if (mode_ == kClosed) {
    status_ = kStatusNoFileOpen;
    return;
  }
  status_ = system_.close(handle_);
  if (status_ == kStatusOk) {
    mode_ = kClosed;
  }
}

void FileChannel::delete_file(const TextField& name) {
  status_ = system_.remove(name.terminated());
}

}  // namespace mkdrive
