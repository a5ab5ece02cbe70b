/*
 * Turns one related-word answer into table cells. The answer is converted to GBK, its words are
 * counted and its fields scanned once when a ParsedAnswer is built; rows are then made from the
 * kept matches. One path gives a KeywordRow with a text per cell, the other writes the numeric
 * cells back to back into a single buffer for PackedCells. Both use the same two metric formulas,
 * so a change to a formula reaches both.
 */
#include "query/ResponseParser.h"

#include <array>
#include <cstdint>
#include <utility>

#include "query/FieldScanner.h"
#include "text/Codepage.h"
#include "text/NumberForms.h"
#include "text/Numbers.h"
#include "text/TextFinder.h"

namespace kwq {
namespace {

// ReplaceAll(text, needle, "") with a prepared needle: occurrences found left to right,
// on character boundaries, not overlapping.
Text RemoveAll(std::string_view text, const TextFinder& needle) {
  Text result;
  std::size_t done = 0;
  for (std::size_t pos = needle.Find(text, 0); pos != kNotFound; pos = needle.Find(text, done)) {
    result.append(text.substr(done, pos - done));
    done = pos + needle.size();
  }
  result.append(text.substr(done));
  return result;
}

// 50 popularity over 2000 goods gives 50 / 2000 * 1000 = 25.
double Competition(double popularity, double goodsCount) {
  return RoundNumber(popularity / goodsCount * 1000);
}

// The rate stays in percent: a click price of 1.5 at 3 percent gives 150 / 3 = 50.
double TransactionCost(double clickPrice, double conversionPercent) {
  return RoundNumber(clickPrice * 100 / conversionPercent);
}

}  // namespace

Text StripMatch(const FieldRule& rule, std::string_view match) {
  // Thousands of matches per answer: the finders are prepared once per rule.
  struct Finders {
    TextFinder key;
    TextFinder terminator;
  };
  static const std::array<Finders, kFieldRuleCount> finders = [] {
    auto make = [](const FieldRule& r) {
      return Finders{TextFinder(r.keyText, false), TextFinder(r.terminator, false)};
    };
    return std::array<Finders, kFieldRuleCount>{
        make(kFieldRules[0]), make(kFieldRules[1]), make(kFieldRules[2]), make(kFieldRules[3]),
        make(kFieldRules[4]), make(kFieldRules[5]), make(kFieldRules[6]), make(kFieldRules[7])};
  }();
  // Relies on kFieldRules being in column order from kColKeyword, as the finders are.
  const Finders& f = finders[rule.column - kColKeyword];
  // The key must go first: the keyword rule's key text itself contains its terminator, the quote,
  // so removing quotes first would leave a key that is no longer found.
  return RemoveAll(RemoveAll(match, f.key), f.terminator);
}

Text ConvertField(const FieldRule& rule, std::string_view value) {
  return rule.form ? NumberFormText(*rule.form, value) : Text(value);
}

Text ComputeCompetition(std::string_view popularity, std::string_view goodsCount) {
  return NumberToText(Competition(TextToNumber(popularity), TextToNumber(goodsCount)));
}

Text ComputeTransactionCost(std::string_view clickPrice, std::string_view conversionPercent) {
  return NumberToText(TransactionCost(TextToNumber(clickPrice), TextToNumber(conversionPercent)));
}

ParsedAnswer::ParsedAnswer(Text responseText) : responseText_(std::move(responseText)) {
  wordCount_ = CountWordKeys(responseText_);
  noBuy_ = HasNoBuyMarker(responseText_);
  // Leaves the values empty, so MatchValue gives an empty text for every word, even when the word
  // count is not zero.
  if (noBuy_ || wordCount_ == 0) return;
  values_ = ScanFieldValues(responseText_, wordCount_);
}

// Values kept as places in the answer must refer to this same GBK text, not to the UTF-8 body.
ParsedAnswer::ParsedAnswer(Text responseText, int wordCount, bool noBuy, FieldValues values)
    : responseText_(std::move(responseText)),
      wordCount_(wordCount),
      noBuy_(noBuy),
      values_(std::move(values)) {}

ParsedAnswer ParsedAnswer::FromBody(std::string_view utf8Body) {
  return ParsedAnswer(Utf8ToGbk(utf8Body));
}

KeywordRow ParsedAnswer::ParseRelatedWord(int k) const {
  KeywordRow row;
  for (const FieldRule& rule : kFieldRules) {
    row[rule.column] = ConvertField(rule, MatchValue(rule.column, k));
  }
  // Computed after the loop because it reads two converted cells, not the raw field texts.
  row[kColCost] = ComputeTransactionCost(row[kColClickPrice], row[kColConversion]);
  return row;
}

PackedCells RelatedWordCells(const ParsedAnswer& answer, int k, std::string_view numberText) {
  // Columns 2 to 10 are written back to back here, each with room for a number and a "%".
  std::array<char, (kColumnCount - kColPopularity) * kMaxFormChars> numbers;
  std::array<std::uint32_t, kColumnCount> ends;
  const std::string_view keyword = answer.MatchValue(kColKeyword, k);
  // Each entry is the running end of its column over the whole row: a 2-byte number and a 6-byte
  // keyword give 2 and 8, and a 3-byte popularity then gives 11.
  ends[kColNumber] = static_cast<std::uint32_t>(numberText.size());
  ends[kColKeyword] = ends[kColNumber] + static_cast<std::uint32_t>(keyword.size());

  // Left unset: the loop below sets every column it reads.
  std::array<double, kColumnCount> read;  // the cell's number, where `readColumns` has its bit
  unsigned readColumns = 0;
  char* at = numbers.data();
  const auto cellText = [&](int column) {
    // The buffer starts after the keyword, so its end is subtracted: with ends 8 and 11, column 3
    // begins at byte 3.
    const std::size_t begin = ends[column - 1] - ends[kColKeyword];
    return std::string_view(numbers.data() + begin, ends[column] - ends[column - 1]);
  };
  const auto put = [&](int column, std::size_t size) {
    at += size;
    ends[column] = ends[column - 1] + static_cast<std::uint32_t>(size);
  };
  for (int column = kColPopularity; column <= kColConversion; ++column) {
    const FieldRule& rule = kFieldRules[column - kColKeyword];
    const std::string_view value = answer.MatchValue(column, k);
    // A size of 0 means the plain writer did not take the value; the general writer then makes the
    // cell, and numberOf reads the number back from its text.
    std::size_t size = WritePlainNumberForm(*rule.form, value, at, read[column]);
    if (size != 0) {
      readColumns |= 1U << column;
    } else {
      size = WriteNumberForm(*rule.form, value, at);
    }
    put(column, size);
  }
  const auto numberOf = [&](int column) {
    return (readColumns >> column & 1U) != 0 ? read[column] : TextToNumber(cellText(column));
  };
  // Taken before the percent sign is added, since cellText would otherwise include it, and held
  // until competition, the column before it, is written.
  const double cost = TransactionCost(numberOf(kColClickPrice), numberOf(kColConversion));
  *at++ = '%';  // after the conversion rate, whose number is read above
  // Raised directly because put would recompute the end from the previous column and lose the
  // digits' length.
  ++ends[kColConversion];
  put(kColCompetition,
      WriteRoundedText(Competition(numberOf(kColPopularity), numberOf(kColGoodsCount)), at));
  put(kColCost, WriteRoundedText(cost, at));
  return PackedCells(ends, {numberText, keyword, std::string_view(numbers.data(), at)});
}

}  // namespace kwq
