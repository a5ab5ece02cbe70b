/*
 * Checks that a keyword list written as tab-separated text (.xls), CSV or a workbook opens again
 * with the same content, and that the export picks its format by file name. Most tests go through
 * OpenTable or ExportList with a fake desktop, whose prepared answers stand for the file dialogs,
 * and a fake window, whose collected messages are then compared. The remaining ones call
 * ReadTableFile directly and look at its error and rows. Files that cannot be opened must produce
 * one message with the reason and leave the list untouched.
 */
#include "fileformats/TableFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "FormatFixtures.h"
#include "fileformats/CsvText.h"
#include "fileformats/Export.h"
#include "fileformats/OpenTable.h"
#include "fileformats/TabText.h"
#include "fileformats/XlsxFile.h"
#include "listtools/ColumnSort.h"
#include "text/Codepage.h"

namespace kwq {
namespace {

namespace fs = std::filesystem;
using test::AddRow;
using test::FakeDesktop;
using test::FakeWindow;
using test::FillSampleList;
using test::G;
using test::KeywordsUtf8;
using test::ReadBytes;
using test::WriteBytes;

// Passed as the creation time of every workbook WriteList makes, so that the round trip can
// compare two workbooks byte for byte even though they are written at different moments.
constexpr std::time_t kFixedTime = 1700000000;

// Writes the list in the format the name asks for, as the export does.
void WriteList(KeywordTable& list, const fs::path& path) {
  const ListColumns table = ReadListColumns(list);
  switch (FormatOfPath(path.string())) {
    case FileFormat::kXlsx:
      // A result that tests true means the write failed. ASSERT returns from WriteList only, so
      // the calling test goes on.
      ASSERT_FALSE(WriteXlsxFile(table, path.string(), {.created = kFixedTime}));
      return;
    case FileFormat::kCsv:
      WriteBytes(path, BuildCsvText(table));
      return;
    case FileFormat::kTabText:
      WriteBytes(path, BuildExportText(table));
  }
}

class TableFileTest : public test::ScratchFolder,
                      public ::testing::WithParamInterface<const char*> {
 protected:
  // Opens `path` through 打开表格 into `into`.
  void Open(KeywordTable& into, const fs::path& path) {
    // The answer has to be set before OpenTable runs, since that is where the dialog is asked.
    desktop.openAnswer = path.string();
    OpenTable(into, desktop, window);
  }

  // gtest builds a new fixture for each test, so the messages a test compares are those of its own
  // opens.
  FakeDesktop desktop;
  FakeWindow window;
};

TEST_P(TableFileTest, RoundTripGivesTheIdenticalFile) {
  KeywordTable list;
  FillSampleList(list);
  const fs::path first = dir / (std::string("first.") + GetParam());
  const fs::path second = dir / (std::string("second.") + GetParam());
  WriteList(list, first);

  KeywordTable reopened;
  Open(reopened, first);
  EXPECT_EQ(window.Messages(), std::vector<Text>{G("打开成功：添加 7 行")});
  WriteList(reopened, second);
  // Holds for .xls too: the spaces that replaced TAB, CR and LF in the first file are read as
  // spaces and written as spaces again. The cells no longer equal those of the original list,
  // though, so the comparison below leaves that format out.
  EXPECT_EQ(ReadBytes(second), ReadBytes(first));
  if (std::string(GetParam()) != "xls") {  // the text file turns TAB, CR, LF into spaces
    EXPECT_EQ(reopened.ReadRows().size(), 7u);
    for (int column = 0; column < kColumnCount; ++column) {
      EXPECT_EQ(reopened.ReadColumn(column), list.ReadColumn(column)) << "column " << column;
    }
  }
}

TEST_P(TableFileTest, AppendsAfterTheLastRowNumberedOnAndSkipsListedKeywords) {
  KeywordTable saved;
  AddRow(saved, {"1", "连衣裙", "120", "", "13.21%"});
  AddRow(saved, {"2", " 新款 ", "5"});
  AddRow(saved, {"3", "T恤", "7"});
  SortByColumn(saved, kColPopularity);  // the saved titles carry an arrow
  const fs::path path = dir / (std::string("saved.") + GetParam());
  WriteList(saved, path);

  KeywordTable list;
  AddRow(list, {"1", "新款", "9"});  // the same keyword once trimmed
  AddRow(list, {"7", "a", "1"});
  Open(list, path);
  // 新款 is already listed and keeps its place. The other two follow in the saved file's sorted
  // order, popularity 120 before 7.
  EXPECT_EQ(KeywordsUtf8(list), (std::vector<std::string>{"新款", "a", "连衣裙", "T恤"}));
  // Numbering goes on from the row count, not from the last number: the list has two rows, so the
  // new ones get 3 and 4 although its last number is 7. The numbers in the file are dropped.
  EXPECT_EQ(list.ReadColumn(kColNumber), (std::vector<Text>{"1", "7", "3", "4"}));
  EXPECT_EQ(list.GetCellText(2, kColClickRate), "13.21%");
  // The arrow in the file's title is understood but not carried over into the open list.
  EXPECT_EQ(list.GetColumnTitle(kColPopularity), G("搜索人气"));
  EXPECT_EQ(window.Messages(), std::vector<Text>{G("打开成功：添加 2 行，跳过 1 个已有的关键词")});
}

INSTANTIATE_TEST_SUITE_P(Formats, TableFileTest, ::testing::Values("xls", "xlsx", "csv"));

struct BadFile {
  const char* name;
  const char* fileName;
  std::string bytes;
  const char* reason;  // UTF-8, after "打开失败："
};

// An empty list exports as the header line alone. Taking it from the exporter keeps the header
// acceptable, so that a case fails on the rows added after it.
std::string TabHeader() {
  KeywordTable empty;
  return BuildExportText(empty);
}

std::string CsvHeader() {
  KeywordTable empty;
  return BuildCsvText(ReadListColumns(empty));
}

class BadInputTest : public test::ScratchFolder, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadInputTest, SaysWhyAndLeavesTheListAsItWas) {
  const BadFile& c = GetParam();
  WriteBytes(dir / c.fileName, c.bytes);
  KeywordTable list;
  AddRow(list, {"1", "原有", "3"});
  const std::vector<ListRow> before = list.ReadRows();
  FakeDesktop desktop;
  FakeWindow window;
  desktop.openAnswer = (dir / c.fileName).string();
  OpenTable(list, desktop, window);
  EXPECT_EQ(window.Messages(), std::vector<Text>{G("打开失败：") + G(c.reason)});
  const std::vector<ListRow> after = list.ReadRows();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after[0].cells, before[0].cells);
}

