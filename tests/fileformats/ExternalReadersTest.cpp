// The files as spreadsheet programs we did not write read them: openpyxl and LibreOffice.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>

#include "FormatFixtures.h"
#include "fileformats/CsvText.h"
#include "fileformats/OpenTable.h"
#include "fileformats/TableFile.h"
#include "fileformats/XlsxFile.h"
#include "text/Codepage.h"

#ifndef KWQ_TEST_DATA
#error "KWQ_TEST_DATA must name the folder of read_xlsx.py and the fixtures"
#endif

namespace kwq {
namespace {

namespace fs = std::filesystem;
using test::FillSampleList;
using test::G;
using test::ReadBytes;
using test::WriteBytes;

// The output of a command (its exit status must be 0).
std::string Run(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) return {};
  std::string out;
  char buffer[4096];
  while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe.get()))
    out.append(buffer, got);
  const int status = ::pclose(pipe.release());
  EXPECT_EQ(status, 0) << command;
  return out;
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Cells by "row,column" as "type|format|value", and the sheet facts by name.
struct Workbook {
  std::map<std::string, std::string> cells;
  std::map<std::string, std::string> facts;
  std::vector<std::string> bold;
};

Workbook ReadWithOpenpyxl(const fs::path& file) {
  const std::string out =
      Run(std::string("/usr/bin/python3 ") + KWQ_TEST_DATA + "/read_xlsx.py " + Quoted(file));
  Workbook book;
  std::size_t start = 0;
  while (start < out.size()) {
    const std::size_t end = out.find('\n', start);
    const std::string line = out.substr(start, end - start);
    start = end + 1;
    std::vector<std::string> parts;
    for (std::size_t from = 0;;) {
      const std::size_t tab = line.find('\t', from);
      parts.push_back(line.substr(from, tab - from));
      if (tab == std::string::npos) break;
      from = tab + 1;
    }
    if (parts[0] == "cell" && parts.size() == 6) {
      book.cells[parts[1] + "," + parts[2]] = parts[3] + "|" + parts[4] + "|" + parts[5];
    } else if (parts[0] == "bold") {
      book.bold.push_back(parts[1]);
    } else if (parts.size() == 2) {
      book.facts[parts[0]] = parts[1];
    }
  }
  return book;
}

// LibreOffice converts `file` into `folder` with the given target (and import filter).
fs::path ConvertWithLibreOffice(const fs::path& file, const fs::path& folder,
                                const std::string& target, const std::string& importFilter = {}) {
  const fs::path profile = folder / "lo-profile";
  std::string command = "cd " + Quoted(folder) + " && soffice -env:UserInstallation=file://" +
                        profile.string() + " --headless --norestore";
  if (!importFilter.empty()) command += " --infilter='" + importFilter + "'";
  command += " --convert-to '" + target + "' --outdir " + Quoted(folder / "out") + " " +
             Quoted(file) + " >/dev/null 2>&1";
  Run(command);
  const std::string extension = target.substr(0, target.find(':'));
  return folder / "out" / (file.stem().string() + "." + extension);
}

class ExternalReadersTest : public test::ScratchFolder {};

