/*
 * Parses an answer with one regex search per field rule over the whole text, and builds table rows
 * from the result. ParseBodyByRegexes converts a UTF-8 body to GBK and hands it to ParseByRegexes;
 * RelatedWordRow takes one word out of a parsed answer. ExtractMatchValue stands apart, fetching a
 * single value with a search of its own.
 */
#include "reference/AnswerReference.h"

#include <utility>
#include <vector>

#include "text/Codepage.h"
#include "text/TextFinder.h"

namespace kwq::reference {

ParsedAnswer ParseByRegexes(Text responseText, FieldRegexes& regexes) {
  const int wordCount = CountOccurrences(responseText, kWordCountKey);
  const bool noBuy = ContainsText(responseText, kNoBuyMarker);
  FieldValues values;
  // With no words counted, or with the no-buy marker present, no regex runs and the values stay
  // empty.
  if (!noBuy && wordCount > 0) {
    for (int i = 0; i < kFieldRuleCount; ++i) {
      RegexObject& regex = regexes[i];
      regex.SearchText(kFieldRules[i].pattern, responseText);
      std::vector<Text> matches = regex.AllMatchTexts();
      // Words past the count are never read.
      if (matches.size() > static_cast<std::size_t>(wordCount)) matches.resize(wordCount);
      for (const Text& match : matches) values.AddOwnText(i, StripMatch(kFieldRules[i], match));
    }
  }
  return ParsedAnswer(std::move(responseText), wordCount, noBuy, std::move(values));
}

ParsedAnswer ParseBodyByRegexes(std::string_view utf8Body, FieldRegexes& regexes) {
  return ParseByRegexes(Utf8ToGbk(utf8Body), regexes);
}

Text ExtractMatchValue(RegexObject& regex, const FieldRule& rule, std::string_view responseText,
                       int k) {
  regex.SearchText(rule.pattern, responseText);
  return StripMatch(rule, regex.MatchText(k));
}

KeywordRow RelatedWordRow(const ParsedAnswer& answer, int k, Text numberText) {
  KeywordRow row = answer.ParseRelatedWord(k);
  row[kColNumber] = std::move(numberText);
  // The sign is appended to the parsed text, so "5" becomes "5%".
  row[kColConversion] += '%';
  row[kColCompetition] = ComputeCompetition(row[kColPopularity], row[kColGoodsCount]);
  return row;
}

}  // namespace kwq::reference
