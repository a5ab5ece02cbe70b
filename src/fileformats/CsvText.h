#pragma once
// The list as CSV in UTF-8, for spreadsheets on any system.

#include <functional>
#include <string>
#include <string_view>

#include "app/KeywordTable.h"
#include "fileformats/TableRows.h"

namespace kwq {

// A byte-order mark, the titles as the first record, then one record a row; comma
// separated, CR LF after each record. A field holding a comma, a quote, CR or LF is quoted
// and its quotes doubled. A text cell that a spreadsheet would take for a formula (it
// starts with "=", "+", "-", "@", TAB or CR) is written after an apostrophe, the
// spreadsheets' mark for "text as typed"; number cells are written as shown.
std::string BuildCsvText(const ListColumns& table);

// The same text in pieces of about a megabyte, in order, so that a file need not be held
// whole; `write` returns false to stop.
using CsvPieceWriter = std::function<bool(std::string_view piece)>;
void WriteCsvText(const ListColumns& table, const CsvPieceWriter& write);

// Reads CSV in UTF-8, GBK or UTF-16 (TextEncoding.h), LF or CR LF line ends: the list's
// header record (its columns found by their titles), then a record a row. The apostrophe
// added on writing is removed again; texts GBK cannot hold become "?".
TableRows ReadCsvText(std::string_view bytes);

}  // namespace kwq
