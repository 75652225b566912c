#include "app/drive_file_writer.h"

namespace mkdrive {

MakeAnswer DriveFileWriter::make(const TextField& file_name, std::int16_t size_number,
                                 FillObserver& observer) {
  channel_.create_file(file_name);
  if (channel_.status() != kStatusOk) {
    return failed();
  }
  // One system write per record and a status test after each, which the channel makes: a single
  // lost record would shift every record after it. The observer hears of the blocks written
  // every 64 KiB, the last included, but may stop the fill only while some of it is still to be
  // written.
  const std::uint32_t last = blocks_of(size_number);
  for (std::uint32_t blocks = 0;; blocks += kBlocksBetweenLooks) {
    const bool go_on_asked = observer.go_on_after(blocks);
    if (blocks == last) {
      break;
    }
    if (!go_on_asked) {
      discard(file_name);
      return {MakeOutcome::kStopped};
    }
    channel_.write_text(kFiller, kBlocksBetweenLooks * kRecordsPerBlock);
    if (channel_.status() != kStatusOk) {
      const MakeAnswer answer = failed();
      discard(file_name);
      return answer;
    }
  }
  channel_.close_file();
  if (channel_.status() != kStatusOk) {
    // The file is complete but the system refused to close it; it stays as the system has it.
    return failed();
  }
  return {};
}

void DriveFileWriter::discard(const TextField& file_name) {
  channel_.close_file();
  // Only a closed file can be deleted; after a refused close it stays in place.
  if (channel_.status() == kStatusOk) {
    channel_.delete_file(file_name);
  }
}

}  // namespace mkdrive
