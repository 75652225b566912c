#pragma once

#include <array>
#include <cstdint>

#include "app/fill_shape.h"
#include "interfaces/clock.h"

namespace mkdrive {

// What the speed of the fill over its last seconds says of it.
struct FillEstimate {
  // Not known in the first two seconds, nor in the first two after the clock went back or
  // jumped ahead.
  bool known = false;
  std::uint32_t tenths_of_mib_per_second = 0;
  std::uint32_t seconds_left = 0;
};

// Estimates the fill's speed from readings of the clock as the blocks are written: over the
// last seconds rather than the whole run, so that it follows a disk that changes its speed.
class FillRate {
 public:
  FillRate(std::int16_t size_number, Clock& clock)
      : blocks_(blocks_of(size_number)), clock_(&clock) {}

  // Reads the clock once `blocks` blocks are written: the first time with none, then each time
  // with more. A new estimate is made at most once a second; answers whether the estimate was
  // made anew or taken back.
  bool measure(std::uint32_t blocks);
  FillEstimate estimate() const;
  // The drive's blocks, all that the fill writes.
  std::uint32_t drive_blocks() const { return blocks_; }

 private:
  struct Sample {
    std::uint32_t blocks = 0;
    std::uint32_t time = 0;
  };
  static constexpr std::uint32_t kSecond = 1000;
  // Readings a second or more apart; the newest overwrites the oldest.
  static constexpr unsigned kSamples = 8;
  // A longer time between two readings is taken for a jump of the clock (a machine that slept),
  // not a slow write.
  static constexpr std::uint32_t kLongestGap = 3600 * kSecond;

  // Forgets the readings and the estimate, and counts from this one.
  void start_from(std::uint32_t blocks, std::uint32_t now);

  // The drive's.
  const std::uint32_t blocks_;
  Clock* const clock_;
  std::array<Sample, kSamples> samples_{};
  // Readings kept since the last start; none before the first.
  unsigned taken_ = 0;
  FillEstimate estimate_;
};

}  // namespace mkdrive
