#include <xlsxwriter.h>
#include <zip.h>

#include <map>
#include <memory>

#include "fileformats/CellNumbers.h"
#include "fileformats/Utf8Column.h"
#include "fileformats/XlsxFile.h"
#include "text/Codepage.h"

#ifndef _WIN32
#include <clocale>
#define KWQ_THREAD_LOCALE 1
#endif

namespace kwq {
namespace {

class XlsxErrorCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "xlsx"; }
  std::string message(int code) const override {
    return lxw_strerror(static_cast<lxw_error>(code));
  }
};

std::error_code MakeError(lxw_error error) {
  static const XlsxErrorCategory category;
  return {static_cast<int>(error), category};
}

// The writer prints numbers with printf, which follows the C locale's decimal mark; this
// thread uses "." while it writes, whatever locale a window set.
class ClassicNumbers {
 public:
#ifdef KWQ_THREAD_LOCALE
  ClassicNumbers() : classic_(newlocale(LC_NUMERIC_MASK, "C", nullptr)) {
    if (classic_ != nullptr) previous_ = uselocale(classic_);
  }
  ~ClassicNumbers() {
    if (classic_ == nullptr) return;
    uselocale(previous_);
    freelocale(classic_);
  }

 private:
  locale_t classic_;
  locale_t previous_ = nullptr;
#endif
};

struct WorkbookCloser {
  void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};

// Percent formats by the number of decimals the list shows ("0.00%"); one for exponents.
class PercentFormats {
 public:
  explicit PercentFormats(lxw_workbook* workbook) : workbook_(workbook) {}
  lxw_format* For(int decimals) {
    lxw_format*& format = formats_[decimals];
    if (format == nullptr) {
      format = workbook_add_format(workbook_);
      const std::string code = decimals < 0    ? "0.############%"
                               : decimals == 0 ? "0%"
                                               : "0." + std::string(decimals, '0') + "%";
      format_set_num_format(format, code.c_str());
    }
    return format;
  }

 private:
  lxw_workbook* workbook_;
  std::map<int, lxw_format*> formats_;
};

// The writer keeps the rows in a temporary file of its own until it closes the workbook,
// and does not check those writes: with the disk (or the temporary folder) full, it packs
// what got written and reports success. So the sheet in the finished workbook is counted:
// it must end whole and hold every cell written, one "<c " element each.
std::error_code CheckSheetCells(const std::string& path, std::size_t expectedCells) {
  const std::error_code incomplete = std::make_error_code(std::errc::io_error);
  int openError = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &openError);
  if (archive == nullptr) return incomplete;
  const std::unique_ptr<zip_t, decltype(&zip_discard)> closeArchive(archive, &zip_discard);
  zip_file_t* sheet = zip_fopen(archive, "xl/worksheets/sheet1.xml", 0);
  if (sheet == nullptr) return incomplete;
  const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> closeSheet(sheet, &zip_fclose);
  constexpr std::string_view kCell = "<c ";
  constexpr std::string_view kEnd = "</worksheet>";
  std::size_t cells = 0;
  std::string carry;  // the last bytes of the piece before: an element may span two
  std::string piece(1 << 16, '\0');
  for (;;) {
    const zip_int64_t got = zip_fread(sheet, piece.data(), piece.size());
    if (got < 0) return incomplete;
    if (got == 0) break;
    const std::string text = carry + piece.substr(0, static_cast<std::size_t>(got));
    for (std::size_t at = text.find(kCell); at != std::string::npos;
         at = text.find(kCell, at + kCell.size())) {
      // A match that lies wholly in the carried bytes was counted with the piece before.
      if (at + kCell.size() > carry.size()) ++cells;
    }
    carry = text.substr(text.size() - std::min(text.size(), kEnd.size()));
  }
  if (carry != kEnd || cells != expectedCells) return incomplete;
  return {};
}

}  // namespace

std::error_code WriteXlsxFile(const ListColumns& table, const std::string& path,
                              const XlsxOptions& options) {
  const ClassicNumbers classicNumbers;
  lxw_workbook_options workbookOptions{};
  workbookOptions.constant_memory = LXW_TRUE;
  lxw_workbook* workbook = workbook_new_opt(path.c_str(), &workbookOptions);
  if (workbook == nullptr) return MakeError(LXW_ERROR_CREATING_XLSX_FILE);
  std::unique_ptr<lxw_workbook, WorkbookCloser> closeOnFailure(workbook);

  lxw_doc_properties properties{};
  properties.created = options.created;
  if (lxw_error error = workbook_set_properties(workbook, &properties)) return MakeError(error);
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, "关键词");
  if (sheet == nullptr) return MakeError(LXW_ERROR_MEMORY_MALLOC_FAILED);

  const int columnCount = std::min(static_cast<int>(table.cells.size()), kColumnCount);
  const std::size_t rowCount = table.rowCount;
  if (rowCount >= LXW_ROW_MAX) return MakeError(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);

  lxw_format* bold = workbook_add_format(workbook);
  format_set_bold(bold);
  PercentFormats percent(workbook);
  for (int column = 0; column < columnCount; ++column) {
    worksheet_set_column_pixels(sheet, column, column, options.widths[column], nullptr);
  }
  worksheet_freeze_panes(sheet, 1, 0);
  if (columnCount > 0) {
    if (lxw_error error = worksheet_autofilter(sheet, 0, 0, rowCount, columnCount - 1)) {
      return MakeError(error);
    }
  }

  for (int column = 0; column < columnCount; ++column) {
    const Text title = GbkToUtf8(table.titles[column]);
    if (lxw_error error = worksheet_write_string(sheet, 0, column, title.c_str(), bold)) {
      return MakeError(error);
    }
  }
  std::vector<Utf8Column> utf8(table.cells.begin(), table.cells.begin() + columnCount);
  std::string stringCell;  // the writer wants zero-terminated texts
  // Every title is a cell (an empty one keeps its bold format); empty cells are not.
  std::size_t cellsWritten = static_cast<std::size_t>(columnCount);
  for (std::size_t row = 0; row < rowCount; ++row) {
    const auto sheetRow = static_cast<lxw_row_t>(row + 1);
    for (int column = 0; column < columnCount; ++column) {
      const std::string_view cell = table.cells[column][row];
      if (cell.empty()) continue;
      lxw_error error = LXW_NO_ERROR;
      if (const std::optional<double> value = CellValue(column, cell)) {
        lxw_format* format = KindOfColumn(column) == CellKind::kPercent
                                 ? percent.For(PercentDecimals(cell))
                                 : nullptr;
        error = worksheet_write_number(sheet, sheetRow, column, *value, format);
      } else {
        // A string cell: the text as shown, never read as a formula.
        stringCell = utf8[column][row];
        error = worksheet_write_string(sheet, sheetRow, column, stringCell.c_str(), nullptr);
      }
      if (error) return MakeError(error);
      ++cellsWritten;
    }
  }
  static_cast<void>(closeOnFailure.release());  // closed just below, whatever the outcome
  if (const lxw_error error = workbook_close(workbook)) return MakeError(error);
  return CheckSheetCells(path, cellsWritten);
}

}  // namespace kwq
