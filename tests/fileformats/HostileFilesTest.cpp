// Files made to hurt: each is refused with its reason, never read as other rows, and costs
// no more than the reader's bounds allow.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "FormatFixtures.h"
#include "XlsxFixture.h"
#include "fileformats/TableFile.h"
#include "fileformats/XlsxFile.h"
#include "text/Codepage.h"

namespace kwq {
namespace {

using test::InlineCell;
using test::SheetXml;
using test::WorkbookBytes;

const char* const kTitles[] = {"编号",       "关键词",       "搜索人气",   "搜索热度",
                               "点击率",     "商城点击占比", "在线商品数", "直通车参考价",
                               "支付转化率", "竞争度",       "成交花费"};

// Starts nearly every sheet below, so that the fault under test, not a wrong heading, decides the
// refusal.
std::string HeaderRow() {
  std::string row = "<row r=\"1\">";
  for (const char* title : kTitles) row += InlineCell(title);
  return row + "</row>";
}

// Reserves the full size first, as one caller builds about 10 MB from 2,000,001 copies of "<si/>".
std::string Repeated(const std::string& text, std::size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

// Leaves the sst element open; each case adds its entries and the closing tag.
const std::string kSstStart =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";

// One workbook given as the XML of its parts, with the reason it must be refused for. The name
// becomes part of the test name, so it must be unique and hold only letters, digits or
// underscores.
struct HostileWorkbook {
  const char* name;
  std::string sheet;
  std::string sharedStrings;
  const char* reason;  // UTF-8
};

std::vector<HostileWorkbook> HostileWorkbooks() {
  // Each level repeats the one before ten times: lol2 is 10 copies of "lol", lol3 is 100, and lol9
  // is 100,000,000, or 300 MB of text from less than 1 KB. The reader must refuse the DTD itself,
  // as the DoctypeAlone case shows with no entity at all.
  const std::string laughs =
      R"(<?xml version="1.0"?><!DOCTYPE lolz [<!ENTITY lol "lol">)"
      R"(<!ENTITY lol2 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">)"
      R"(<!ENTITY lol3 "&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;">)"
      R"(<!ENTITY lol4 "&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;">)"
      R"(<!ENTITY lol5 "&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;">)"
      R"(<!ENTITY lol6 "&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;">)"
      R"(<!ENTITY lol7 "&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;">)"
      R"(<!ENTITY lol8 "&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;">)"
      R"(<!ENTITY lol9 "&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;">]>)";
  // A valid row 2 on its own; the cases below make it wrong by repeating it or by placing it after
  // row 3.
  const std::string dataRow = "<row r=\"2\">" + InlineCell("1") + InlineCell("a") + "</row>";
  // 131,069 bytes, one more than 32767 * 4. It is tried both as a shared string and as an inline
  // cell.
  const std::string hugeText(32767 * 4 + 1, 'x');
  // One shared string of 100 KB under every cell of 300 rows: 330 MB of cells.
  std::string manyReferences;
  // Rows 2 to 301, numbered upwards below the header so that their order is valid. The XML stays
  // under 80 KB, and the 100,000-byte string is shorter than hugeText, so only the sum over the
  // cells is too large.
  for (int row = 2; row < 302; ++row) {
    manyReferences += "<row r=\"" + std::to_string(row) + "\">" +
                      Repeated("<c t=\"s\"><v>0</v></c>", kColumnCount) + "</row>";
  }
  // The cases go from DTDs through sizes to broken nesting, order and repetition, and end with a
  // formula lacking its value. The shared string limits must hold even when the sheet has just a
  // header row and no data cell uses the strings. SheetDataTwice closes the element that SheetXml
  // opened and starts another, so the wrapper's own closing tag ends the second one.
  return {
      {"EntityBombInSheet",
       laughs + "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>&lol9;</t></is></c></row>"
                "</sheetData></worksheet>",
       "", "工作簿含有 DTD，不是表格程序写的"},
      {"EntityBombInSharedStrings", SheetXml(HeaderRow()),
       laughs + "<sst><si><t>&lol9;</t></si></sst>", "工作簿含有 DTD，不是表格程序写的"},
      {"DoctypeAlone", "<!DOCTYPE worksheet>" + SheetXml(HeaderRow()), "",
       "工作簿含有 DTD，不是表格程序写的"},
      {"TooManySharedStrings", SheetXml(HeaderRow()),
       kSstStart + Repeated("<si/>", 2'000'001) + "</sst>", "共享字符串太多"},
      {"HugeSharedString", SheetXml(HeaderRow()),
       kSstStart + "<si><t>" + hugeText + "</t></si></sst>", "单元格内容太长"},
      {"HugeInlineCell", SheetXml(HeaderRow() + "<row r=\"2\">" + InlineCell(hugeText) + "</row>"),
       "", "单元格内容太长"},
      {"OneStringUnderEveryCell", SheetXml(HeaderRow() + manyReferences),
       kSstStart + "<si><t>" + std::string(100'000, 'y') + "</t></si></sst>", "工作表太大"},
      {"RowInsideRow", SheetXml("<row r=\"1\">" + HeaderRow() + "</row>"), "", "工作表结构有误"},
      {"CellInsideCell",
       SheetXml(HeaderRow() + "<row r=\"2\"><c t=\"inlineStr\">" + InlineCell("a") + "</c></row>"),
       "", "工作表结构有误"},
      {"RowRepeated", SheetXml(HeaderRow() + dataRow + dataRow), "", "工作表结构有误"},
      {"RowsBackwards",
       SheetXml(HeaderRow() + "<row r=\"3\">" + InlineCell("1") + "</row>" + dataRow), "",
       "工作表结构有误"},
      {"CellRepeated",
       SheetXml(HeaderRow() +
                "<row r=\"2\"><c r=\"B2\"><v>1</v></c><c r=\"B2\"><v>2</v></c></row>"),
       "", "工作表结构有误"},
      {"ValueTwice", SheetXml(HeaderRow() + "<row r=\"2\"><c><v>1</v><v>2</v></c></row>"), "",
       "工作表结构有误"},
      {"SheetDataTwice", SheetXml(HeaderRow() + "</sheetData><sheetData>" + dataRow), "",
       "工作表结构有误"},
      {"SharedStringInsideSharedString", SheetXml(HeaderRow()),
       kSstStart + "<si><t>a</t><si><t>b</t></si></si></sst>", "工作表结构有误"},
      {"FormulaWithoutValue",
       SheetXml(HeaderRow() +
                "<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"C2\"><f>1+1</f></c></row>"),
       "", "单元格 C2 的公式没有保存的值"},
  };
}

class HostileWorkbookTest : public ::testing::TestWithParam<HostileWorkbook> {};

// Comparing the exact reason shows that the intended check fired and not another one. The rows
// must be empty too, so nothing read before the fault leaks out.
TEST_P(HostileWorkbookTest, RefusedWithItsReason) {
  const HostileWorkbook& c = GetParam();
  const TableRows read = ReadXlsxBytes(WorkbookBytes(c.sheet, c.sharedStrings));
  EXPECT_EQ(GbkToUtf8(read.error), c.reason);
  EXPECT_TRUE(read.rows.empty());
}

INSTANTIATE_TEST_SUITE_P(Workbooks, HostileWorkbookTest, ::testing::ValuesIn(HostileWorkbooks()),
                         [](const auto& info) { return std::string(info.param.name); });

// The well-formed workbook the cases above are broken from opens.
TEST(HostileWorkbookTest, TheUnbrokenWorkbookOpens) {
  // The control for the refusals: the same helpers with no fault give no error. Its data row has
  // just two cells, so a short row is no reason to refuse a workbook.
  const TableRows read = ReadXlsxBytes(WorkbookBytes(
      SheetXml(HeaderRow() + "<row r=\"2\">" + InlineCell("1") + InlineCell("a") + "</row>")));
  EXPECT_EQ(GbkToUtf8(read.error), "");
  ASSERT_EQ(read.rows.size(), 1u);
  EXPECT_EQ(read.rows[0][kColKeyword], "a");
}

class HostileFileTest : public test::ScratchFolder {};

// Opening a pipe for reading waits until somebody writes, and nobody does here. A reader that
// opened the file before looking at its kind would hang this test, whichever extension it has.
TEST_F(HostileFileTest, NamedPipeIsNotOpened) {
  for (const char* name : {"pipe.xls", "pipe.csv", "pipe.xlsx"}) {
    ASSERT_EQ(::mkfifo((dir / name).c_str(), 0600), 0);
    const TableRows read = ReadTableFile((dir / name).string());
    EXPECT_EQ(GbkToUtf8(read.error), "不是普通文件") << name;
  }
}

TEST_F(HostileFileTest, LongSingleLineAndRandomBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  // 1 MiB of noise from a fixed seed, so each run tests the same bytes.
  std::string random(1 << 20, '\0');
  std::uint32_t state = 12345;
  for (char& byte : random) {
    // The unsigned product wraps modulo 2^32, which is well defined. The top byte is taken because
    // the low bits of such a generator repeat after short periods.
    state = state * 1664525 + 1013904223;
    byte = static_cast<char>(state >> 24);
  }
  // The two lines are 60 MiB without a break, so looking for the end of the header line runs
  // through the whole file. The random bytes are the same under both names but get different
  // reasons, so the extension has a part in how a file is judged.
  const Case cases[] = {
      {"line.csv", std::string(60 << 20, 'a'), "第一行不是关键词列表的表头"},
      {"line.xls", std::string(60 << 20, 'a'), "第一行不是关键词列表的表头"},
      {"random.xls", random, "不是文本文件"},
      {"random.xlsx", random, "不是 xlsx 工作簿"},
  };
  // The files are written one by one into the scratch folder, which is removed with them after the
  // test.
  for (const Case& c : cases) {
    test::WriteBytes(dir / c.name, c.bytes);
    const TableRows read = ReadTableFile((dir / c.name).string());
    EXPECT_EQ(GbkToUtf8(read.error), c.reason) << c.name;
    EXPECT_TRUE(read.rows.empty()) << c.name;
  }
}

}  // namespace
}  // namespace kwq
