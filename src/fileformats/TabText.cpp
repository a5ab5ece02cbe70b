#include "fileformats/TabText.h"

#include <algorithm>
#include <optional>

#include "app/LargePages.h"
#include "fileformats/TextEncoding.h"
#include "text/Codepage.h"

namespace kwq {
namespace {

// Copies the field to `out` and a TAB after it; returns the position after the TAB.
char* PutField(char* out, std::string_view field) {
  char* const end = std::copy(field.begin(), field.end(), out);
  // TAB, CR and LF are single bytes that never occur inside a GBK character.
  std::replace_if(
      out, end, [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
  *end = '\t';
  return end + 1;
}

// The fields of one line into `fields` (kept between lines, so that no line allocates); a
// final TAB ends the last field rather than starting another.
void SplitFields(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  std::size_t start = 0;
  for (std::size_t tab = line.find('\t'); tab != std::string_view::npos;
       tab = line.find('\t', start)) {
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  if (start < line.size()) fields.push_back(line.substr(start));
}

// The header line, and room after it for `bodySize` bytes of rows: the size is known
// exactly, so the text is made in place, with no appends. Returns where the rows go.
char* StartText(Text& text, const std::vector<Text>& titles, std::size_t bodySize) {
  std::size_t size = 2 + bodySize;
  for (const Text& title : titles) size += title.size() + 1;
  text.reserve(size);
  AdviseLargePages(text.data(), text.capacity());
  MapPagesForWriting(text.data(), size);
  text.assign(size, '\0');
  char* out = text.data();
  for (const Text& title : titles) out = PutField(out, title);
  return std::copy_n("\r\n", 2, out);
}

}  // namespace

Text BuildExportText(const ListColumns& table) {
  const std::size_t columnCount = table.cells.size();
  std::size_t bodySize = 2 * table.rowCount;
  for (const PackedColumn& column : table.cells) bodySize += column.ByteCount() + table.rowCount;
  Text text;
  char* out = StartText(text, table.titles, bodySize);
  for (std::size_t row = 0; row < table.rowCount; ++row) {
    for (std::size_t column = 0; column < columnCount; ++column) {
      out = PutField(out, table.cells[column][row]);
    }
    out = std::copy_n("\r\n", 2, out);
  }
  text.resize(out - text.data());
  return text;
}

Text BuildExportText(KeywordTable& list) { return BuildExportText(ReadListColumns(list)); }

TableRows ReadTabText(std::string_view bytes) {
  DecodedText decoded = DecodeTextFile(bytes);
  if (decoded.binary) return ReadFailure("不是文本文件");
  if (decoded.badLine != 0) return LineFailure(decoded.badLine, kUnknownEncoding);
  // The list holds GBK; TAB, CR and LF stay where they were.
  if (decoded.encoding == TextEncoding::kUtf8) decoded.owned = Utf8ToGbk(decoded.Text());
  bytes = decoded.Text();
  TableRows table;
  ReserveTableRows(table.rows, std::count(bytes.begin(), bytes.end(), '\n') + 1);  // a row a line
  std::vector<std::string_view> fields;
  std::optional<HeaderColumns> header;
  std::size_t lineNumber = 0;
  for (std::size_t start = 0; start < bytes.size();) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty()) continue;

    SplitFields(line, fields);
    if (!header) {
      HeaderMatch match = FindListColumns(std::vector<Text>(fields.begin(), fields.end()));
      if (!match.error.empty()) return ReadFailure(match.error);
      header = std::move(match.columns);
      table.ignoredTitles = header->ignoredTitles;
      continue;
    }
    if (fields.size() != header->Width()) {
      return WrongColumnCount(lineNumber, fields.size(), header->Width());
    }
    if (table.rows.size() == kMaxTableRows) return ReadFailure("行数超过上限");
    KeywordRow& row = table.rows.emplace_back();
    if (header->inListOrder) {
      std::copy(fields.begin(), fields.end(), row.begin());
    } else {
      PlaceCells(*header, fields, row);
    }
  }
  if (!header) return ReadFailure("文件是空的");
  return table;
}

}  // namespace kwq
