// Excel 97–2003 workbooks: files LibreOffice wrote with its "MS Excel 97" filter, from the
// CSV fixtures beside them.
#include <gtest/gtest.h>

#include "FormatFixtures.h"
#include "fileformats/OpenTable.h"
#include "fileformats/TableFile.h"
#include "fileformats/XlsFormulas.h"
#include "text/Codepage.h"

#ifndef KWQ_TEST_DATA
#error "KWQ_TEST_DATA must name the folder of the fixtures"
#endif

namespace kwq {
namespace {

namespace fs = std::filesystem;
using test::G;

const std::string kData = std::string(KWQ_TEST_DATA) + "/data/";

class BinaryWorkbookTest : public test::ScratchFolder {};

// The same cells as the .xlsx LibreOffice wrote from the same CSV gives.
TEST_F(BinaryWorkbookTest, ReadsNumbersAndTextsAsTheXlsxReaderDoes) {
  const TableRows binary = ReadTableFile(kData + "libreoffice.xls");
  ASSERT_EQ(GbkToUtf8(binary.error), "");
  const TableRows xlsx = ReadTableFile(kData + "libreoffice.xlsx");
  ASSERT_EQ(GbkToUtf8(xlsx.error), "");
  EXPECT_EQ(binary.rows, xlsx.rows);
  ASSERT_EQ(binary.rows.size(), 3u);
  EXPECT_EQ(binary.rows[0][kColMallClickShare], "33.33333333333%");
  EXPECT_EQ(binary.rows[2][kColPopularity], "12345678901234");
}

// The bytes decide: a binary workbook opens under any name but .xlsx.
TEST_F(BinaryWorkbookTest, OpensUnderAnyTextName) {
  for (const char* name : {"list.xls", "list.XLS", "list.txt", "list"}) {
    fs::copy_file(kData + "libreoffice.xls", dir / name);
    const TableRows read = ReadTableFile((dir / name).string());
    EXPECT_EQ(GbkToUtf8(read.error), "") << name;
    EXPECT_EQ(read.rows.size(), 3u) << name;
  }
}

// A notes column and a sort mark, as in text. The .xlsx from the same cells with formulas
// in place of two numbers gives their saved values, and so does the .xls LibreOffice made of
// it (soffice --convert-to xls) with two more formulas: the keyword ="连衣"&"裙" and a
// note =1/0.
TEST_F(BinaryWorkbookTest, ColumnsByTitleAndFormulasByTheirSavedValues) {
  for (const char* file :
       {"libreoffice-columns.xls", "libreoffice-formulas.xlsx", "libreoffice-formulas.xls"}) {
    KeywordTable list;
    test::FakeDesktop desktop;
    test::FakeWindow window;
    desktop.openAnswer = kData + file;
    OpenTable(list, desktop, window);
    EXPECT_EQ(window.Messages(), std::vector<Text>{G("打开成功：添加 1 行，忽略 1 列：备注")})
        << file;
    ASSERT_EQ(list.RowCount(), 1) << file;
    EXPECT_EQ(list.GetCellText(0, kColKeyword), G("连衣裙"));
    EXPECT_EQ(list.GetCellText(0, kColPopularity), "120");
    EXPECT_EQ(list.GetCellText(0, kColClickRate), "13.21%");
    EXPECT_EQ(list.GetCellText(0, kColCost), "0.25");
  }
}

TEST_F(BinaryWorkbookTest, BrokenWorkbookIsRefused) {
  std::string bytes = test::ReadBytes(kData + "libreoffice.xls");
  bytes.resize(bytes.size() / 2);  // the compound file's sectors cut off
  test::WriteBytes(dir / "cut.xls", bytes);
  const TableRows read = ReadTableFile((dir / "cut.xls").string());
  EXPECT_EQ(GbkToUtf8(read.error), "不是 Excel 97-2003 工作簿，或已损坏");
  EXPECT_TRUE(read.rows.empty());
}

// A damaged workbook on which FreeXL reads outside its buffers (found by fuzzing): refused,
// and the program goes on.
TEST_F(BinaryWorkbookTest, WorkbookThatHurtsTheLibraryIsRefused) {
  const TableRows read = ReadTableFile(kData + "freexl-overrun.xls");
  EXPECT_FALSE(read.error.empty());
  EXPECT_TRUE(read.rows.empty());
  EXPECT_EQ(ReadTableFile(kData + "libreoffice.xls").rows.size(), 3u);
}

// Every kind of saved value, from formulas LibreOffice computed and saved to .xls: texts longer
// than one record (continued, in one and two bytes a character), a truth value, an empty text
// (left out: the cell stays empty) and a number.
TEST(XlsFormulasTest, EveryKindOfSavedValue) {
  const std::string file = test::ReadBytes(kData + "formula-kinds.xls");
  const FormulaValues values = ReadFormulaValues(file);
  using Kind = FormulaValue::Kind;
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values.at({0, 0}).kind, Kind::kText);
  EXPECT_EQ(values.at({0, 0}).utf8, std::string(9000, 'a'));  // =REPT("a",9000)
  std::string lian;
  for (int i = 0; i < 5000; ++i) lian += "连";
  EXPECT_EQ(values.at({0, 1}).utf8, lian);           // =REPT("连",5000)
  EXPECT_EQ(values.at({0, 2}).utf8, "TRUE");         // =1=1
  EXPECT_EQ(values.count({0, 3}), 0u);               // =""
  EXPECT_EQ(values.at({0, 4}).kind, Kind::kNumber);  // =-2.5*3
  EXPECT_EQ(values.at({0, 4}).number, -7.5);

  // Cut anywhere, the file gives some of those values as they are, or none; never a value
  // made of bytes past its end.
  for (std::size_t size = 0; size < file.size(); size += 509) {
    for (const auto& [cell, value] : ReadFormulaValues(std::string_view(file).substr(0, size))) {
      ASSERT_EQ(values.count(cell), 1u) << size;
      EXPECT_EQ(value.kind, values.at(cell).kind) << size;
      EXPECT_EQ(value.utf8, values.at(cell).utf8) << size;
      EXPECT_EQ(value.number, values.at(cell).number) << size;
    }
  }
}

}  // namespace
}  // namespace kwq
