#include "fileformats/XlsFormulas.h"

#include <array>
#include <cstring>
#include <optional>

#include "fileformats/CompoundFile.h"

namespace kwq {
namespace {

// BIFF record types.
constexpr std::uint16_t kFormula = 0x0006;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kString = 0x0207;
constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kBiff8 = 0x0600;

std::uint16_t Read16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                    static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

std::uint32_t Read32(std::string_view bytes, std::size_t at) {
  return Read16(bytes, at) | std::uint32_t{Read16(bytes, at + 2)} << 16;
}

struct Record {
  std::uint16_t type = 0;
  std::string_view data;
};

// The records of a stream from an offset on, one at a time.
class Records {
 public:
  Records(std::string_view stream, std::size_t at) : stream_(stream), at_(at) {}
  std::optional<Record> Next() {
    if (at_ > stream_.size() || stream_.size() - at_ < 4) return std::nullopt;
    const std::uint16_t type = Read16(stream_, at_);
    const std::uint16_t size = Read16(stream_, at_ + 2);
    if (stream_.size() - at_ - 4 < size) return std::nullopt;
    const Record record{type, stream_.substr(at_ + 4, size)};
    at_ += 4 + std::size_t{size};
    return record;
  }
  std::optional<Record> Peek() const { return Records(*this).Next(); }

 private:
  std::string_view stream_;
  std::size_t at_;
};

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A BIFF8 string of `count` characters from `data` on, continued in the CONTINUE records
// after it (each piece starts with its own flag byte: 1 for two bytes a character, 0 for
// one); as UTF-8, or nullopt when the records end first.
std::optional<std::string> ReadBiffString(std::string_view data, std::size_t count,
                                          Records& records) {
  std::string out;
  std::u16string units;
  while (units.size() < count) {
    if (data.empty()) return std::nullopt;
    const bool wide = (data[0] & 1) != 0;
    data.remove_prefix(1);
    const std::size_t width = wide ? 2 : 1;
    for (; !data.empty() && units.size() < count; data.remove_prefix(width)) {
      if (data.size() < width) return std::nullopt;
      units += wide ? static_cast<char16_t>(Read16(data, 0))
                    : static_cast<char16_t>(static_cast<std::uint8_t>(data[0]));
    }
    if (units.size() < count) {
      const std::optional<Record> next = records.Next();
      if (!next || next->type != kContinue) return std::nullopt;
      data = next->data;
    }
  }
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    const bool high = c >= 0xD800 && c <= 0xDBFF;
    if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // a lone surrogate
    }
    AppendUtf8(c, out);
  }
  return out;
}

std::string_view ErrorText(std::uint8_t code) {
  switch (code) {
    case 0x00:
      return "#NULL!";
    case 0x07:
      return "#DIV/0!";
    case 0x0F:
      return "#VALUE!";
    case 0x17:
      return "#REF!";
    case 0x1D:
      return "#NAME?";
    case 0x24:
      return "#NUM!";
    default:
      return "#N/A";
  }
}

// The value a FORMULA record saved: eight bytes of a double, or, where its last two bytes
// are FFFF, a type in its first byte (0 text in the STRING record after it, 1 truth value,
// 2 error, 3 empty text).
std::optional<FormulaValue> ValueOf(std::string_view result, bool biff8, Records& records) {
  FormulaValue value;
  if (Read16(result, 6) != 0xFFFF) {
    std::memcpy(&value.number, result.data(), sizeof value.number);  // little-endian IEEE
    return value;
  }
  value.kind = FormulaValue::Kind::kText;
  switch (static_cast<std::uint8_t>(result[0])) {
    case 0: {
      // The STRING record follows, maybe after a shared or array formula's record.
      std::optional<Record> next = records.Peek();
      while (next && next->type != kString && next->type != kFormula && next->type != kEof) {
        records.Next();
        next = records.Peek();
      }
      if (!next || next->type != kString) return std::nullopt;
      records.Next();
      std::optional<std::string> text;
      if (biff8 && next->data.size() >= 2) {
        text = ReadBiffString(next->data.substr(2), Read16(next->data, 0), records);
      }
      if (!text) value.kind = FormulaValue::Kind::kUnreadable;
      value.utf8 = text.value_or("");
      return value;
    }
    case 1:
      value.utf8 = result[2] != 0 ? "TRUE" : "FALSE";
      return value;
    case 2:
      value.utf8 = ErrorText(static_cast<std::uint8_t>(result[2]));
      return value;
    default:
      return std::nullopt;  // empty text: the cell stays empty
  }
}

// Where the first worksheet's records start, from the workbook globals' BOUNDSHEET records
// (sheet type 0 is a worksheet); whether the workbook is BIFF8.
std::optional<std::size_t> FirstWorksheet(std::string_view stream, bool& biff8) {
  Records records(stream, 0);
  const std::optional<Record> bof = records.Next();
  if (!bof || bof->type != kBof || bof->data.size() < 2) return std::nullopt;
  biff8 = Read16(bof->data, 0) == kBiff8;
  for (std::optional<Record> record = records.Next(); record && record->type != kEof;
       record = records.Next()) {
    if (record->type == kBoundSheet && record->data.size() >= 6 && record->data[5] == 0) {
      return Read32(record->data, 0);
    }
  }
  return std::nullopt;
}

}  // namespace

FormulaValues ReadFormulaValues(std::string_view file) {
  FormulaValues values;
  std::optional<std::string> stream = ReadCompoundStream(file, "Workbook");
  if (!stream) stream = ReadCompoundStream(file, "Book");  // BIFF5 and older
  if (!stream) return values;
  bool biff8 = false;
  const std::optional<std::size_t> sheet = FirstWorksheet(*stream, biff8);
  if (!sheet) return values;
  Records records(*stream, *sheet);
  const std::optional<Record> bof = records.Next();
  if (!bof || bof->type != kBof) return values;
  for (std::optional<Record> record = records.Next(); record && record->type != kEof;
       record = records.Next()) {
    if (record->type != kFormula || record->data.size() < 14) continue;
    const unsigned row = Read16(record->data, 0);
    const unsigned column = Read16(record->data, 2);
    if (std::optional<FormulaValue> value = ValueOf(record->data.substr(6, 8), biff8, records)) {
      values[{row, column}] = std::move(*value);
    }
  }
  return values;
}

}  // namespace kwq