// Lengths are given where the bytes are binary, as a zero byte would end a plain literal early.
// JunkNamedXlsx and WorkbookNamedCsv hold the same bytes and differ in name, which decides the
// message.
INSTANTIATE_TEST_SUITE_P(
    Files, BadInputTest,
    ::testing::Values(
        BadFile{"Empty", "a.xls", "", "文件是空的"},
        BadFile{"OtherTextFile", "notes.xls", "hello\tworld\r\n", "第一行不是关键词列表的表头"},
        BadFile{"OtherCsv", "a.csv", "name,price\r\nx,1\r\n", "第一行不是关键词列表的表头"},
        BadFile{"BinaryJunk", "a.xls", std::string("\xD0\xCF\x11\xE0\x00\x01junk", 10),
                "不是文本文件"},
        BadFile{"WrongColumnCount", "a.xls",
                TabHeader() + "1\ta\t\t\t\t\t\t\t\t\t\t\r\n2\tb\t3\t\r\n",
                "第 3 行：应有 11 列，实有 3 列"},
        BadFile{"CsvWrongColumnCount", "a.csv", CsvHeader() + "1,a\r\n",
                "第 2 行：应有 11 列，实有 2 列"},
        BadFile{"TextNamedXlsx", "a.xlsx", TabHeader(), "不是 xlsx 工作簿"},
        BadFile{"JunkNamedXlsx", "a.xlsx", std::string("PK\x03\x04garbage", 11),
                "不是 xlsx 工作簿"},
        BadFile{"WorkbookNamedCsv", "a.csv", std::string("PK\x03\x04garbage", 11),
                "这是 xlsx 工作簿，文件名却不是 .xlsx"}),
    [](const auto& info) { return std::string(info.param.name); });

