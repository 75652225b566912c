#include "app/fill_rate.h"

namespace mkdrive {
namespace {

// a * b / c, rounded down, where the product needs 64 bits: the logic builds for DOS too, whose
// program has no 64-bit division, so the product is divided a bit at a time. A quotient too
// large for 32 bits is taken for the largest. Called from two places, kept out of line: the DOS
// program has no room for two copies.
[[gnu::noinline]] std::uint32_t scaled(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  std::uint64_t rest = std::uint64_t{a} * b;
  if ((rest >> 32) >= c) {
    return ~std::uint32_t{0};
  }
  std::uint32_t quotient = 0;
  for (int bit = 31; bit >= 0; --bit) {
    const std::uint64_t part = std::uint64_t{c} << bit;
    if (rest >= part) {
      rest -= part;
      quotient |= std::uint32_t{1} << bit;
    }
  }
  return quotient;
}

}  // namespace

FillEstimate FillRate::estimate() const {
  return estimate_;
}

void FillRate::start_from(std::uint32_t blocks, std::uint32_t now) {
  samples_[0] = {blocks, now};
  taken_ = 1;
  estimate_ = {};
}

bool FillRate::measure(std::uint32_t blocks) {
  const std::uint32_t now = clock_->milliseconds();
  const bool was_known = estimate_.known;
  // The first reading, and one after a clock that went back or jumped ahead: since the newest
  // reading, modulo 2^32, so that a count that wraps goes on, a clock that went back gives more
  // than any gap. A clock that stands still between its ticks only waits for the next.
  if (taken_ == 0 || now - samples_[(taken_ - 1) % kSamples].time > kLongestGap) {
    start_from(blocks, now);
    return was_known;
  }
  const std::uint32_t since = now - samples_[(taken_ - 1) % kSamples].time;
  if (since < kSecond) {
    return false;
  }
  samples_[taken_ % kSamples] = {blocks, now};
  ++taken_;
  const Sample oldest = samples_[taken_ < kSamples ? 0 : taken_ % kSamples];
  // At most seven gaps of an hour, which times 64 fit in 32 bits, and the drive's blocks, which
  // times 125 do too. Each reading has more blocks than the one before, so `done` is never 0.
  const std::uint32_t time = now - oldest.time;
  const std::uint32_t done = blocks - oldest.blocks;
  // Only the second reading since the start can be less than two seconds after the first: the
  // estimate is not known yet.
  if (time < 2 * kSecond) {
    return false;
  }
  // MiB/s = KiB / 1,024 / (ms / 1,000); in tenths, KiB * 625 / (ms * 64), rounded: twice that,
  // halved.
  estimate_.tenths_of_mib_per_second = (scaled(done, 2 * 625, time * 64) + 1) / 2;
  // The blocks left at the window's pace: ms / KiB / 1,000 = (ms / 8) / (KiB * 125).
  estimate_.seconds_left = scaled(blocks_ - blocks, time / 8, done * 125);
  estimate_.known = true;
  return true;
}

}  // namespace mkdrive
