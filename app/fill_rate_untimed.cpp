// The fill's rate where the program has no room for it: MKDRIVE.COM, which must stay within
// 3,072 bytes. Linked in place of fill_rate.cpp, so that the program carries nothing of the
// rate or the time left and reads no clock: its progress line keeps to the percentage.

#include "app/fill_rate.h"

namespace mkdrive {

bool FillRate::take(std::uint32_t) {
  return false;
}

FillEstimate FillRate::estimate() const {
  return {};
}

}  // namespace mkdrive
