#pragma once
// Names the instances of a parameterised test after their case's `name` field, so that the
// test list and failures say which case ran.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace kwq::test {

struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    std::string name = info.param.name;
    for (char& c : name) {
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
  }
};

}  // namespace kwq::test
