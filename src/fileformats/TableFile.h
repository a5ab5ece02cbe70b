#pragma once
// The three file kinds a list is saved in, and opening any of them.

#include <array>
#include <string>
#include <string_view>

#include "app/KeywordTable.h"
#include "fileformats/TableRows.h"

namespace kwq {

enum class FileFormat { kTabText, kXlsx, kCsv };

struct FileType {
  FileFormat format;
  const char* extension;  // without the dot
  const char* filter;     // as a file dialog lists it (UTF-8)
};

// In the order the save dialog offers them; the first is the default.
inline constexpr std::array<FileType, 3> kFileTypes = {{
    {FileFormat::kTabText, "xls", "制表符分隔文本 (*.xls)"},
    {FileFormat::kXlsx, "xlsx", "Excel 工作簿 (*.xlsx)"},
    {FileFormat::kCsv, "csv", "CSV UTF-8 (*.csv)"},
}};

// By the name's extension, in any case: ".xlsx" and ".csv" name those, anything else is
// tab-separated text.
FileFormat FormatOfPath(std::string_view path);

// Files larger than this are refused before a byte is read.
inline constexpr std::uintmax_t kMaxOpenBytes = 256ull << 20;

// Reads a saved list from `path` (UTF-8): its format by the extension, checked against
// its content; under any name but .xlsx, an Excel 97-2003 workbook is known by its bytes.
// Never fails by throwing; a failure carries the reason.
TableRows ReadTableFile(const std::string& path);

// Appends the rows after the list's last, numbered on from it; a row whose trimmed
// keyword is listed already is skipped. Returns the number of rows added.
int AppendTableRows(KeywordTable& list, const std::vector<KeywordRow>& rows);

}  // namespace kwq
