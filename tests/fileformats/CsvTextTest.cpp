#include "fileformats/CsvText.h"

#include <gtest/gtest.h>

#include "ListRows.h"
#include "fileformats/Utf8Column.h"
#include "text/Codepage.h"

namespace kwq {
namespace {

using test::AddRow;
using test::G;

const std::string kHeader =
    "\xEF\xBB\xBF编号,关键词,搜索人气,搜索热度,点击率,商城点击占比,在线商品数,直通车参考价,"
    "支付转化率,竞争度,成交花费\r\n";

struct QuotingCase {
  const char* keyword;  // column 1
  const char* cost;     // column 10
  const char* record;   // the whole CSV record for the row
};

const QuotingCase kQuoting[] = {
    {"连衣裙", "24.29", "1,连衣裙,,,,,,,,,24.29\r\n"},
    {"a,b", "", "1,\"a,b\",,,,,,,,,\r\n"},
    {"say \"hi\"", "", "1,\"say \"\"hi\"\"\",,,,,,,,,\r\n"},
    {"two\r\nlines", "", "1,\"two\r\nlines\",,,,,,,,,\r\n"},
    {"lf\nonly", "", "1,\"lf\nonly\",,,,,,,,,\r\n"},
    {"tab\there", "", "1,tab\there,,,,,,,,,\r\n"},
    // Formula-like texts get the apostrophe; numbers stay as shown.
    {"=1+1", "-5", "1,'=1+1,,,,,,,,,-5\r\n"},
    {"+a", "", "1,'+a,,,,,,,,,\r\n"},
    {"-a", "", "1,'-a,,,,,,,,,\r\n"},
    {"@a", "-inf", "1,'@a,,,,,,,,,'-inf\r\n"},
    {"'=a", "", "1,''=a,,,,,,,,,\r\n"},
    {"'plain", "", "1,'plain,,,,,,,,,\r\n"},
    {"=a,b", "", "1,\"'=a,b\",,,,,,,,,\r\n"},
};

class CsvQuotingTest : public ::testing::TestWithParam<QuotingCase> {};

TEST_P(CsvQuotingTest, RecordAndBack) {
  const QuotingCase& c = GetParam();
  KeywordTable list;
  AddRow(list, {"1", c.keyword, "", "", "", "", "", "", "", "", c.cost});
  const std::string csv = BuildCsvText(ReadListColumns(list));
  EXPECT_EQ(csv, kHeader + c.record);

  const TableRows read = ReadCsvText(csv);
  ASSERT_EQ(GbkToUtf8(read.error), "");
  ASSERT_EQ(read.rows.size(), 1u);
  EXPECT_EQ(read.rows[0], list.ReadRows()[0].cells);
}

INSTANTIATE_TEST_SUITE_P(Fields, CsvQuotingTest, ::testing::ValuesIn(kQuoting));

TEST(CsvReadTest, AcceptsLineFeedsAndNoByteOrderMark) {
  const std::string csv = std::string(kHeader.substr(3, kHeader.size() - 5)) + "\n" +
                          "1,连衣裙,120,,13.21%,,,,,,\n2,b,,,,,,,,,";
  const TableRows read = ReadCsvText(csv);
  ASSERT_EQ(GbkToUtf8(read.error), "");
  ASSERT_EQ(read.rows.size(), 2u);
  EXPECT_EQ(read.rows[0][kColKeyword], G("连衣裙"));
  EXPECT_EQ(read.rows[0][kColClickRate], "13.21%");
  EXPECT_EQ(read.rows[1][kColKeyword], "b");
}

struct BadCase {
  const char* name;
  std::string body;  // after the header
  const char* reason;
};

class CsvBadInputTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(CsvBadInputTest, FailsNamingTheLine) {
  const TableRows read = ReadCsvText(kHeader + GetParam().body);
  EXPECT_TRUE(read.rows.empty());
  EXPECT_EQ(GbkToUtf8(read.error), GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Records, CsvBadInputTest,
    ::testing::Values(
        BadCase{"TooFew", "1,a,,,,,,,,,\r\n2,b,3\r\n", "第 3 行：应有 11 列，实有 3 列"},
        BadCase{"TooMany", "1,a,,,,,,,,,,,\r\n", "第 2 行：应有 11 列，实有 13 列"},
        BadCase{"UnclosedQuote", "1,a,,,,,,,,,\r\n2,\"b,,,,,,,,,\r\n", "第 3 行：引号没有闭合"},
        BadCase{"TextAfterQuote", "1,\"a\"x,,,,,,,,,\r\n", "第 2 行：引号后还有字符"},
        BadCase{"QuoteInsideField", "1,a\"b,,,,,,,,,\r\n", "第 2 行：字段中间有引号"},
        BadCase{"LineCountAfterQuotedBreak", "1,\"a\r\nb\",,,,,,,,,\r\n2,c\r\n",
                "第 4 行：应有 11 列，实有 2 列"},
        BadCase{"BrokenUtf8AfterMark", "1,\xC1\xAC,,,,,,,,,\r\n", "第 2 行：文件编码无法识别"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kwq

namespace kwq {
namespace {

// A column is converted as one text; each cell must still come out as its own conversion,
// also next to cells whose GBK is broken (a lead byte at the end would swallow the next
// cell's first byte if it were converted in line).
TEST(Utf8ColumnTest, EachCellAsConvertedAlone) {
  const std::vector<std::string> cells = {G("连衣裙"),
                                          "",
                                          "plain",
                                          "lead at end\x81",
                                          G("女"),
                                          "\x81"
                                          "a",
                                          "\xFF"
                                          "b",
                                          "bad trail\x81\x7F"
                                          "c",
                                          "euro\x80",
                                          std::string("zero\0byte", 9),
                                          G("两\n行"),
                                          G("夏季") + std::string("\0", 1) + G("新"),
                                          G("新款"),
                                          "\x81"};
  PackedColumn packed;
  for (const std::string& cell : cells) packed.Append(cell);
  const Utf8Column utf8(packed);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    EXPECT_EQ(utf8[i], CellToUtf8(cells[i])) << i;
  }
  EXPECT_EQ(utf8[0], "连衣裙");
  EXPECT_EQ(utf8[4], "女");
}

// The column is converted 4,096 cells at a time: a block of ASCII, a block with broken GBK
// cells among Chinese ones, and a short last block, read in order and then out of order,
// must each still give every cell's own conversion.
TEST(Utf8ColumnTest, EveryBlockAsConvertedAloneInAnyOrder) {
  std::vector<std::string> cells;
  for (int i = 0; i < 4096; ++i) cells.push_back("word " + std::to_string(i));
  for (int i = 0; i < 4096; ++i) {
    cells.push_back(i % 97 == 0 ? "broken\x81" : G("连衣裙") + std::to_string(i));
  }
  for (int i = 0; i < 900; ++i) cells.push_back(i % 2 == 0 ? G("女") : std::string("\x81") + "a");
  PackedColumn packed;
  for (const std::string& cell : cells) packed.Append(cell);
  const Utf8Column utf8(packed);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    ASSERT_EQ(utf8[i], CellToUtf8(cells[i])) << i;
  }
  for (const std::size_t i : {5u, 4096u + 97u, 10u, 8191u, 4096u, 0u, 9000u, 4096u + 194u}) {
    EXPECT_EQ(utf8[i], CellToUtf8(cells[i])) << i;
  }
  EXPECT_EQ(utf8[4097], "连衣裙1");
}

// The reverse, as the .xlsx reader uses it: each text as Utf8ToGbk gives it alone.
TEST(Utf8ColumnTest, TextsToGbkEachAsConvertedAlone) {
  const std::vector<std::string> texts = {
      "连衣裙", "", "plain", "两\n行", "😀 不在 GBK", std::string("零\0字节", 10), "夏季新款"};
  std::vector<Text> converted(texts.begin(), texts.end());
  std::vector<Text*> pointers;
  for (Text& text : converted) pointers.push_back(&text);
  Utf8TextsToGbk(pointers);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(converted[i], Utf8ToGbk(texts[i])) << i;
  }
  EXPECT_EQ(converted[6], G("夏季新款"));
}

}  // namespace
}  // namespace kwq
