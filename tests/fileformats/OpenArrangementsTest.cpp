// Files as sellers have them: text in any of the encodings spreadsheets save, and columns
// moved, marked, added or missing.
#include <gtest/gtest.h>

#include "FormatFixtures.h"
#include "XlsxFixture.h"
#include "fileformats/OpenTable.h"
#include "fileformats/TableFile.h"
#include "text/Codepage.h"

namespace kwq {
namespace {

using test::G;

// The order is the list's column order: Arranged gives kTitles[column] the cell of that column,
// and the arrangements below edit by position, so 搜索人气 has to stay at 2, 支付转化率 at 8 and 竞争度 at 9.
const char* const kTitles[] = {"编号",       "关键词",       "搜索人气",   "搜索热度",
                               "点击率",     "商城点击占比", "在线商品数", "直通车参考价",
                               "支付转化率", "竞争度",       "成交花费"};

// UTF-8 (BMP characters only, as the fixtures hold) as UTF-16 with its byte-order mark.
std::string Utf16(std::string_view utf8, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    unsigned code = lead;
    int length = 1;
    // Each continuation byte brings six more bits. 连 is E8 BF 9E: the lead leaves 8, then 8 << 6 |
    // 3F is 23F, and 23F << 6 | 1E is 8FDE, stored as DE 8F in little-endian order. A four-byte
    // lead would land here too and be cut to three bytes, hence the limit to BMP characters.
    if (lead >= 0xE0) {
      code = lead & 0x0F;
      length = 3;
    } else if (lead >= 0xC0) {
      code = lead & 0x1F;
      length = 2;
    }
    for (int k = 1; k < length; ++k) code = (code << 6) | (utf8[i + k] & 0x3F);
    i += length;
    const char high = static_cast<char>(code >> 8);
    const char low = static_cast<char>(code & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
  }
  return out;
}

// A header and two rows, fields joined by `separator`, lines ended by CR LF; tab-separated
// text ends every field with its TAB, as the export writes it.
std::string ListText(char separator) {
  const std::string end = separator == '\t' ? "\t\r\n" : "\r\n";
  std::string text;
  for (const char* title : kTitles) text += std::string(title) + separator;
  // Drops the separator after the last title. `end` brings the closing TAB of the tab-separated
  // text itself, so keeping this one would add a twelfth column.
  text.pop_back();
  text += end;
  // 13.21% stands in column 4. The six separators after it leave columns 5 to 9 empty and put €5
  // in column 10, the last one.
  text += std::string("1") + separator + "连衣裙" + separator + "120" + separator + separator +
          "13.21%" + std::string(6, separator) + "€5" + end;
  // Nine separators after column 1 leave columns 2 to 10 empty, so the row still has its 11
  // fields.
  text += std::string("2") + separator + "T恤" + std::string(9, separator) + end;
  return text;
}

struct EncodingCase {
  std::string name;
  std::string fileName;
  std::string bytes;
  const char* error;  // UTF-8; empty when the file opens
};

std::vector<EncodingCase> EncodingCases() {
  std::vector<EncodingCase> cases;
  for (const auto& [extension, separator] : {std::pair{"csv", ','}, std::pair{"xls", '\t'}}) {
    const std::string text = ListText(separator);
    const std::string file = std::string("list.") + extension;
    const std::string kind = extension == std::string("csv") ? "Csv" : "Tab";
    const std::string gbk = Utf8ToGbk(text);
    // The last T in the bytes is that of T恤. T takes one byte and 恤 two in GBK, so offset 3 is
    // just before the separator, which is too low a byte to complete a character.
    std::string brokenGbk = gbk;
    // A character cut short in the third line's keyword: a lead byte, then the separator.
    brokenGbk.insert(brokenGbk.rfind('T') + 3, "\xB0");
    std::string brokenUtf16 = Utf16(text, false);
    brokenUtf16.insert(brokenUtf16.size() - 4, "\x00\xDC", 2);  // a lone low surrogate
    const std::vector<EncodingCase> forKind = {
        {"Utf8WithMark", file, "\xEF\xBB\xBF" + text, ""},
        {"Utf8", file, text, ""},
        {"Gbk", file, gbk, ""},
        {"Utf16LeWithMark", file, Utf16(text, false), ""},
        {"Utf16BeWithMark", file, Utf16(text, true), ""},
        {"GbkBrokenInOneCell", file, brokenGbk, "第 3 行：文件编码无法识别"},
        {"Utf8MarkThenGbk", file, "\xEF\xBB\xBF" + gbk, "第 1 行：文件编码无法识别"},
        {"Utf16LoneSurrogate", file, brokenUtf16, "第 3 行：文件编码无法识别"},
        {"Utf16Zero", file, Utf16(text, false) + std::string(2, '\0'), "不是文本文件"},
    };
    for (EncodingCase c : forKind) {
      // The prefix keeps the names apart between the two formats; gtest wants parameter names
      // unique within a suite.
      c.name = kind + c.name;
      cases.push_back(std::move(c));
    }
  }
  return cases;
}

class EncodingTest : public test::ScratchFolder,
                     public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(EncodingTest, ReadsTheSameRowsOrNamesTheBadLine) {
  const EncodingCase& c = GetParam();
  test::WriteBytes(dir / c.fileName, c.bytes);
  const TableRows read = ReadTableFile((dir / c.fileName).string());
  EXPECT_EQ(GbkToUtf8(read.error), c.error);
  if (*c.error != '\0') {
    EXPECT_TRUE(read.rows.empty());
    return;
  }
  ASSERT_EQ(read.rows.size(), 2u);
  EXPECT_EQ(read.rows[0],
            (KeywordRow{"1", G("连衣裙"), "120", "", "13.21%", "", "", "", "", "", G("€5")}));
  EXPECT_EQ(read.rows[1], (KeywordRow{"2", G("T恤"), "", "", "", "", "", "", "", "", ""}));
}

INSTANTIATE_TEST_SUITE_P(Files, EncodingTest, ::testing::ValuesIn(EncodingCases()),
                         [](const auto& info) { return info.param.name; });

// Column arrangements, each written as CSV, as tab-separated text and as a workbook.
struct ArrangementCase {
  const char* name;
  std::vector<std::string> titles;  // UTF-8, in the file's order
  // Runs parallel to `titles`: the cell at an index belongs to the title at the same index, so a
  // change to one usually needs the same change to the other.
  std::vector<std::string> row;     // the one row's cells under those titles
  const char* error;                // UTF-8; empty when the file opens
  std::vector<std::string> ignored;
};

// The list's titles with their cells "c<column>", `change` applied.
ArrangementCase Arranged(const char* name, auto change, const char* error = "",
                         std::vector<std::string> ignored = {}) {
  ArrangementCase c{name, {}, {}, error, std::move(ignored)};
  for (int column = 0; column < kColumnCount; ++column) {
    c.titles.emplace_back(kTitles[column]);
    // The cell carries its list column, not its place in the file, so wherever a change moves it,
    // "c4" has to come out in column 4.
    c.row.push_back("c" + std::to_string(column));
  }
  change(c.titles, c.row);
  return c;
}

// ArrangementNoteTest takes NotesAddedAndKeywordMoved by its index, 3, so new arrangements belong
// after it.
const ArrangementCase kArrangements[] = {
    Arranged("InListOrder", [](auto&, auto&) {}),
    Arranged("Reversed",
             [](auto& titles, auto& row) {
               std::reverse(titles.begin(), titles.end());
               std::reverse(row.begin(), row.end());
             }),
    Arranged("SortMarks",
             [](auto& titles, auto&) {
               // Only the titles change: a sort arrow must not keep 搜索人气 or 支付转化率 from being
               // recognised.
               titles[2] += "↑";
               titles[8] += "↓";
             }),
    Arranged("NotesAddedAndKeywordMoved",
             [](auto& titles, auto& row) {
               // The file's order becomes 关键词, 编号, 搜索人气, 备注 and so on, with 进货价 at the end. That
               // covers moved columns and unknown ones both in the middle and after the last known
               // column.
               std::swap(titles[0], titles[1]);
               std::swap(row[0], row[1]);
               titles.insert(titles.begin() + 3, "备注");
               row.insert(row.begin() + 3, "我的笔记");
               titles.push_back("进货价");
               row.push_back("12");
             },
             "", {"备注", "进货价"}),
    Arranged(
        "Missing",
        [](auto& titles, auto& row) {
          titles.erase(titles.begin() + 8);
          row.erase(row.begin() + 8);
        },
        "缺少列：支付转化率"),
    Arranged(
        "MissingTwo",
        [](auto& titles, auto& row) {
          titles.erase(titles.begin() + 9);
          row.erase(row.begin() + 9);
          // Renaming 编号 makes it missing as well. The message names the missing columns in list
          // order, 编号 before 竞争度, whatever the order of the edits here.
          titles[0] = "序号";
        },
        "缺少列：编号、竞争度"),
    Arranged(
        "Twice",
        [](auto& titles, auto& row) {
          // Without its arrow this title equals the 关键词 already in column 1, so a repeated column
          // has to be noticed after the sort mark is taken off.
          titles.push_back("关键词↓");
          row.push_back("again");
        },
        "列重复：关键词"),
};

std::string Joined(const std::vector<std::string>& fields, char separator) {
  std::string line;
  for (const std::string& field : fields) line += field + separator;
  // Overwrites the separator left after the last field: "a,b," becomes "a,b" and CR. `fields` must
  // not be empty, as back() needs a character. Tab-separated lines thus lack the closing TAB that
  // ListText writes, and must open all the same.
  line.back() = '\r';
  return line + '\n';
}

std::string SheetRow(int number, const std::vector<std::string>& cells) {
  std::string row = "<row r=\"" + std::to_string(number) + "\">";
  // The cells carry no reference such as "B1", so their order alone gives the column. The text
  // goes into the XML unescaped and must hold no & or <.
  for (const std::string& cell : cells) row += test::InlineCell(cell);
  return row + "</row>";
}

class ArrangementNoteTest : public test::ScratchFolder {};

class ArrangementTest
    : public test::ScratchFolder,
      public ::testing::WithParamInterface<std::tuple<ArrangementCase, const char*>> {};

TEST_P(ArrangementTest, FindsTheColumnsByTitle) {
  const auto& [c, extension] = GetParam();
  const std::string file = (dir / (std::string("list.") + extension)).string();
  // `extension` is a const char*, so it is compared as a std::string to compare the characters and
  // not the pointers.
  if (extension == std::string("xlsx")) {
    test::WriteBytes(
        file, test::WorkbookBytes(test::SheetXml(SheetRow(1, c.titles) + SheetRow(2, c.row))));
  } else {
    const char separator = extension == std::string("csv") ? ',' : '\t';
    test::WriteBytes(file, Joined(c.titles, separator) + Joined(c.row, separator));
  }
  const TableRows read = ReadTableFile(file);
  EXPECT_EQ(GbkToUtf8(read.error), c.error);
  if (*c.error != '\0') {
    EXPECT_TRUE(read.rows.empty());
    return;
  }
  ASSERT_EQ(read.rows.size(), 1u);
  for (int column = 0; column < kColumnCount; ++column) {
    EXPECT_EQ(read.rows[0][column], "c" + std::to_string(column)) << "column " << column;
  }
  // Titles come back in GBK, the expected ones are UTF-8. Arrangements that name no ignored titles
  // also check here that no column was left out.
  std::vector<std::string> ignored;
  for (const Text& title : read.ignoredTitles) ignored.push_back(GbkToUtf8(title));
  EXPECT_EQ(ignored, c.ignored);
}

INSTANTIATE_TEST_SUITE_P(Files, ArrangementTest,
                         ::testing::Combine(::testing::ValuesIn(kArrangements),
                                            ::testing::Values("csv", "xls", "xlsx")),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param);
                         });

TEST_F(ArrangementNoteTest, SuccessMessageNamesTheColumnsLeftOut) {
  test::WriteBytes(dir / "list.csv",
                   Joined(kArrangements[3].titles, ',') + Joined(kArrangements[3].row, ','));
  KeywordTable list;
  test::FakeDesktop desktop;
  test::FakeWindow window;
  desktop.openAnswer = (dir / "list.csv").string();
  OpenTable(list, desktop, window);
  EXPECT_EQ(window.Messages(),
            std::vector<Text>{G("打开成功：添加 1 行，忽略 2 列：备注、进货价")});
  // The swap put c1 in the file's first column, so finding it under the keyword shows that the
  // title decided, not the position.
  EXPECT_EQ(list.GetCellText(0, kColKeyword), "c1");
}

}  // namespace
}  // namespace kwq
