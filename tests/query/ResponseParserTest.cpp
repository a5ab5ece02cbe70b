#include "query/ResponseParser.h"
#include "reference/AnswerReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "AnswerFixtures.h"
#include "text/Codepage.h"
#include "text/Numbers.h"

namespace kwq {
namespace {

using test::Answer;
using test::Record;
using test::RecordJson;

// Columns 1..10 of a word as UTF-8 ("" where the test does not look).
using Columns = std::vector<std::string>;

struct Case {
  std::string name;
  std::string body;  // UTF-8, as the service sends it
  int wordCount;
  int k;
  Columns expected;  // columns 1..10; column 9 through ComputeCompetition
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name << ": " << c.body; }

class ParseRelatedWordTest : public ::testing::TestWithParam<Case> {};

TEST_P(ParseRelatedWordTest, ColumnTexts) {
  const Case& c = GetParam();
  reference::FieldRegexes regexes;
  const ParsedAnswer answer = reference::ParseBodyByRegexes(c.body, regexes);
  EXPECT_EQ(answer.WordCount(), c.wordCount);
  EXPECT_FALSE(answer.NoBuy());

  KeywordRow row = answer.ParseRelatedWord(c.k);
  row[kColCompetition] = ComputeCompetition(row[kColPopularity], row[kColGoodsCount]);
  for (int column = 1; column <= 10; ++column) {
    EXPECT_EQ(GbkToUtf8(row[column]), c.expected[column - 1]) << "column " << column;
  }
  // The packed row the search appends holds the same texts.
  EXPECT_EQ(RelatedWordCells(answer, c.k, "12").Unpack(),
            reference::RelatedWordRow(answer, c.k, "12"));
}

const std::string kWorked = Answer(std::vector<Record>{
    {"连衣裙女", "12345.6", "2345.4", "0.0512", "0.3", "98765", "123", "0.0215"},
    {"连衣裙", "1", "1", "0.07", "1", "1", "1", "1"}});

INSTANTIATE_TEST_SUITE_P(
    Fields, ParseRelatedWordTest,
    ::testing::Values(
        // The last field of a record runs over "}" to the next comma; the "}" is ignored.
        Case{"worked_example",
             kWorked,
             2,
             1,
             {"连衣裙女", "12346", "2345", "5.12%", "30%", "98765", "1.23", "2.15", "125", "57"}},
        Case{"second_record",
             kWorked,
             2,
             2,
             {"连衣裙", "1", "1", "7%", "100%", "1", "0.01", "100", "1000", "0"}},
        // Negative zeros and halves, the last field read over its "}".
        Case{
            "negative_zero_and_halves",
            Answer(std::vector<Record>{{"a", "-0.5", "2.5", "-0.0", "0.005", "-0", "-0.0", "0.5"}}),
            1,
            1,
            {"a", "-1", "3", "0%", "0.5%", "0", "0", "50", "-inf", "0"}},
        // Record a has no suv: every later word takes the next record's popularity.
        Case{"missing_suv_word1",
             Answer({R"({"keyword":"a","shv":2,"clickRate":0.1,"tmClickRatio":0.2,)"
                     R"("onlineGoodsCnt":100,"p4pAmt":150,"payConvRate":0.05})",
                     RecordJson({"b", "20"}), RecordJson({"c", "30"})}),
             3,
             1,
             {"a", "20", "2", "10%", "20%", "100", "1.5", "5", "200", "30"}},
        Case{"missing_suv_word3",
             Answer({R"({"keyword":"a","shv":2,"clickRate":0.1,"tmClickRatio":0.2,)"
                     R"("onlineGoodsCnt":100,"p4pAmt":150,"payConvRate":0.05})",
                     RecordJson({"b", "20"}), RecordJson({"c", "30"})}),
             3,
             3,
             {"c", "0", "2", "10%", "20%", "100", "1.5", "5", "0", "30"}},
        // Keys match in any case; the case-sensitive key removal then leaves them in.
        Case{"upper_case_keys",
             Answer({R"({"KEYWORD":"Up","SUV":7,"Shv":8,"clickRate":0.1,"tmClickRatio":0.2,)"
                     R"("onlineGoodsCnt":100,"p4pAmt":150,"payConvRate":0.05})"}),
             1,
             1,
             {"KEYWORD:Up", "0", "0", "10%", "20%", "100", "1.5", "5", "0", "30"}},
        // An escaped quote ends the keyword; the backslash stays.
        Case{"escaped_quote",
             Answer(std::vector<Record>{{R"(say\"hi\")"}}),
             1,
             1,
             {R"(say\)", "1", "2", "10%", "20%", "100", "1.5", "5", "10", "30"}},
        Case{"zero_goods_and_conversion",
             Answer(std::vector<Record>{{"z", "5", "2", "0.1", "0.2", "0", "150", "0"}}),
             1,
             1,
             {"z", "5", "2", "10%", "20%", "0", "1.5", "0", "inf", "inf"}},
        Case{"zero_over_zero",
             Answer(std::vector<Record>{{"z", "0", "2", "0.1", "0.2", "0", "0", "0"}}),
             1,
             1,
             {"z", "0", "2", "10%", "20%", "0", "0", "0", "nan", "nan"}},
        Case{"click_rate_one_third",
             Answer(std::vector<Record>{{"t", "1", "2", "0.3333333333333333"}}),
             1,
             1,
             {"t", "1", "2", "33.33333333333%", "20%", "100", "1.5", "5", "10", "30"}},
        // The price's fraction is cut off before it is scaled.
        Case{"p4p_fraction_cut",
             Answer(std::vector<Record>{{"p", "1", "2", "0.1", "0.2", "100", "123.9"}}),
             1,
             1,
             {"p", "1", "2", "10%", "20%", "100", "1.23", "5", "10", "25"}},
        Case{"null_fields",
             Answer(std::vector<Record>{
                 {"n", "null", "null", "null", "null", "null", "null", "null"}}),
             1,
             1,
             {"n", "0", "0", "0%", "0%", "0", "0", "0", "nan", "nan"}},
        // Two more "keyword"s than records: the extra words read empty and zero.
        Case{"more_words_than_matches",
             Answer(std::vector<Record>{{"x"}}) + " keyword Keyword",
             3,
             3,
             {"", "0", "0", "0%", "0%", "0", "0", "0", "nan", "nan"}}),
    [](const auto& info) { return info.param.name; });

// The kept match lists must give exactly what a fresh search per field and word gives.
TEST(ParsedAnswerTest, MatchListsEqualOneSearchPerField) {
  const std::vector<std::string> bodies = {
      kWorked,
      Answer({R"({"keyword":"a","shv":2,"clickRate":0.1,"tmClickRatio":0.2,)"
              R"("onlineGoodsCnt":100,"p4pAmt":150,"payConvRate":0.05})",
              RecordJson({"b", "20"}), RecordJson({"c", "30"})}),
      Answer({R"({"KEYWORD":"Up","SUV":7,"Shv":8})", RecordJson({R"(q\"uote)"}),
              R"({"keyword":"多字节 关键词","suv":1,"payConvRate":0.5})"}),
      // A line feed stops "." so the field runs on to the next line's comma.
      "{\"keyword\":\"line\nbreak\",\"suv\":1\n,\"suv\":2,\"keyword\":\"k\"}",
  };
  for (const std::string& body : bodies) {
    reference::FieldRegexes regexes;
    const ParsedAnswer answer = reference::ParseBodyByRegexes(body, regexes);
    ASSERT_GT(answer.WordCount(), 0) << body;
    RegexObject literal;
    for (const FieldRule& rule : kFieldRules) {
      for (int k = 0; k <= answer.WordCount() + 1; ++k) {
        EXPECT_EQ(answer.MatchValue(rule.column, k),
                  reference::ExtractMatchValue(literal, rule, answer.ResponseText(), k))
            << body << "\ncolumn " << rule.column << " k " << k;
      }
    }
  }
}

TEST(ParsedAnswerTest, NoBuyMarkerWinsOverData) {
  reference::FieldRegexes regexes;
  const ParsedAnswer withData = reference::ParseBodyByRegexes(
      Answer(std::vector<Record>{{"a"}, {"b"}}) + R"({"message":"No Buy"})", regexes);
  EXPECT_TRUE(withData.NoBuy());
  EXPECT_EQ(withData.WordCount(), 2);

  // The marker is matched with its letter case.
  const ParsedAnswer lowerCase = reference::ParseBodyByRegexes(R"({"message":"no buy"})", regexes);
  EXPECT_FALSE(lowerCase.NoBuy());
  EXPECT_EQ(lowerCase.WordCount(), 0);
}

TEST(ParsedAnswerTest, BodyIsReadAsUtf8) {
  reference::FieldRegexes regexes;
  const ParsedAnswer answer =
      reference::ParseBodyByRegexes(Answer(std::vector<Record>{{"女装"}}), regexes);
  EXPECT_EQ(answer.MatchValue(kColKeyword, 1), Gbk("女装"));
  EXPECT_EQ(answer.ResponseText(), Utf8ToGbk(Answer(std::vector<Record>{{"女装"}})));
}

// The scaled fields' texts come from moving the decimal point where that gives the same text
// as the arithmetic; here against the arithmetic itself on plain and not so plain decimals.
TEST(ConvertFieldTest, ScaledFieldsEqualTheArithmetic) {
  std::vector<std::string> values = {"5.",
                                     "+1",
                                     " 1",
                                     "1e5",
                                     ".5",
                                     "0.0",
                                     "-0",
                                     "-0.00001",
                                     "007.50",
                                     "0.0001",
                                     "0.00001",
                                     "0.000001",
                                     "0.0000001234",
                                     "99999999999.99",
                                     "999999999999999",
                                     "12.5e3",
                                     "1.23456789012345678",
                                     "0.5",
                                     "-0.5",
                                     "-0.4",
                                     "2.499999",
                                     "2.4999999",
                                     "999999999.5",
                                     "1000000000.5",
                                     "73916.47",
                                     "12.",
                                     "-"};
  std::mt19937 random(18);
  const auto digits = [&](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>('0' + random() % 10);
    return text;
  };
  for (int i = 0; i < 50000; ++i) {
    std::string text = (random() % 4 == 0 ? "-" : "") + digits(1 + random() % 16);
    if (random() % 3 != 0) text += "." + digits(1 + random() % 16);
    values.push_back(text);
  }
  for (const std::string& value : values) {
    EXPECT_EQ(ConvertField(kFieldRules[kColClickRate - kColKeyword], value),
              NumberToText(TextToNumber(value) * 100) + "%")
        << value;
    EXPECT_EQ(ConvertField(kFieldRules[kColConversion - kColKeyword], value),
              NumberToText(TextToNumber(value) * 100))
        << value;
    EXPECT_EQ(ConvertField(kFieldRules[kColClickPrice - kColKeyword], value),
              NumberToText(static_cast<double>(TextToInteger(value)) * 0.01))
        << value;
    // The rounded fields, read from the digits where that is exact, against the C library's
    // reading of the number rounded.
    const double rounded = RoundNumber(std::strtod(value.c_str(), nullptr));
    EXPECT_EQ(ConvertField(kFieldRules[kColPopularity - kColKeyword], value), NumberToText(rounded))
        << value;
    EXPECT_EQ(ConvertField(kFieldRules[kColGoodsCount - kColKeyword], value),
              std::fabs(rounded) < 9.2e18 ? IntegerToText(static_cast<std::int64_t>(rounded))
                                          : NumberToText(rounded))
        << value;
  }
}

// The packed row reads each number once and takes quick paths within bounds; at and past
// each bound it must give the plain recipe's texts. Every value goes into every numeric
// field, beside partners that make the metrics' divisors zero, negative zero or plain.
TEST(RelatedWordCellsTest, BoundsOfTheQuickPathsGiveTheRecipesTexts) {
  const std::vector<std::string> values = {
      // halves and the rounding bounds (9 digits before the point, 6 after)
      "0.5", "-0.5", "2.5", "-2.5", "1.05", "2.4999999", "0.4999995", "999999999.5", "1000000000.5",
      "999999999.499999", "999999999.4999995",
      // negative zero
      "-0", "-00", "-0.0", "-0.000000",
      // 13 significant digits, 15, 16, 19 and 20 digits
      "1234567890123", "12345678901234", "123456789012345", "1234567890123456", "0.123456789012345",
      "0.1234567890123456", "1234567890123456789", "12345678901234567890", "9999999999999.99",
      "12345678901.23", "123456789012.3",
      // the shifted texts' exponent bounds, 10^-4 and 10^12
      "0.000001", "0.0000001", "0.00000123", "99999999999.9", "100000000000", "-0.00001",
      // leading and trailing zeros
      "007.50", "0000000000000000001.5", "1.500000000000000000", "100", "-150",
      // texts that go on after their number, or are no plain decimal
      "5}", "0.0086}", "5 ", "5e2", "5.e", "5.", ".5", "+5", " 5", "5%", "5x", "1.2.3", "--1", "-",
      "", "\xEF\xBC\x95",
      "5\xEF\xBC\x8E"
      "5",
      "5\xEF\xBC\x85", "7\xE5\xA5\xB3"};
  const std::vector<std::string> partners = {"1", "0", "-0", "3", "0.07"};
  for (const std::string& value : values) {
    std::vector<Record> records;
    for (const std::string& p : partners) {
      records.push_back(Record{"a", value, value, value, value, p, value, p});
      records.push_back(Record{"b", p, p, p, p, value, p, value});
    }
    const ParsedAnswer answer = ParsedAnswer::FromBody(Answer(records));
    ASSERT_EQ(answer.WordCount(), static_cast<int>(records.size()));
    for (int k = 1; k <= answer.WordCount(); ++k) {
      EXPECT_EQ(RelatedWordCells(answer, k, "7").Unpack(),
                reference::RelatedWordRow(answer, k, "7"))
          << "value [" << value << "] word " << k;
    }
  }
}

TEST(DerivedMetricsTest, RoundHalfAwayFromZero) {
  EXPECT_EQ(ComputeCompetition("12346", "98765"), "125");
  EXPECT_EQ(ComputeCompetition("1", "2000"), "1");    // 0.5 rounds up
  EXPECT_EQ(ComputeCompetition("-1", "2000"), "-1");  // and away from zero
  EXPECT_EQ(ComputeTransactionCost("1.23", "2.15"), "57");
  EXPECT_EQ(ComputeTransactionCost("1.23", "2.15%"), "57");  // a "%" is ignored
}

}  // namespace
}  // namespace kwq