TEST_F(ExternalReadersTest, OpenpyxlReadsNumbersAsNumbersAndTextsExactly) {
  KeywordTable list;
  FillSampleList(list);
  const fs::path file = dir / "list.xlsx";
  ASSERT_FALSE(WriteXlsxFile(ReadListColumns(list), file.string()));
  const Workbook book = ReadWithOpenpyxl(file);

  EXPECT_EQ(book.facts.at("sheet"), "关键词");
  EXPECT_EQ(book.facts.at("freeze"), "A2");
  EXPECT_EQ(book.facts.at("filter"), "A1:K8");
  EXPECT_EQ(book.bold, (std::vector<std::string>{"A1", "B1", "C1", "D1", "E1", "F1", "G1", "H1",
                                                 "I1", "J1", "K1"}));
  const std::map<std::string, std::string> expected = {
      {"0,1", "s|General|关键词"},
      {"1,0", "n|General|1.0"},
      {"1,1", "s|General|连衣裙"},
      {"1,2", "n|General|120.0"},
      {"1,4", "n|0.00%|0.1321"},
      {"1,5", "n|0.00000000000%|0.3333333333333"},
      {"1,7", "n|General|0.85"},
      {"1,8", "n|0.0%|0.025"},
      {"2,1", "s|General|=1+1"},  // a text, not a formula (that would be type f)
      {"2,2", "n|General|-5.0"},
      {"2,4", "n|0%|0.0"},
      {"2,5", "n|0%|1.0"},
      {"2,6", "n|General|12345678901234.0"},
      {"2,7", "n|General|1e+20"},
      {"2,9", "s|General|inf"},
      {"2,10", "s|General|nan"},
      {"3,1", "s|General|T恤,\"加厚\""},
      {"3,9", "s|General|-inf"},
      {"4,1", "s|General|-减肥"},
      {"4,4", "s|General|13.21"},  // no "%": written as shown
      {"5,1", "s|General|@家 +号 '=引"},
      // CR is stored as the workbook escape "_x000D_", which openpyxl leaves as it is.
      {"7,1", "s|General|行_x000D_\\n换\\t表"},
  };
  for (const auto& [cell, value] : expected) EXPECT_EQ(book.cells.at(cell), value) << cell;
  EXPECT_EQ(book.cells.count("3,3"), 0u);  // empty stays empty
  EXPECT_EQ(book.cells.count("4,5"), 0u);
}