class HugeFileTest : public test::ScratchFolder {};

TEST_F(HugeFileTest, RefusedBySizeBeforeReading) {
  for (const char* name : {"huge.xls", "huge.csv", "huge.xlsx"}) {
    // A sparse file: 1 GB long without taking the disk space.
    { std::ofstream(dir / name) << "x"; }
    // The stream above is a temporary and already closed, so the file can be lengthened from 1
    // byte to 1 << 30. The content is no workbook either, yet huge.xlsx must be refused for its
    // size.
    ASSERT_EQ(::truncate((dir / name).c_str(), 1ll << 30), 0);
    const TableRows read = ReadTableFile((dir / name).string());
    EXPECT_EQ(GbkToUtf8(read.error), "文件太大") << name;
    EXPECT_TRUE(read.rows.empty());
  }
}

TEST(MissingFileTest, SaysItCannotRead) {
  const TableRows read = ReadTableFile("/nonexistent/kwq/list.csv");
  EXPECT_TRUE(read.rows.empty());
  // The wording is left open; it is enough that a reason is given.
  EXPECT_FALSE(read.error.empty());
}

// The export picks the format by the name, and the extension of the chosen type when the
// name has none.
struct ExportCase {
  const char* typed;
  // Index of the type chosen in the save dialog: in the cases below 0 adds .xls, 1 .xlsx and 2
  // .csv, and it has no effect on a name with an extension.
  int fileType;
  const char* written;
};

class ExportFormatTest : public test::ScratchFolder,
                         public ::testing::WithParamInterface<ExportCase> {};

TEST_P(ExportFormatTest, FormatFollowsTheName) {
  const ExportCase& c = GetParam();
  KeywordTable list;
  FillSampleList(list);
  FakeDesktop desktop;
  FakeWindow window;
  desktop.saveAnswer = (dir / c.typed).string();
  desktop.saveFileType = c.fileType;
  ExportList(list, desktop, window);
  EXPECT_EQ(window.Messages(), std::vector<Text>{G("导出成功")});
  const fs::path written = dir / c.written;
  ASSERT_TRUE(fs::exists(written));
  // Exactly one entry in the folder: no temporary file stays behind and no second file appears
  // under another extension.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  const std::string bytes = ReadBytes(written);
  // The two text formats are compared in full. A workbook is checked here by its zip signature,
  // and its rows by reading the file back below.
  switch (FormatOfPath(written.string())) {
    case FileFormat::kXlsx:
      EXPECT_TRUE(bytes.starts_with("PK\x03\x04"));
      break;
    case FileFormat::kCsv:
      EXPECT_EQ(bytes, BuildCsvText(ReadListColumns(list)));
      break;
    case FileFormat::kTabText:
      EXPECT_EQ(bytes, BuildExportText(list));
  }
  const TableRows read = ReadTableFile(written.string());
  EXPECT_EQ(GbkToUtf8(read.error), "");
  EXPECT_EQ(read.rows.size(), 7u);
}

// a.XLSX must keep its capitals, and a.txt must not become a.txt.xlsx although type 1 is chosen.
INSTANTIATE_TEST_SUITE_P(
    Names, ExportFormatTest,
    ::testing::Values(ExportCase{"a", 0, "a.xls"}, ExportCase{"a", 1, "a.xlsx"},
                      ExportCase{"a", 2, "a.csv"}, ExportCase{"a.XLSX", 0, "a.XLSX"},
                      ExportCase{"a.csv", 1, "a.csv"}, ExportCase{"a.txt", 1, "a.txt"}));

}  // namespace
}  // namespace kwq
