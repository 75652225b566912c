#include "app/fill_rate.h"

#include "app/drive_file_writer.h"

namespace mkdrive {

void FillRate::start_from(int passes, std::uint32_t now) {
  samples_[0] = {passes, now};
  taken_ = 1;
  estimate_ = {};
}

FillRate::FillRate(std::int16_t size_number, Clock& clock)
    : size_number_(size_number), clock_(&clock) {}

FillEstimate FillRate::estimate() const {
  return estimate_;
}

bool FillRate::take(int passes) {
  const std::uint32_t now = clock_->milliseconds();
  if (passes == 0) {
    start_from(passes, now);
    return false;
  }
  const bool was_known = estimate_.known;
  const Sample newest = samples_[(taken_ - 1) % kSamples];
  // Modulo 2^32, so that a count that wraps goes on; a clock that went back gives more than
  // any gap.
  const std::uint32_t since = now - newest.time;
  // A clock that went back or jumped ahead; or one that stands still while the fill does more
  // passes than it did in the seconds behind the estimate.
  if (since > kLongestGap ||
      (was_known && since < kSecond && passes - newest.passes > window_passes_)) {
    start_from(passes, now);
    return was_known;
  }
  if (since < kSecond) {
    return false;
  }
  samples_[taken_ % kSamples] = {passes, now};
  ++taken_;
  const Sample oldest = samples_[taken_ < kSamples ? 0 : taken_ % kSamples];
  const std::uint32_t time = now - oldest.time;
  const auto done = static_cast<std::uint32_t>(passes - oldest.passes);
  if (time < 2 * kSecond || done == 0) {
    estimate_ = {};
    return was_known;
  }
  window_passes_ = static_cast<int>(done);
  // In 32 bits, since the logic builds for DOS too, whose program has no 64-bit division: at
  // most 1,024 passes of 32,767 blocks of a KiB, times 125; at most eight gaps of an hour,
  // times 64.
  const std::uint32_t kib = done * static_cast<std::uint32_t>(size_number_);
  // MiB/s = KiB / 1,024 / (ms / 1,000) = KiB * 125 / (ms * 128); in tenths, ms * 12.8,
  // rounded.
  const std::uint32_t tenth = time * 64 / 5;
  estimate_.tenths_of_mib_per_second = (kib * 125 + tenth / 2) / tenth;
  // The passes left at the window's pace: ms / passes / 1,000 = (ms / 8) / (passes * 125).
  const auto left = static_cast<std::uint32_t>(DriveFileWriter::kOuterPasses - passes);
  estimate_.seconds_left = left * (time / 8) / (done * 125);
  estimate_.known = true;
  return true;
}

}  // namespace mkdrive
