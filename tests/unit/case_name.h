#pragma once

#include <cctype>
#include <string>

#include <gtest/gtest.h>

namespace mkdrive::testing {

// A parameterised test's name from its case's own name: letters and digits, the rest as '_'.
inline std::string name_of(std::string name) {
  for (char& c : name) {
    c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  }
  return name;
}

// Names each case of a table by its `name` field.
struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return name_of(info.param.name);
  }
};

}  // namespace mkdrive::testing
