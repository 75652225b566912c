// The fill's rate where the program has no room for it: MKDRIVE.COM, which must stay within
// 3,072 bytes. Linked in place of fill_rate.cpp, so that the program carries nothing of the
// rate, the time left or the clock, and its progress line keeps to the percentage.

#include "app/fill_rate.h"

namespace mkdrive {

bool FillRate::take(int, std::uint32_t) {
  return false;
}

FillEstimate FillRate::estimate() const {
  return {};
}

}  // namespace mkdrive