TEST_F(ExternalReadersTest, LibreOfficeShowsTheListsTextsFromBothFiles) {
  KeywordTable list;
  FillSampleList(list);
  const ListColumns table = ReadListColumns(list);
  ASSERT_FALSE(WriteXlsxFile(table, (dir / "fromxlsx.xlsx").string()));
  WriteBytes(dir / "fromcsv.csv", BuildCsvText(table));

  // The sheet as LibreOffice displays it, saved as UTF-8 CSV.
  const std::string csvOut = "csv:Text - txt - csv (StarCalc):44,34,76,1";
  const std::string shown = ReadBytes(ConvertWithLibreOffice(dir / "fromxlsx.xlsx", dir, csvOut));
  // LibreOffice quotes the texts of its CSV; numbers appear as their formats show them.
  EXPECT_NE(shown.find("1,\"连衣裙\",120,300,13.21%,33.33333333333%,4000,0.85,2.5%,33.3,24.29"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("4,\"-减肥\",0,,\"13.21\",,,,,,"), std::string::npos) << shown;
  EXPECT_NE(shown.find("7,\"行\n换\t表\",2,,,,,,,,"), std::string::npos) << shown;
  EXPECT_NE(shown.find("2,\"=1+1\",-5,0,0%,100%,12345678901234,1E+020,0.01%,\"inf\",\"nan\""),
            std::string::npos)
      << shown;

  // The CSV as LibreOffice imports it (UTF-8, comma): numbers typed, formula-like texts not
  // formulas.
  const fs::path imported =
      ConvertWithLibreOffice(dir / "fromcsv.csv", dir, "xlsx", "CSV:44,34,76,1");
  const Workbook book = ReadWithOpenpyxl(imported);
  EXPECT_EQ(book.cells.at("0,1"), "s|General|关键词");
  EXPECT_EQ(book.cells.at("1,1"), "s|General|连衣裙");
  EXPECT_EQ(book.cells.at("1,2"), "n|General|120.0");
  EXPECT_EQ(book.cells.at("1,7"), "n|General|0.85");
  EXPECT_TRUE(book.cells.at("1,4").starts_with("n|")) << book.cells.at("1,4");
  EXPECT_TRUE(book.cells.at("1,4").ends_with("|0.1321")) << book.cells.at("1,4");
  EXPECT_EQ(book.cells.at("3,1"), "s|General|T恤,\"加厚\"");
  // LibreOffice's import keeps the quoted line break as a line feed.
  EXPECT_EQ(book.cells.at("7,1"), "s|General|行\\n换\\t表");
  for (const char* cell : {"2,1", "4,1", "5,1"}) {
    EXPECT_TRUE(book.cells.at(cell).starts_with("s|")) << cell << " " << book.cells.at(cell);
  }
}

// A list as searches leave it, saved by kwquery, saved again by LibreOffice as a workbook, as
// an Excel 97-2003 workbook and as CSV in GBK (character set 61, which LibreOffice writes
// as code page 936: 丟 as 81 47, € as 80), opens as the same list cell for cell.
TEST_F(ExternalReadersTest, ListResavedByLibreOfficeOpensTheSame) {
  KeywordTable list;
  test::AddRow(list, {"1", "连衣裙", "120", "300", "13.21%", "33.33333333333%", "4000", "0.85",
                      "2.5%", "33.3", "24.29"});
  test::AddRow(list, {"2", "T恤,\"加厚\" 丟€", "7", "", "", "", "", "", "", "inf", ""});
  test::AddRow(list, {"3", "-减肥", "0", "", "13.21", "", "", "", "", "", ""});
  test::AddRow(list, {"4", "@家 +号 '=引", "1", "2", "1.5%", "0%", "12345678901234", "0.1", "100%",
                      "", "3"});
  const fs::path saved = dir / "list.xlsx";
  ASSERT_FALSE(WriteXlsxFile(ReadListColumns(list), saved.string()));
  const std::vector<ListRow> expected = list.ReadRows();

  struct Resave {
    const char* target;
    const char* renamed;  // the name it is opened under
  };
  const Resave resaves[] = {
      {"xlsx:Calc MS Excel 2007 XML", "resaved.xlsx"},
      {"xls:MS Excel 97", "resaved.xls"},
      {"csv:Text - txt - csv (StarCalc):44,34,61,1", "resaved.csv"},
  };
  for (const Resave& resave : resaves) {
    const fs::path converted = ConvertWithLibreOffice(saved, dir, resave.target);
    fs::rename(converted, dir / resave.renamed);
    if (std::string(resave.renamed).ends_with(".csv")) {
      EXPECT_NE(ReadBytes(dir / resave.renamed).find("\xC1\xAC\xD2\xC2\xC8\xB9"), std::string::npos)
          << "not GBK";
    }
    KeywordTable reopened;
    test::FakeDesktop desktop;
    test::FakeWindow window;
    desktop.openAnswer = (dir / resave.renamed).string();
    OpenTable(reopened, desktop, window);
    EXPECT_EQ(window.Messages(), std::vector<Text>{G("打开成功：添加 4 行")}) << resave.target;
    const std::vector<ListRow> rows = reopened.ReadRows();
    ASSERT_EQ(rows.size(), expected.size()) << resave.target;
    for (std::size_t row = 0; row < rows.size(); ++row) {
      for (int column = 0; column < kColumnCount; ++column) {
        EXPECT_EQ(GbkToUtf8(rows[row].cells[column]), GbkToUtf8(expected[row].cells[column]))
            << resave.target << " row " << row << " column " << column;
      }
    }
  }
}

// A workbook LibreOffice wrote (shared strings, its own styles and part names), made from
// libreoffice-source.csv.
TEST(LibreOfficeFixtureTest, ReadsAWorkbookAnotherProgramWrote) {
  const TableRows read = ReadTableFile(std::string(KWQ_TEST_DATA) + "/data/libreoffice.xlsx");
  ASSERT_EQ(GbkToUtf8(read.error), "");
  ASSERT_EQ(read.rows.size(), 3u);
  const std::vector<KeywordRow> expected = {
      {"1", G("连衣裙"), "120", "300", "13.21%", "33.33333333333%", "4000", "0.85", "2.5%", "33.3",
       "24.29"},
      {"2", G("T恤 夏"), "0", "", "", "", "", "", "", "inf", ""},
      {"3", G("加厚,外套"), "12345678901234", "", "0%", "100%", "", "", "", "", ""},
  };
  EXPECT_EQ(read.rows, expected);
}

}  // namespace
}  // namespace kwq
