#pragma once
// 导出到表格: the result table saved as tab-separated GBK text (.xls), .xlsx or .csv.

#include <filesystem>
#include <optional>
#include <system_error>

#include "app/DesktopServices.h"
#include "app/KeywordTable.h"
#include "app/Reporter.h"
#include "fileformats/TabText.h"
#include "fileformats/TableRows.h"

namespace kwq {

// Writes the table over `path` in the format its extension names (fileformats/TableFile.h):
// through a temporary file that is flushed to disk and renamed.
std::error_code WriteTableFile(const ListColumns& table, const std::filesystem::path& path);

// Click on 导出到表格: reads the list, asks for a file name starting in the desktop folder
// (offering the file types of fileformats/TableFile.h), writes the file in the format its
// extension names and says "导出成功", or "导出失败" with the reason. A name without an
// extension gets the chosen type's; when that file exists, the seller is asked before it
// is replaced. Cancelling writes nothing and says nothing. True when the file was written.
bool ExportList(KeywordTable& list, DesktopServices& desktop, Reporter& reports);

// ExportList in two parts, so that the writing can run off the UI thread: the file asked
// for (nothing when cancelled, or when the seller keeps an existing file)...
std::optional<std::filesystem::path> AskExportPath(DesktopServices& desktop);
// ...and the outcome of writing it, said as ExportList says it. True when the file was written.
bool SayExportOutcome(std::error_code error, const std::filesystem::path& path, Reporter& reports);

}  // namespace kwq
