#pragma once

#include <array>
#include <cstdint>

#include "interfaces/clock.h"

namespace mkdrive {

// What the speed of the fill over its last seconds says of it.
struct FillEstimate {
  // Not known in the first two seconds, while the clock makes no sense, or while nothing moves.
  bool known;
  std::uint32_t tenths_of_mib_per_second;
  std::uint32_t seconds_left;
};

// Estimates the fill's speed from readings of the clock between its outer passes: over the
// last seconds rather than the whole run, so that it follows a disk that changes its speed.
class FillRate {
 public:
  FillRate(std::int16_t size_number, Clock& clock);

  // Reads the clock once `passes` outer passes are done, the first time with none done. A new
  // estimate is made at most once a second; answers whether the estimate was made anew or
  // taken back.
  bool take(int passes);
  FillEstimate estimate() const;

 private:
  struct Sample {
    int passes;
    std::uint32_t time;
  };
  static constexpr std::uint32_t kSecond = 1000;
  // Readings a second or more apart; the newest overwrites the oldest.
  static constexpr unsigned kSamples = 8;
  // A longer time between two readings is taken for a jump of the clock, not a slow pass.
  static constexpr std::uint32_t kLongestGap = 3600 * kSecond;

  // Forgets the readings and the estimate, and counts from this one.
  void start_from(int passes, std::uint32_t now);

  // Everything but the size and the clock is set by the first reading.
  std::int16_t size_number_;
  Clock* clock_;
  std::array<Sample, kSamples> samples_;
  // Readings kept since the last start.
  unsigned taken_;
  // The passes of the window behind the estimate.
  int window_passes_;
  FillEstimate estimate_;
};

}  // namespace mkdrive
