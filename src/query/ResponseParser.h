#pragma once
// Reading a related-word answer: the word count, the no-subscription marker, the eight
// field patterns and the two metrics the program derives from them.
//
// The answer is read with one pattern per field rather than as JSON: the k-th match of
// every pattern is field of the k-th word, so a record that lacks a field shifts that
// column for every later word. That is how the service's answers have always been read,
// and the texts here stay equal to it.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/KeywordRow.h"
#include "app/PackedCells.h"
#include "text/NumberForms.h"
#include "text/Text.h"

namespace kwq {

struct FieldRule {
  int column;
  std::string_view pattern;
  std::string_view keyText;        // removed from the match, case-sensitive
  std::string_view terminator;     // removed from the match after the key text
  std::optional<NumberForm> form;  // the cell's form; none: the text as it stands, untrimmed
};

inline constexpr int kFieldRuleCount = 8;

// Columns 1 to 8, in column order.
inline constexpr std::array<FieldRule, kFieldRuleCount> kFieldRules = {{
    {kColKeyword, R"(keyword":".*?")", R"(keyword":")", R"(")", std::nullopt},
    {kColPopularity, R"(suv":.*?,)", R"(suv":)", ",", NumberForm::kRounded},
    {kColHeat, R"(shv":.*?,)", R"(shv":)", ",", NumberForm::kRounded},
    {kColClickRate, R"("clickRate":.*?,)", R"("clickRate":)", ",", NumberForm::kPercent},
    {kColMallClickShare, R"(tmClickRatio":.*?,)", R"(tmClickRatio":)", ",", NumberForm::kPercent},
    {kColGoodsCount, R"(onlineGoodsCnt":.*?,)", R"(onlineGoodsCnt":)", ",",
     NumberForm::kWholeNumber},
    {kColClickPrice, R"("p4pAmt":.*?,)", R"("p4pAmt":)", ",", NumberForm::kHundredths},
    {kColConversion, R"(payConvRate":.*?,)", R"(payConvRate":)", ",", NumberForm::kPercentValue},
}};

// The service's answer to an account without a subscription.
inline constexpr std::string_view kNoBuyMarker = "No Buy";
// Every related word carries this key once; its count (letter case ignored) is the word count.
inline constexpr std::string_view kWordCountKey = "keyword";

// The match with every key text, then every terminator, removed.
Text StripMatch(const FieldRule& rule, std::string_view match);
// The column text made from a field's remaining text.
Text ConvertField(const FieldRule& rule, std::string_view value);

// Competition: popularity per thousand goods on sale, rounded (column 9).
Text ComputeCompetition(std::string_view popularity, std::string_view goodsCount);
// Transaction cost: click price divided by the conversion rate in percent, times 100,
// rounded (column 10). Zero divisors give the texts of infinite or undefined values.
Text ComputeTransactionCost(std::string_view clickPrice, std::string_view conversionPercent);

// Every field's matches of one answer, as the texts left once key and terminator are removed.
// Most of them are bytes of the answer as they stand and are kept as their place in it, which
// copies nothing; the others (mended, or with a key text taken out) are kept back to back in a
// text of their own.
class FieldValues {
 public:
  // Field `field` (index into kFieldRules) of match `i` (0-based) of the answer `text`.
  std::string_view At(std::string_view text, int field, std::size_t i) const {
    const Span& span = spans_[field][i];
    const std::string_view from = (span.begin & kOwnBit) != 0 ? std::string_view(own_) : text;
    return from.substr(span.begin & ~kOwnBit, span.size);
  }
  std::size_t Count(int field) const { return spans_[field].size(); }

  void Reserve(int field, std::size_t count) { spans_[field].reserve(count); }
  void AddAnswerBytes(int field, std::size_t begin, std::size_t size) {
    spans_[field].push_back({begin, size});
  }
  void AddOwnText(int field, std::string_view value) {
    spans_[field].push_back({own_.size() | kOwnBit, value.size()});
    own_.append(value);
  }

 private:
  // 16 bytes: the rows read thousands of these. Whole words, not bit fields, so that adding
  // one writes its memory without reading it first.
  struct Span {
    std::uint64_t begin;  // with kOwnBit: in own_ rather than in the answer
    std::uint64_t size;
  };
  static constexpr std::uint64_t kOwnBit = std::uint64_t{1} << 63;
  std::array<std::vector<Span>, kFieldRuleCount> spans_;
  Text own_;
};

// One answer, with every field's matches read once and kept, so that the fields of word k
// are read without searching again.
class ParsedAnswer {
 public:
  // `responseText` is the answer in GBK. The fields are read by the field scanner
  // (FieldScanner.h), only when the answer holds words and no marker.
  explicit ParsedAnswer(Text responseText);
  // An answer whose fields were read another way.
  ParsedAnswer(Text responseText, int wordCount, bool noBuy, FieldValues values);
  // The answer body as the service sends it (UTF-8).
  static ParsedAnswer FromBody(std::string_view utf8Body);

  const Text& ResponseText() const { return responseText_; }
  int WordCount() const { return wordCount_; }
  bool NoBuy() const { return noBuy_; }

  // What ExtractMatchValue gives for the rule of `column` (1..8) and word k. Inline: a row
  // reads eight of these.
  std::string_view MatchValue(int column, int k) const {
    const int field = column - kColKeyword;
    if (k < 1 || static_cast<std::size_t>(k) > values_.Count(field)) return {};
    return values_.At(responseText_, field, static_cast<std::size_t>(k - 1));
  }
  // Columns 1 to 8 and 10 of word k; column 8 without "%", columns 0 and 9 empty.
  KeywordRow ParseRelatedWord(int k) const;

 private:
  Text responseText_;
  int wordCount_ = 0;
  bool noBuy_ = false;
  FieldValues values_;
};

// The row for word k packed, made without a text of its own per cell: `numberText` in
// column 0, columns 1 to 10 with "%" after the conversion rate of column 8. What the search
// appends.
PackedCells RelatedWordCells(const ParsedAnswer& answer, int k, std::string_view numberText);

}  // namespace kwq
