#include <freexl.h>

#include <array>
#include <charconv>
#include <memory>
#include <optional>

#include "fileformats/CellNumbers.h"
#include "fileformats/XlsFile.h"
#include "text/Codepage.h"

namespace kwq {
namespace {

constexpr std::string_view kCompoundFileSignature = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

struct WorkbookCloser {
  void operator()(const void* handle) const { freexl_close(handle); }
};

// A number as a spreadsheet stores it in .xlsx: the shortest decimal that reads back as the
// same double, so that both readers make the same list text of it.
Text NumberText(int column, double value) {
  std::array<char, 32> digits;
  const auto [end, error] = std::to_chars(digits.begin(), digits.end(), value);
  const std::string_view stored(digits.data(), error == std::errc() ? end - digits.data() : 0);
  std::optional<Text> text = StoredCellText(column, stored);
  return text ? std::move(*text) : Text(stored);
}

// The cell's text: numbers as the list's texts for `column` (a title is read as 编号 reads
// numbers), texts and dates as shown; nullopt when FreeXL cannot read it.
std::optional<Text> CellText(const void* workbook, unsigned row, unsigned short column,
                             int listColumn) {
  FreeXL_CellValue cell;
  if (freexl_get_cell_value(workbook, row, column, &cell) != FREEXL_OK) return std::nullopt;
  switch (cell.type) {
    case FREEXL_CELL_INT:
      return NumberText(listColumn, cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
      return NumberText(listColumn, cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
      return cell.value.text_value == nullptr ? Text() : Utf8ToGbk(cell.value.text_value);
    default:
      return Text();
  }
}

std::string Reference(unsigned row, unsigned short column) {
  std::string letters;
  for (unsigned rest = column + 1u; rest > 0; rest = (rest - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('A' + (rest - 1) % 26));
  }
  return letters + std::to_string(row + 1);
}

}  // namespace

bool StartsAsCompoundFile(std::string_view bytes) {
  return bytes.starts_with(kCompoundFileSignature);
}

TableRows ReadXlsFile(const std::string& path) {
  const void* opened = nullptr;
  const int status = freexl_open(path.c_str(), &opened);
  std::unique_ptr<const void, WorkbookCloser> workbook(opened);
  if (status != FREEXL_OK) {
    if (status == FREEXL_INSUFFICIENT_MEMORY) return ReadFailure("内存不足");
    return ReadFailure("不是 Excel 97-2003 工作簿，或已损坏");
  }
  unsigned int protectedWorkbook = 0;
  if (freexl_get_info(workbook.get(), FREEXL_BIFF_PASSWORD, &protectedWorkbook) == FREEXL_OK &&
      protectedWorkbook == FREEXL_BIFF_PASSWORD) {
    return ReadFailure("工作簿有密码保护");
  }
  unsigned int rowCount = 0;
  unsigned short columnCount = 0;
  if (freexl_select_active_worksheet(workbook.get(), 0) != FREEXL_OK ||
      freexl_worksheet_dimensions(workbook.get(), &rowCount, &columnCount) != FREEXL_OK) {
    return ReadFailure("工作簿里没有工作表");
  }

  TableRows table;
  std::optional<HeaderColumns> header;
  std::vector<Text> cells;
  for (unsigned row = 0; row < rowCount; ++row) {
    cells.assign(columnCount, Text());
    int usedColumns = 0;  // up to the last cell with content
    for (unsigned short column = 0; column < columnCount; ++column) {
      int listColumn = kColNumber;
      if (header) {
        listColumn = column < header->Width() ? header->listColumnOf[column] : kColNumber;
      }
      std::optional<Text> text = CellText(workbook.get(), row, column, listColumn);
      if (!text) return ReadFailure("单元格 " + Reference(row, column) + " 无法读取");
      if (text->empty()) continue;
      cells[column] = std::move(*text);
      usedColumns = column + 1;
    }
    if (usedColumns == 0) continue;  // an empty row
    if (!header) {
      cells.resize(usedColumns);
      HeaderMatch match = FindListColumns(cells);
      if (!match.error.empty()) return ReadFailure(match.error);
      header = std::move(match.columns);
      table.ignoredTitles = header->ignoredTitles;
      ReserveTableRows(table.rows, rowCount - row);
      continue;
    }
    if (static_cast<std::size_t>(usedColumns) > header->Width()) {
      return WrongColumnCount(row + 1, usedColumns, header->Width());
    }
    if (table.rows.size() == kMaxTableRows) return ReadFailure("行数超过上限");
    cells.resize(header->Width());
    PlaceCells(*header, cells, table.rows.emplace_back());
  }
  if (!header) return ReadFailure("文件是空的");
  return table;
}

}  // namespace kwq
