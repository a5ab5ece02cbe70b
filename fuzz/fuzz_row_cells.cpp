// The packed row the search appends (RelatedWordCells, with its quick paths) against the plain
// recipe (RelatedWordRow) on answers whose field values look like numbers, which random bytes
// rarely spell.
//
// The input is read as a list of words, each as eight field values. A value starts with a
// byte that says how it is made: bit 7 set, as a decimal of given sign and digit counts (its
// digits drawn from the next bytes, tilted towards 0, 4, 5 and 9 so that halves, carries and
// long runs come up) with a tail after it; else as that many pieces drawn from a list of
// number characters, full-width forms and digit runs.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "query/ResponseParser.h"
#include "reference/AnswerReference.h"
#include "text/Codepage.h"

using namespace kwq;

namespace {

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ == size_; }
  std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

constexpr std::array<std::string_view, 32> kPieces = {
    "0",          "1",          "2",          "4",
    "5",          "9",          ".",          "-",
    "+",          "e",          "E",          " ",
    "}",          "%",          "\t",         "x",
    "\xA3\xB0",    // full-width 0
    "\xA3\xB5",    // full-width 5
    "\xA3\xAE",    // full-width point
    "\xA3\xAD",    // full-width minus
    "\xA3\xAB",    // full-width plus
    "\xA3\xA5",    // full-width percent
    "\xA1\xA1",    // full-width space
    "\xD5\xE6",    // a Chinese character
    "0000000000",  // long runs
    "9999999999", "4999999999", "5000000000", "1234567890123456",
    "e308",       "e-320",      "nan"};

constexpr std::array<std::string_view, 8> kTails = {"", "", "}", " ", "%", "e2", ".", "\xA3\xB0"};

char Digit(std::uint8_t byte) {
  static constexpr char kDigits[16] = {'0', '0', '0', '1', '2', '3', '4', '4',
                                       '5', '5', '5', '6', '7', '8', '9', '9'};
  return kDigits[byte % 16];
}

std::string Value(Input& in) {
  const std::uint8_t how = in.Next();
  std::string value;
  if (how & 0x80) {
    if (how & 0x40) value += '-';
    const int whole = in.Next() % 22;
    const int fraction = in.Next() % 22;  // 0: no point
    for (int i = 0; i < whole; ++i) value += Digit(in.Next());
    if (fraction > 0 || (how & 0x20)) value += '.';
    for (int i = 0; i < fraction; ++i) value += Digit(in.Next());
    value += kTails[how % kTails.size()];
  } else {
    for (int i = 0; i < how % 24; ++i) value += kPieces[in.Next() % kPieces.size()];
  }
  // A comma would end the field early: the pattern's terminator.
  std::replace(value.begin(), value.end(), ',', ' ');
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  Text text = "{\"data\":[";
  int words = 0;
  while (!in.Empty() && words < 64) {
    if (words > 0) text += ',';
    text += "{";
    for (const FieldRule& rule : kFieldRules) {
      if (rule.column != kColKeyword) text += ',';
      text += '"';
      text += rule.keyText;
      text += rule.column == kColKeyword ? "w" + std::to_string(words) + "\"" : Value(in);
    }
    text += "}";
    ++words;
  }
  text += "]}";

  const ParsedAnswer answer(text);
  for (int k = 0; k <= answer.WordCount() + 1; ++k) {
    const std::string number = std::to_string(k);
    const KeywordRow expected = reference::RelatedWordRow(answer, k, number);
    const KeywordRow packed = RelatedWordCells(answer, k, number).Unpack();
    for (int column = 0; column < kColumnCount; ++column) {
      if (packed[column] != expected[column]) {
        std::fprintf(stderr, "column %d word %d\n packed: [%s]\n recipe: [%s]\n", column, k,
                     GbkToUtf8(packed[column]).c_str(), GbkToUtf8(expected[column]).c_str());
        std::abort();
      }
    }
  }
  return 0;
}
