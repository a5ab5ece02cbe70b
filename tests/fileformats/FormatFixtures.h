#pragma once
// A scratch folder per test, file helpers, and a list holding every kind of cell the
// formats must carry.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "FakeDesktop.h"
#include "FakeWindow.h"
#include "ListRows.h"

namespace kwq::test {

namespace fs = std::filesystem;

inline std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kwq-files-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

// Rows as a search leaves them, and the awkward texts a list can hold (UTF-8 here).
inline void FillSampleList(KeywordTable& list) {
  AddRow(list, {"1", "连衣裙", "120", "300", "13.21%", "33.33333333333%", "4000", "0.85", "2.5%",
                "33.3", "24.29"});
  AddRow(list,
         {"2", "=1+1", "-5", "0", "0%", "100%", "12345678901234", "1e+20", "0.01%", "inf", "nan"});
  AddRow(list, {"3", "T恤,\"加厚\"", "7", "", "", "", "", "", "", "-inf", ""});
  AddRow(list, {"4", "-减肥", "0", "", "13.21", "", "", "", "", "", ""});  // a seed-only row
  AddRow(list, {"5", "@家 +号 '=引", "1", "2", "1.5%", "", "3", "0.1", "", "", ""});
  AddRow(list, {"6", "'=双引", "1", "", "", "", "", "", "", "", ""});
  AddRow(list, {"7", "行\r\n换\t表", "2", "", "", "", "", "", "", "", ""});
}

}  // namespace kwq::test
