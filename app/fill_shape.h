#pragma once

#include <cstdint>

namespace mkdrive {

// The drive file's shape, as the writer makes it and the progress line counts it: 1,024 outer
// passes over the size number's blocks, each block 16 records of 64 bytes, a KiB, so that a size
// number of N makes N MiB.
inline constexpr int kOuterPasses = 1024;
inline constexpr int kRecordsPerBlock = 16;
// What the fill watches is looked at after every 64 blocks written, so that even the largest
// drive's slowest disk is never long unwatched; every drive is a whole number of them.
inline constexpr std::uint32_t kBlocksBetweenLooks = 64;

// At most 1,024 x 32,767, which leaves room in 32 bits for a percentage of it.
constexpr std::uint32_t blocks_of(std::int16_t size_number) {
  return static_cast<std::uint32_t>(size_number) * kOuterPasses;
}

}  // namespace mkdrive
