#include "fileformats/CsvText.h"

#include <algorithm>

#include "fileformats/CellNumbers.h"
#include "fileformats/Utf8Column.h"
#include "text/Codepage.h"

namespace kwq {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool LooksLikeFormula(std::string_view text) {
  return !text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos;
}

// Texts that get the apostrophe: formula-like ones, and ones that would read back as such
// after losing an apostrophe of their own (so reading gives back exactly what was written).
bool NeedsApostrophe(std::string_view text) {
  while (text.starts_with('\'')) text.remove_prefix(1);
  return LooksLikeFormula(text);
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

void AppendField(std::string& out, std::string_view field, bool apostrophe) {
  const bool quoted = field.find_first_of(",\"\r\n") != std::string_view::npos;
  if (quoted) out += '"';
  if (apostrophe) out += '\'';
  if (!quoted) {
    out += field;
    return;
  }
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    int length = lead < 0x80                    ? 1
                 : lead >= 0xC2 && lead <= 0xDF ? 2
                 : lead >= 0xE0 && lead <= 0xEF ? 3
                 : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                : 0;
    if (length == 0 || i + length > bytes.size()) return false;
    for (int k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

// Splits CSV into records of fields (UTF-8, quotes resolved); `lines` gets the line each
// record starts on. Returns the line of an unclosed quote, or 0.
class CsvParser {
 public:
  explicit CsvParser(std::string_view bytes) : bytes_(bytes) {}

  bool AtEnd() const { return pos_ >= bytes_.size(); }
  std::size_t Line() const { return line_; }

  // The next record; false with `error` set when it is malformed.
  bool Next(std::vector<std::string>& fields, const char*& error) {
    fields.clear();
    std::string field;
    for (;;) {
      if (pos_ < bytes_.size() && bytes_[pos_] == '"') {
        const std::size_t quoteLine = line_;
        ++pos_;
        for (;;) {
          if (pos_ >= bytes_.size()) {
            line_ = quoteLine;
            error = "引号没有闭合";
            return false;
          }
          const char c = bytes_[pos_++];
          if (c == '"') {
            if (pos_ < bytes_.size() && bytes_[pos_] == '"') {
              field += '"';
              ++pos_;
              continue;
            }
            break;
          }
          if (c == '\n') ++line_;
          field += c;
        }
        if (pos_ < bytes_.size() && bytes_[pos_] != ',' && bytes_[pos_] != '\r' &&
            bytes_[pos_] != '\n') {
          error = "引号后还有字符";
          return false;
        }
      } else {
        const std::size_t end = std::min(bytes_.find_first_of(",\r\n\"", pos_), bytes_.size());
        field.append(bytes_.substr(pos_, end - pos_));
        pos_ = end;
        if (pos_ < bytes_.size() && bytes_[pos_] == '"') {
          error = "字段中间有引号";
          return false;
        }
      }
      fields.push_back(std::move(field));
      field.clear();
      if (pos_ >= bytes_.size()) return true;
      const char separator = bytes_[pos_++];
      if (separator == ',') continue;
      if (separator == '\r' && pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
      ++line_;
      return true;
    }
  }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
};

Text FieldToGbk(std::string_view utf8) { return IsAscii(utf8) ? Text(utf8) : Utf8ToGbk(utf8); }

}  // namespace

void WriteCsvText(const ListColumns& table, const CsvPieceWriter& write) {
  constexpr std::size_t kPieceBytes = 1 << 20;
  const std::size_t columnCount = table.cells.size();
  std::string piece(kByteOrderMark);
  piece.reserve(kPieceBytes + 4096);
  // The apostrophe goes before texts a spreadsheet would take for a formula, unless they
  // are numbers ("-5"): judged on the list's text, as the .xlsx writer does.
  const auto appendRecord = [&](auto utf8Of, auto gbkOf) {
    for (std::size_t column = 0; column < columnCount; ++column) {
      if (column > 0) piece += ',';
      const std::string_view field = utf8Of(column);
      AppendField(piece, field,
                  NeedsApostrophe(field) && !CellValue(static_cast<int>(column), gbkOf(column)));
    }
    piece += "\r\n";
  };
  std::vector<Text> titles;
  for (const Text& title : table.titles) titles.push_back(CellToUtf8(title));
  appendRecord([&](std::size_t column) -> std::string_view { return titles[column]; },
               [&](std::size_t column) -> std::string_view { return table.titles[column]; });
  const std::vector<Utf8Column> columns(table.cells.begin(), table.cells.end());
  for (std::size_t row = 0; row < table.rowCount; ++row) {
    appendRecord([&](std::size_t column) { return columns[column][row]; },
                 [&](std::size_t column) { return table.cells[column][row]; });
    if (piece.size() >= kPieceBytes) {
      if (!write(piece)) return;
      piece.clear();
    }
  }
  write(piece);
}

std::string BuildCsvText(const ListColumns& table) {
  std::string text;
  WriteCsvText(table, [&](std::string_view piece) {
    text += piece;
    return true;
  });
  return text;
}

TableRows ReadCsvText(std::string_view bytes) {
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  if (bytes.find('\0') != std::string_view::npos || !IsValidUtf8(bytes)) {
    return ReadFailure("不是 UTF-8 文本");
  }
  CsvParser parser(bytes);
  TableRows table;
  // At most one record a line: reserved at once, so that the rows are not copied as the
  // vector grows.
  table.rows.reserve(
      std::min<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n') + 1, kMaxTableRows));
  bool headerSeen = false;
  std::vector<std::string> fields;
  while (!parser.AtEnd()) {
    const std::size_t line = parser.Line();
    const char* error = nullptr;
    if (!parser.Next(fields, error)) return LineFailure(parser.Line(), error);
    if (fields.size() == 1 && fields[0].empty()) continue;  // an empty line
    if (!headerSeen) {
      std::vector<Text> titles;
      titles.reserve(fields.size());
      for (const std::string& field : fields) titles.push_back(FieldToGbk(field));
      if (!IsListHeader(titles)) return ReadFailure("第一行不是关键词列表的表头");
      headerSeen = true;
      continue;
    }
    if (fields.size() != kColumnCount) return WrongColumnCount(line, fields.size());
    if (table.rows.size() == kMaxTableRows) return ReadFailure("行数超过上限");
    KeywordRow& row = table.rows.emplace_back();
    for (int column = 0; column < kColumnCount; ++column) {
      std::string_view field = fields[column];
      if (field.starts_with('\'') && NeedsApostrophe(field.substr(1)) &&
          !CellValue(column, FieldToGbk(field.substr(1)))) {
        field.remove_prefix(1);
      }
      row[column] = FieldToGbk(field);
    }
  }
  if (!headerSeen) return ReadFailure("文件是空的");
  return table;
}

}  // namespace kwq
