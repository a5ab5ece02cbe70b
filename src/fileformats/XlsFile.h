#pragma once
// Excel 97–2003 workbooks (binary .xls, BIFF8 in an OLE2 compound file), as Excel and WPS
// save them: read through FreeXL, and formula cells by their saved values (XlsFormulas.h).

#include <string>
#include <string_view>

#include "fileformats/TableRows.h"

namespace kwq {

// Whether the bytes start as an OLE2 compound file, the container of binary workbooks.
bool StartsAsCompoundFile(std::string_view bytes);

// The first sheet of a binary workbook at `path` (UTF-8), whose bytes are `file`: the list's
// header row (columns found by their titles), then its rows. Numbers come back as the list's
// number texts, as the .xlsx reader gives them; texts GBK cannot hold become "?". Formula
// cells give the value the workbook saved with them.
TableRows ReadXlsFile(const std::string& path, std::string_view file);

}  // namespace kwq
