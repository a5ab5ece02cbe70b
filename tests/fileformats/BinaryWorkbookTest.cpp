// Excel 97–2003 workbooks: files LibreOffice wrote with its "MS Excel 97" filter, from the
// CSV fixtures beside them.
#include <gtest/gtest.h>

#include "FormatFixtures.h"
#include "fileformats/OpenTable.h"
#include "fileformats/TableFile.h"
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
// in place of two numbers gives their saved values.
TEST_F(BinaryWorkbookTest, ColumnsByTitleAndFormulasByTheirSavedValues) {
  for (const char* file : {"libreoffice-columns.xls", "libreoffice-formulas.xlsx"}) {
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

}  // namespace
}  // namespace kwq
