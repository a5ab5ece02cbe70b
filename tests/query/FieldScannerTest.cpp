#include "query/FieldScanner.h"
#include "reference/AnswerReference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnswerFixtures.h"
#include "query/ResponseParser.h"
#include "regex/RegexObject.h"
#include "text/Codepage.h"

namespace kwq {
namespace {

using namespace std::string_literals;
using test::Answer;
using test::Record;
using test::RecordJson;

// An answer the scanner must read as the patterns do.
struct Case {
  std::string name;
  Text text;  // GBK, as ParsedAnswer reads it
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

Text FromUtf8(const std::string& body) { return Utf8ToGbk(body); }

const std::string kRest =
    R"(,"shv":2,"clickRate":0.1,"tmClickRatio":0.2,"onlineGoodsCnt":100,"p4pAmt":150,)"
    R"("payConvRate":0.05})";

class ScannerEqualsPatternsTest : public ::testing::TestWithParam<Case> {};

// Every field of every word (and the words just outside) as the patterns read it.
TEST_P(ScannerEqualsPatternsTest, SameTextsAsThePatterns) {
  const Text& text = GetParam().text;
  const ParsedAnswer scanned(text);
  reference::FieldRegexes regexes;
  const ParsedAnswer byPatterns = reference::ParseByRegexes(text, regexes);
  ASSERT_GT(byPatterns.WordCount(), 0);
  EXPECT_EQ(scanned.WordCount(), byPatterns.WordCount());
  EXPECT_EQ(scanned.NoBuy(), byPatterns.NoBuy());
  for (const FieldRule& rule : kFieldRules) {
    for (int k = 0; k <= byPatterns.WordCount() + 1; ++k) {
      EXPECT_EQ(scanned.MatchValue(rule.column, k), byPatterns.MatchValue(rule.column, k))
          << "column " << rule.column << " word " << k;
    }
  }
  for (int k = 1; k <= byPatterns.WordCount(); ++k) {
    EXPECT_EQ(reference::RelatedWordRow(scanned, k, "7"),
              reference::RelatedWordRow(byPatterns, k, "7"))
        << "word " << k;
    EXPECT_EQ(RelatedWordCells(scanned, k, "7").Unpack(),
              reference::RelatedWordRow(byPatterns, k, "7"))
        << "word " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    TrickyAnswers, ScannerEqualsPatternsTest,
    ::testing::Values(
        Case{"worked", FromUtf8(Answer(std::vector<Record>{
                           {"连衣裙女", "12345.6", "2345.4", "0.0512", "0.3", "98765", "123"},
                           {"连衣裙", "1", "1", "0.07", "1", "1", "1", "1"}}))},
        // Word 1 lacks suv: the column shifts for every later word.
        Case{"missing_field", FromUtf8(Answer({R"({"keyword":"a")" + kRest, RecordJson({"b", "20"}),
                                               RecordJson({"c", "30"})}))},
        Case{"keys_in_any_case",
             FromUtf8(Answer({R"({"KEYWORD":"Up","SUV":7,"Shv":8,"ClickRate":0.3,)"
                              R"("TMCLICKRATIO":0.4,"onlinegoodscnt":5,"P4PAMT":9,)"
                              R"("PayConvRate":0.5})",
                              RecordJson({"low"})}))},
        // A line feed before the terminator: no match at that key; "." takes a carriage return.
        Case{"line_feed_and_carriage_return",
             "{\"keyword\":\"line\nbreak\",\"suv\":1\n,\"suv\":2\r,\"keyword\":\"k\"}\n"
             "\"shv\":\"clickRate\":3,\"keyword\":\"\r\"" +
                 kRest},
        // Keys inside a match are skipped; key texts inside a value are removed.
        Case{"keys_inside_values",
             FromUtf8(R"({"keyword":"suv":5,","suv":suv":1suv":2,"keyword":"keyword":"x",)"
                      R"("p4pAmt":"p4pAmt":3,"payConvRate":"payConvRate":1,})" +
                      RecordJson({"tail"}))},
        // A key with no terminator before the end, after one that has one.
        Case{"no_terminator", FromUtf8(RecordJson({"a"}) + R"(,"suv":12 "keyword":"open)")},
        // A key letter that is the second byte of a character is no key; after a whole
        // character (an even run of lead bytes) it is.
        Case{"key_letter_as_second_byte",
             "\xB0keyword\":\"hidden\",\"\xB0\xA1\xB0keyword\":\"hidden too\","
             "\xB0\xA1keyword\":\"seen\",\xB0\xA1\xB0\xA1suv\":4,\xB0suv\":5," +
                 kRest},
        // A lead byte without its second byte reads "?"; 80 and FF are characters of their own.
        Case{"lone_lead_bytes",
             "{\"keyword\":\"ab\x81\",\"suv\":1\x81\x30,\"shv\":\x80\xFF\xFE,"
             "\"keyword\":\"\xC4\xE3\x81\x7F\xB0\"" +
                 kRest},
        // Runs of lead bytes of either length, ending at ASCII, at a second byte (41, 80), at
        // a byte that cannot be one (30, 7F, FF) and at the value's end; short and long values.
        Case{"lead_byte_runs",
             "{\"keyword\":\"\xB0\xA1\xB0\",\"keyword\":\"\xB0\xA1\xB0\x41\",\"keyword\":"
             "\"\xB0\xA1\x30\","
             "\"keyword\":\"\xB0\xA1\xB0\x30\xB0\x80\xB0\x7F\",\"keyword\":\"x\xB0\xFF\","
             "\"keyword\":\"" +
                 std::string(40, '\xB0') + "\x30" + std::string(21, '\xB0') + "\",\"keyword\":\"" +
                 std::string(80, '\xB0') + "\x31\"" + kRest + kRest},
        // The patterns read up to the first zero byte; the word count reads on.
        // The word count takes "keyword" in any case and place, where a character starts;
        // so does the marker, with its letter case.
        Case{"word_count_spellings",
             RecordJson({"KeyWord keyWORD xkeywordx"}) + "\xB0No Buy \xB0\xA1keyword \xB0keyword"},
        Case{"no_buy_marker", RecordJson({"a"}) + "\xB0\xA1No Buy"},
        Case{"zero_byte", RecordJson({"before"}) + "\0"s + RecordJson({"after"})},
        // More matches of a field than words: the extra ones are never read.
        Case{"more_matches_than_words", R"({"keyword":"one","suv":1,"suv":2,"suv":3,)" + kRest},
        Case{"percent_and_full_width_numbers",
             FromUtf8(Answer(std::vector<Record>{
                 {"全角", "１２", "3%", "－0.5", "1e2", "１００"}}))}),
    [](const auto& info) { return info.param.name; });

// Every text the scanner reads for field `field` of `text`.
std::vector<Text> ScannedTexts(std::string_view text, int wordLimit, int field) {
  const FieldValues values = ScanFieldValues(text, wordLimit);
  std::vector<Text> texts;
  for (std::size_t i = 0; i < values.Count(field); ++i)
    texts.emplace_back(values.At(text, field, i));
  return texts;
}

// A few texts spelled out, so that scanner and patterns cannot be wrong together.
TEST(FieldScannerTest, ExactTexts) {
  const Text text =
      "{\"KEYWORD\":\"Up\",\"suv\":suv\":1suv\":2,\"keyword\":\"ab\x81\",\xB0keyword\":\"no\","
      "\"shv\":1\n,\"shv\":2\r,\"keyword\":\"\xC4\xE3\",";
  EXPECT_EQ(ScannedTexts(text, 10, 0), (std::vector<Text>{"KEYWORD:Up", "ab?", "\xC4\xE3"}));
  EXPECT_EQ(ScannedTexts(text, 10, 1), (std::vector<Text>{"12"}));
  EXPECT_EQ(ScannedTexts(text, 10, 2), (std::vector<Text>{"2\r"}));
  EXPECT_TRUE(ScannedTexts(text, 10, 3).empty());

  EXPECT_EQ(ScannedTexts(R"("suv":1,"suv":2,"suv":3,)", 2, 1), (std::vector<Text>{"1", "2"}));
  EXPECT_EQ(ScannedTexts("\"suv\":1,\0\"suv\":2,"s, 5, 1), (std::vector<Text>{"1"}));
}

// The scanner folds ASCII letters only: no other character GBK holds may be a case form of
// one (Unicode has such forms, e.g. the Kelvin sign for "k").
TEST(FieldScannerTest, NoOtherGbkCharacterFoldsToAnAsciiLetter) {
  Text all = "\x80\xFF";
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      all += static_cast<char>(lead);
      all += static_cast<char>(trail);
    }
  }
  RegexObject regex;
  ASSERT_TRUE(regex.SearchText("[a-z]", all));
  EXPECT_EQ(regex.MatchCount(), 0) << regex.MatchText(1);
}

}  // namespace
}  // namespace kwq
