#include "fileformats/CsvText.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "fileformats/CellNumbers.h"
#include "fileformats/TextEncoding.h"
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

// Whether a field must be quoted: it holds a comma, a quote, CR or LF.
bool NeedsQuotes(std::string_view field) {
  static constexpr auto kSpecial = [] {
    std::array<bool, 256> special{};
    for (const unsigned char c : std::string_view(",\"\r\n")) special[c] = true;
    return special;
  }();
  return std::any_of(field.begin(), field.end(),
                     [](char c) { return kSpecial[static_cast<unsigned char>(c)]; });
}

// The record buffer, written through a cursor: a field costs a copy, not a string append.
class RecordWriter {
 public:
  explicit RecordWriter(std::size_t capacity)
      : buffer_(std::make_unique_for_overwrite<char[]>(capacity)), capacity_(capacity) {}

  std::string_view Written() const { return {buffer_.get(), used_}; }
  void Clear() { used_ = 0; }
  // Room for `bytes` more.
  void Reserve(std::size_t bytes) {
    if (used_ + bytes <= capacity_) return;
    capacity_ = std::max(used_ + bytes, capacity_ * 2);
    auto larger = std::make_unique_for_overwrite<char[]>(capacity_);
    std::memcpy(larger.get(), buffer_.get(), used_);
    buffer_ = std::move(larger);
  }
  // These write within what Reserve made room for.
  void Put(char c) { buffer_[used_++] = c; }
  void Put(std::string_view text) {
    if (text.empty()) return;  // its data may be null
    std::memcpy(buffer_.get() + used_, text.data(), text.size());
    used_ += text.size();
  }
  // At most 2 × the field's size + 3 bytes.
  void PutField(std::string_view field, bool apostrophe) {
    if (!NeedsQuotes(field)) {
      if (apostrophe) Put('\'');
      Put(field);
      return;
    }
    Put('"');
    if (apostrophe) Put('\'');
    for (const char c : field) {
      if (c == '"') Put('"');
      Put(c);
    }
    Put('"');
  }

 private:
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t used_ = 0;
};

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
  RecordWriter out(kPieceBytes + (64 << 10));
  out.Reserve(kByteOrderMark.size());
  out.Put(kByteOrderMark);
  // The apostrophe goes before texts a spreadsheet would take for a formula, unless they
  // are numbers ("-5"): judged on the list's text, as the .xlsx writer does.
  std::vector<std::string_view> fields(columnCount);
  const auto appendRecord = [&](auto utf8Of, auto gbkOf) {
    std::size_t bytes = 2 + columnCount;
    for (std::size_t column = 0; column < columnCount; ++column) {
      fields[column] = utf8Of(column);
      bytes += 2 * fields[column].size() + 3;
    }
    out.Reserve(bytes);
    for (std::size_t column = 0; column < columnCount; ++column) {
      if (column > 0) out.Put(',');
      const std::string_view field = fields[column];
      out.PutField(field,
                   NeedsApostrophe(field) && !CellValue(static_cast<int>(column), gbkOf(column)));
    }
    out.Put("\r\n");
  };
  std::vector<Text> titles;
  for (const Text& title : table.titles) titles.push_back(CellToUtf8(title));
  appendRecord([&](std::size_t column) -> std::string_view { return titles[column]; },
               [&](std::size_t column) -> std::string_view { return table.titles[column]; });
  const std::vector<Utf8Column> columns(table.cells.begin(), table.cells.end());
  for (std::size_t row = 0; row < table.rowCount; ++row) {
    appendRecord([&](std::size_t column) { return columns[column][row]; },
                 [&](std::size_t column) { return table.cells[column][row]; });
    if (out.Written().size() >= kPieceBytes) {
      if (!write(out.Written())) return;
      out.Clear();
    }
  }
  write(out.Written());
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
  const DecodedText decoded = DecodeTextFile(bytes);
  if (decoded.binary) return ReadFailure("不是文本文件");
  if (decoded.badLine != 0) return LineFailure(decoded.badLine, kUnknownEncoding);
  bytes = decoded.Text();
  // Commas, quotes and line ends are single bytes in GBK as in UTF-8 (a GBK trail byte is
  // 0x40 or above), so the records split alike and GBK fields need no conversion.
  const bool gbk = decoded.encoding == TextEncoding::kGbk;
  const auto toGbk = [gbk](std::string_view field) {
    return gbk ? Text(field) : FieldToGbk(field);
  };
  CsvParser parser(bytes);
  TableRows table;
  // At most one record a line.
  ReserveTableRows(table.rows, std::count(bytes.begin(), bytes.end(), '\n') + 1);
  std::optional<HeaderColumns> header;
  std::vector<std::string> fields;
  std::vector<Text> cells;
  while (!parser.AtEnd()) {
    const std::size_t line = parser.Line();
    const char* error = nullptr;
    if (!parser.Next(fields, error)) return LineFailure(parser.Line(), error);
    if (fields.size() == 1 && fields[0].empty()) continue;  // an empty line
    if (!header) {
      std::vector<Text> titles;
      titles.reserve(fields.size());
      for (const std::string& field : fields) titles.push_back(toGbk(field));
      HeaderMatch match = FindListColumns(titles);
      if (!match.error.empty()) return ReadFailure(match.error);
      header = std::move(match.columns);
      table.ignoredTitles = header->ignoredTitles;
      continue;
    }
    if (fields.size() != header->Width()) {
      return WrongColumnCount(line, fields.size(), header->Width());
    }
    if (table.rows.size() == kMaxTableRows) return ReadFailure("行数超过上限");
    cells.resize(fields.size());
    for (std::size_t column = 0; column < fields.size(); ++column) {
      const int listColumn = header->listColumnOf[column];
      if (listColumn < 0) continue;
      std::string_view field = fields[column];
      if (field.starts_with('\'') && NeedsApostrophe(field.substr(1)) &&
          !CellValue(listColumn, toGbk(field.substr(1)))) {
        field.remove_prefix(1);
      }
      cells[column] = toGbk(field);
    }
    PlaceCells(*header, cells, table.rows.emplace_back());
  }
  if (!header) return ReadFailure("文件是空的");
  return table;
}

}  // namespace kwq
