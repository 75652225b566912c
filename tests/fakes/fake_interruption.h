#pragma once

#include <climits>

#include "interfaces/interruption.h"

namespace mkdrive::testing {

// Says the run was interrupted from its asks_before_set'th question on; by default, never.
class FakeInterruption final : public Interruption {
 public:
  explicit FakeInterruption(int asks_before_set = INT_MAX) : asks_left_(asks_before_set) {}
  bool requested() override { return asks_left_ > 0 ? (--asks_left_, false) : true; }
  const char* describe() override { return kInterrupt; }

 private:
  int asks_left_;
};

}  // namespace mkdrive::testing
