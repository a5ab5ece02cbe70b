#include "text/Utf16Bytes.h"

#include <gtest/gtest.h>

#include <string>

#include "text/Text.h"

namespace kwq {
namespace {

using namespace std::string_literals;

struct Utf16Case {
  std::string gbk;
  bool dropTerminator;
  std::string utf16;
};

class GbkToUtf16Test : public testing::TestWithParam<Utf16Case> {};

TEST_P(GbkToUtf16Test, GivesLittleEndianUnits) {
  const Utf16Case& c = GetParam();
  EXPECT_EQ(GbkToUtf16(c.gbk, c.dropTerminator), c.utf16) << testing::PrintToString(c.gbk);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GbkToUtf16Test,
    testing::Values(Utf16Case{"ab", false, "a\0b\0\0\0"s}, Utf16Case{"ab", true, "a\0b\0"s},
                    Utf16Case{"", false, ""}, Utf16Case{"", true, ""},
                    Utf16Case{"\xD6\xD0", false, "\x2D\x4E\0\0"s},  // 中
                    Utf16Case{"\x80", true, "\xAC\x20"s},           // the euro sign
                    Utf16Case{"a\0b"s, false, "a\0\0\0"s},          // ends at a zero byte
                    Utf16Case{"\x81 ", true, "\xFD\xFF \0"s}));     // invalid: U+FFFD

struct GbkCase {
  std::string utf16;
  std::string gbk;
};

class Utf16ToGbkTest : public testing::TestWithParam<GbkCase> {};

TEST_P(Utf16ToGbkTest, GivesGbkUpToTheFirstZeroUnit) {
  const GbkCase& c = GetParam();
  EXPECT_EQ(Utf16ToGbk(c.utf16), c.gbk) << testing::PrintToString(c.utf16);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf16ToGbkTest,
    testing::Values(GbkCase{"a\0b\0\0\0"s, "ab"}, GbkCase{"a\0\0\0b\0"s, "a"},
                    GbkCase{"a\0b"s, "a"},  // an odd last byte is ignored
                    GbkCase{"", ""}, GbkCase{"\x2D\x4E\xAC\x20"s, "\xD6\xD0\x80"},
                    GbkCase{"e\0\x01\x03"s, "\xA8\xA6"},  // e + U+0301 -> é
                    // Compatibility ideographs stay themselves (U+FA0D, U+F92C): joining
                    // pairs is no normalisation.
                    GbkCase{"\x0D\xFA"s, "\xFE\x41"}, GbkCase{"\x2C\xF9"s, "\xFD\x9C"},
                    // u + U+0308 + U+0301 -> ü + U+0301 -> ǘ: marks join one after another.
                    GbkCase{"u\0\x08\x03\x01\x03"s, "\xA8\xB6"},
                    GbkCase{"\x3D\xD8\x00\xDE"s, "?"}));  // U+1F600 has no GBK form

}  // namespace
}  // namespace kwq
