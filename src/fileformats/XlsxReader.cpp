#include <expat.h>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

#include "fileformats/CellNumbers.h"
#include "fileformats/Utf8Column.h"
#include "fileformats/XlsxFile.h"
#include "text/Codepage.h"

namespace kwq {
namespace {

// Unpacked parts larger than this are refused: a small file can unpack to gigabytes.
constexpr zip_uint64_t kMaxSheetBytes = 1ull << 30;
constexpr zip_uint64_t kMaxPartBytes = 256ull << 20;

// What a workbook may cost beyond its rows. Spreadsheets hold at most 32,767 characters in a
// cell (4 bytes each at most in UTF-8); a list has a shared string for at most every cell of
// its rows, and its texts are far shorter than these bounds. A few hundred KB of workbook
// could otherwise ask for gigabytes: many strings, one huge cell, or one long shared string
// used by every cell.
constexpr std::size_t kMaxCellBytes = std::size_t{32767} * 4;
constexpr std::size_t kMaxSharedStrings = 2 * kMaxTableRows;
constexpr std::size_t kMaxSharedTextBytes = 64u << 20;
constexpr std::size_t kMaxSheetTextBytes = 256u << 20;

constexpr const char* kTooLongCell = "单元格内容太长";
constexpr const char* kBadStructure = "工作表结构有误";

struct ZipCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
struct ParserFreer {
  void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

// Element names without their namespace prefix ("x:row" is "row").
std::string_view LocalName(const XML_Char* name) {
  std::string_view view(name);
  const std::size_t colon = view.rfind(':');
  return colon == std::string_view::npos ? view : view.substr(colon + 1);
}

const XML_Char* Attribute(const XML_Char** attributes, std::string_view wanted) {
  for (int i = 0; attributes[i] != nullptr; i += 2) {
    if (LocalName(attributes[i]) == wanted) return attributes[i + 1];
  }
  return nullptr;
}

// Receives the events of one XML part.
class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual void Start(std::string_view name, const XML_Char** attributes) = 0;
  virtual void End(std::string_view name) = 0;
  virtual void Characters(std::string_view) {}
  // Set by a handler to stop the parse with this reason (UTF-8).
  std::string failure;
};

enum class PartResult { kDone, kMissing, kFailed };

// Streams the part `name` of the archive through expat into `handler`.
PartResult ParsePart(zip_t* archive, const char* name, zip_uint64_t maxBytes, XmlHandler& handler,
                     std::string& reason) {
  zip_stat_t stat;
  if (zip_stat(archive, name, 0, &stat) != 0) return PartResult::kMissing;
  if ((stat.valid & ZIP_STAT_SIZE) && stat.size > maxBytes) {
    reason = "工作表太大";
    return PartResult::kFailed;
  }
  std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen(archive, name, 0));
  std::unique_ptr<XML_ParserStruct, ParserFreer> parser(XML_ParserCreate("UTF-8"));
  if (!file || !parser) {
    reason = "工作簿无法解压";
    return PartResult::kFailed;
  }
  // The handler's failure stops the parse at once, not at the end of the piece.
  struct Context {
    XmlHandler* handler;
    XML_Parser parser;
    void StopOnFailure() const {
      if (!handler->failure.empty()) XML_StopParser(parser, XML_FALSE);
    }
  } context{&handler, parser.get()};
  XML_SetUserData(parser.get(), &context);
  XML_SetElementHandler(
      parser.get(),
      [](void* data, const XML_Char* element, const XML_Char** attributes) {
        const auto* context = static_cast<Context*>(data);
        context->handler->Start(LocalName(element), attributes);
        context->StopOnFailure();
      },
      [](void* data, const XML_Char* element) {
        const auto* context = static_cast<Context*>(data);
        context->handler->End(LocalName(element));
        context->StopOnFailure();
      });
  XML_SetCharacterDataHandler(parser.get(), [](void* data, const XML_Char* text, int length) {
    const auto* context = static_cast<Context*>(data);
    context->handler->Characters(std::string_view(text, length));
    context->StopOnFailure();
  });
  // No spreadsheet writes a DTD; one can declare entities that expand a few bytes into
  // gigabytes. Refused before any of it is read.
  XML_SetStartDoctypeDeclHandler(
      parser.get(), [](void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        const auto* context = static_cast<Context*>(data);
        context->handler->failure = "工作簿含有 DTD，不是表格程序写的";
        context->StopOnFailure();
      });
  XML_SetEntityDeclHandler(
      parser.get(), [](void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                       const XML_Char*, const XML_Char*, const XML_Char*) {
        const auto* context = static_cast<Context*>(data);
        context->handler->failure = "工作簿含有 DTD，不是表格程序写的";
        context->StopOnFailure();
      });

  constexpr int kPieceBytes = 1 << 16;
  zip_uint64_t total = 0;
  for (;;) {
    // Unpacked straight into the parser's buffer, not copied there.
    void* buffer = XML_GetBuffer(parser.get(), kPieceBytes);
    if (buffer == nullptr) {
      reason = "内存不足";
      return PartResult::kFailed;
    }
    const zip_int64_t got = zip_fread(file.get(), buffer, kPieceBytes);
    if (got < 0) {
      reason = "工作簿已损坏";
      return PartResult::kFailed;
    }
    total += static_cast<zip_uint64_t>(got);
    if (total > maxBytes) {
      reason = "工作表太大";
      return PartResult::kFailed;
    }
    const XML_Status status = XML_ParseBuffer(parser.get(), static_cast<int>(got), got == 0);
    if (!handler.failure.empty()) {
      reason = handler.failure;
      return PartResult::kFailed;
    }
    if (status != XML_STATUS_OK) {
      reason = "工作簿的 XML 有误";
      return PartResult::kFailed;
    }
    if (got == 0) return PartResult::kDone;
  }
}

// xl/workbook.xml: the relationship id of the first sheet.
class WorkbookHandler : public XmlHandler {
 public:
  std::string firstSheetId;
  void Start(std::string_view name, const XML_Char** attributes) override {
    if (name != "sheet" || !firstSheetId.empty()) return;
    if (const XML_Char* id = Attribute(attributes, "id")) firstSheetId = id;
  }
  void End(std::string_view) override {}
};

// xl/_rels/workbook.xml.rels: where a relationship id points.
class RelationsHandler : public XmlHandler {
 public:
  explicit RelationsHandler(std::string id) : id_(std::move(id)) {}
  std::string target;
  void Start(std::string_view name, const XML_Char** attributes) override {
    const XML_Char* id = Attribute(attributes, "Id");
    const XML_Char* where = Attribute(attributes, "Target");
    if (name == "Relationship" && id != nullptr && where != nullptr && id_ == id) target = where;
  }
  void End(std::string_view) override {}

 private:
  std::string id_;
};

// The text of <t> elements (not phonetic runs) below each `item` element.
class TextCollector {
 public:
  void Start(std::string_view name) {
    if (name == "rPh") ++phonetic_;
    if (name == "t" && phonetic_ == 0) inText_ = true;
  }
  void End(std::string_view name) {
    if (name == "rPh") --phonetic_;
    if (name == "t") inText_ = false;
  }
  void Characters(std::string_view text, std::string& out) const {
    if (inText_) out.append(text);
  }

 private:
  int phonetic_ = 0;
  bool inText_ = false;
};

// xl/sharedStrings.xml.
class SharedStringsHandler : public XmlHandler {
 public:
  std::vector<std::string> strings;
  void Start(std::string_view name, const XML_Char**) override {
    if (name == "si") {
      if (inItem_) {
        failure = kBadStructure;  // a string inside a string
      } else if (strings.size() == kMaxSharedStrings) {
        failure = "共享字符串太多";
      }
      inItem_ = true;
      strings.emplace_back();
    }
    text_.Start(name);
  }
  void End(std::string_view name) override {
    if (name == "si") inItem_ = false;
    text_.End(name);
  }
  void Characters(std::string_view text) override {
    if (strings.empty() || !inItem_) return;
    const std::size_t before = strings.back().size();
    text_.Characters(text, strings.back());
    textBytes_ += strings.back().size() - before;
    if (strings.back().size() > kMaxCellBytes) {
      failure = kTooLongCell;
    } else if (textBytes_ > kMaxSharedTextBytes) {
      failure = "共享字符串太多";
    }
  }

 private:
  TextCollector text_;
  bool inItem_ = false;
  std::size_t textBytes_ = 0;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A cell text with the workbook's escapes resolved: characters XML cannot carry (CR, other
// control characters) are written "_x000D_", and "_x005F_" stands for "_".
std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
      int code = 0;
      for (std::size_t k = i + 2; k < i + 6 && code >= 0; ++k) {
        code = HexDigit(text[k]) < 0 ? -1 : code * 16 + HexDigit(text[k]);
      }
      if (code >= 0 && code < 0x80) {
        out += static_cast<char>(code);
        i += 6;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// Column index of a cell reference ("C7" is 2), or -1.
int ColumnOfReference(std::string_view reference) {
  int column = 0;
  std::size_t i = 0;
  for (; i < reference.size() && reference[i] >= 'A' && reference[i] <= 'Z' && i < 3; ++i) {
    column = column * 26 + (reference[i] - 'A' + 1);
  }
  return i == 0 ? -1 : column - 1;
}

// "C7" for column 2 of row 7.
std::string CellReference(int column, std::size_t row) {
  std::string letters;
  for (unsigned rest = static_cast<unsigned>(column) + 1; rest > 0; rest = (rest - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('A' + (rest - 1) % 26));
  }
  return letters + std::to_string(row);
}

Text NumberCellText(int column, std::string_view value, bool header) {
  // Titles and keywords have no percent form; a number there reads as a plain number.
  std::optional<Text> text = StoredCellText(header ? kColNumber : column, value);
  return text ? std::move(*text) : Utf8ToGbk(value);
}

// A cell's "t" attribute: what its value is.
enum class CellType {
  kNumber,   // "n", or no attribute
  kShared,   // "s": an index into the shared strings
  kBoolean,  // "b"
  kInline,   // "inlineStr": the text in the cell
  kOther,    // "str" (a formula's text), "e" (an error such as #DIV/0!): the value's text
};

CellType TypeOfCell(const XML_Char* type) {
  if (type == nullptr) return CellType::kNumber;
  const std::string_view name(type);
  if (name == "n") return CellType::kNumber;
  if (name == "s") return CellType::kShared;
  if (name == "b") return CellType::kBoolean;
  return name == "inlineStr" ? CellType::kInline : CellType::kOther;
}

// The first sheet: its rows, the first with content being the header.
class SheetHandler : public XmlHandler {
 public:
  // `shared`: the shared strings, in GBK.
  explicit SheetHandler(const std::vector<std::string>& shared) : shared_(shared) {}

  std::vector<Text> header;
  bool headerSeen = false;
  std::vector<KeywordRow> rows;
  std::size_t partBytes = 0;  // the sheet's unpacked size, as the archive gives it
  const std::vector<Text>& IgnoredTitles() const { return columns_.ignoredTitles; }

  // Elements stand only where a spreadsheet puts them, each row and cell once and in order:
  // anything else could be read as extra or shifted rows, so it is refused.
  void Start(std::string_view name, const XML_Char** attributes) override {
    if (name == "dimension") {
      ReserveRows(Attribute(attributes, "ref"));
    } else if (name == "sheetData") {
      if (sheetDataSeen_) failure = kBadStructure;
      sheetDataSeen_ = true;
      inSheetData_ = true;
    } else if (!inSheetData_) {
      return;  // extensions elsewhere may reuse these names ("xm:f")
    } else if (name == "row") {
      if (inRow_) {
        failure = kBadStructure;
        return;
      }
      inRow_ = true;
      const XML_Char* number = Attribute(attributes, "r");
      std::size_t next = rowNumber_ + 1;
      if (number != nullptr) {
        const std::string_view text(number);
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), next);
        if (error != std::errc() || end != text.data() + text.size() || next <= rowNumber_ ||
            next > kMaxSheetRows) {
          failure = kBadStructure;
          return;
        }
      }
      rowNumber_ = next;
      row_ = KeywordRow();
      rowUtf8_ = 0;
      rowColumns_ = 0;
      nextColumn_ = 0;
    } else if (name == "c") {
      if (!inRow_ || inCell_) {
        failure = kBadStructure;
        return;
      }
      const XML_Char* reference = nullptr;
      const XML_Char* type = nullptr;
      for (int i = 0; attributes[i] != nullptr; i += 2) {  // one pass: a sheet has millions
        const std::string_view attribute = LocalName(attributes[i]);
        if (attribute == "r" && reference == nullptr) reference = attributes[i + 1];
        if (attribute == "t" && type == nullptr) type = attributes[i + 1];
      }
      column_ = reference != nullptr ? ColumnOfReference(reference) : nextColumn_;
      if (column_ < nextColumn_ || column_ >= kMaxSheetColumns) {
        failure = kBadStructure;  // a cell repeated, or out of order
        return;
      }
      nextColumn_ = column_ + 1;
      type_ = TypeOfCell(type);
      value_.clear();
      inCell_ = true;
      formula_ = false;
      valueSeen_ = false;
    } else if (name == "v" || name == "f" || name == "is") {
      if (!inCell_ || inValue_ || (name == "v" && valueSeen_) || (name == "f" && formula_)) {
        failure = kBadStructure;
        return;
      }
      if (name == "v") {
        inValue_ = true;
        valueSeen_ = true;
      }
      if (name == "f") formula_ = true;
    }
    text_.Start(name);
  }

  void End(std::string_view name) override {
    if (!inSheetData_) return;
    text_.End(name);
    if (name == "v") {
      inValue_ = false;
    } else if (name == "c" && inCell_) {
      inCell_ = false;
      EndCell();
    } else if (name == "row" && inRow_) {
      inRow_ = false;
      EndRow();
    } else if (name == "sheetData") {
      inSheetData_ = false;
    }
  }

  void Characters(std::string_view text) override {
    if (!inCell_) return;
    if (inValue_) {
      value_.append(text);
    } else if (type_ == CellType::kInline) {
      text_.Characters(text, value_);
    }
    if (value_.size() > kMaxCellBytes) failure = kTooLongCell;
  }

 private:
  void EndCell() {
    if (!failure.empty() || column_ < 0) return;
    // A formula is read by the value saved with it; one saved without (a program that
    // leaves the calculation to the spreadsheet) cannot be read without calculating it.
    if (formula_ && !valueSeen_) {
      failure = "单元格 " + CellReference(column_, rowNumber_) + " 的公式没有保存的值";
      return;
    }
    // Where the cell goes: a header cell by its sheet column, a row's cell into the list's
    // column its title names; cells of left-out columns are counted, not read.
    int target = column_;
    if (headerSeen) {
      if (static_cast<std::size_t>(column_) < columns_.Width()) {
        target = columns_.listColumnOf[column_];
      } else {
        target = -1;
      }
    } else if (column_ >= kMaxHeaderColumns) {
      failure = "第一行不是关键词列表的表头";
      return;
    }
    Text text;
    bool utf8 = false;  // left in UTF-8 for ConvertTexts
    if (type_ == CellType::kShared) {
      std::size_t index = 0;
      const auto [end, error] =
          std::from_chars(value_.data(), value_.data() + value_.size(), index);
      if (error != std::errc() || index >= shared_.size()) {
        failure = "第 " + std::to_string(rowNumber_) + " 行：共享字符串不存在";
        return;
      }
      if (target < 0 && !shared_[index].empty()) rowColumns_ = std::max(rowColumns_, column_ + 1);
      if (target < 0) return;
      text = shared_[index];
    } else if (target < 0) {
      if (!value_.empty() || type_ == CellType::kBoolean) {
        rowColumns_ = std::max(rowColumns_, column_ + 1);
      }
      return;
    } else if (type_ == CellType::kNumber) {
      text = NumberCellText(target, value_, !headerSeen);
    } else if (type_ == CellType::kBoolean) {
      text = value_ == "1" ? "TRUE" : "FALSE";
    } else {  // inlineStr, str (a formula's text), e (an error such as #DIV/0!)
      text = Unescape(value_);
      // Converted with the sheet's other texts, unless it is in the header (checked at its
      // end) or holds a zero byte (its conversion ends there, and may be empty).
      utf8 = headerSeen && text.find('\0') == Text::npos;
      if (!utf8) text = Utf8ToGbk(text);
    }
    if (text.empty()) return;
    rowColumns_ = std::max(rowColumns_, column_ + 1);
    if (!headerSeen) {
      if (header.size() <= static_cast<std::size_t>(column_)) header.resize(column_ + 1);
      header[column_] = std::move(text);
      return;
    }
    textBytes_ += text.size();
    if (textBytes_ > kMaxSheetTextBytes) {
      failure = "工作表太大";
      return;
    }
    row_[target] = std::move(text);
    const unsigned bit = 1u << target;
    rowUtf8_ = utf8 ? rowUtf8_ | bit : rowUtf8_ & ~bit;
  }

  // The sheet's extent ("A1:K100001") tells how many rows to reserve.
  void ReserveRows(const XML_Char* extent) {
    if (extent == nullptr) return;
    std::string_view last(extent);
    last = last.substr(last.find(':') + 1);
    last.remove_prefix(std::min(last.find_first_of("0123456789"), last.size()));
    std::size_t count = 0;
    std::from_chars(last.data(), last.data() + last.size(), count);
    // A stored row takes a cell of at least 16 bytes of XML: the extent cannot ask for more.
    ReserveTableRows(rows, std::min(count, partBytes / 16));
  }

  void EndRow() {
    if (!failure.empty() || rowColumns_ == 0) return;
    if (!headerSeen) {
      header.resize(rowColumns_);
      HeaderMatch match = FindListColumns(header);
      if (!match.error.empty()) {
        failure = match.error;
      } else {
        columns_ = std::move(match.columns);
      }
      headerSeen = true;
      return;
    }
    if (static_cast<std::size_t>(rowColumns_) > columns_.Width()) {
      failure = "第 " + std::to_string(rowNumber_) + " 行：应有 " +
                std::to_string(columns_.Width()) + " 列，实有 " + std::to_string(rowColumns_) +
                " 列";
    } else if (rows.size() == kMaxTableRows) {
      failure = "行数超过上限";
    } else {
      rows.push_back(std::move(row_));
      for (int column = 0; column < kColumnCount; ++column) {
        if ((rowUtf8_ & (1u << column)) != 0) utf8Cells_.emplace_back(rows.size() - 1, column);
      }
    }
  }

 public:
  // The text cells still in UTF-8, in GBK: one conversion for the sheet, not one a cell.
  void ConvertTexts() {
    std::vector<Text*> texts;
    texts.reserve(utf8Cells_.size());
    for (const auto& [row, column] : utf8Cells_) texts.push_back(&rows[row][column]);
    Utf8TextsToGbk(texts);
    utf8Cells_.clear();
  }

 private:
  // A header wider than this is no list's (a sheet may have 16,384 columns).
  static constexpr int kMaxHeaderColumns = 1024;
  // The sheet's own limits.
  static constexpr std::size_t kMaxSheetRows = 1'048'576;
  static constexpr int kMaxSheetColumns = 16'384;

  const std::vector<std::string>& shared_;
  HeaderColumns columns_;  // once the header is seen
  TextCollector text_;
  std::size_t rowNumber_ = 0;
  KeywordRow row_;
  unsigned rowUtf8_ = 0;  // the row's cells still in UTF-8, a bit a column
  std::vector<std::pair<std::size_t, int>> utf8Cells_;  // rows' cells still in UTF-8
  int rowColumns_ = 0;
  int nextColumn_ = 0;
  int column_ = -1;
  CellType type_ = CellType::kNumber;
  std::string value_;
  bool inCell_ = false;
  bool inValue_ = false;
  bool formula_ = false;    // the cell has a formula
  bool valueSeen_ = false;  // and a value
  bool sheetDataSeen_ = false;
  bool inSheetData_ = false;
  bool inRow_ = false;
  std::size_t textBytes_ = 0;  // the texts of the rows read
};

// The first sheet's part name: through the workbook and its relationships, as other
// programs may name it differently.
std::string FirstSheetPart(zip_t* archive) {
  std::string reason;
  WorkbookHandler workbook;
  if (ParsePart(archive, "xl/workbook.xml", kMaxPartBytes, workbook, reason) != PartResult::kDone ||
      workbook.firstSheetId.empty()) {
    return {};
  }
  RelationsHandler relations(workbook.firstSheetId);
  if (ParsePart(archive, "xl/_rels/workbook.xml.rels", kMaxPartBytes, relations, reason) !=
      PartResult::kDone) {
    return {};
  }
  if (relations.target.starts_with('/')) return relations.target.substr(1);
  return relations.target.empty() ? std::string() : "xl/" + relations.target;
}

// The list in an opened workbook.
TableRows ReadWorkbook(zip_t* archive) {
  const std::string sheetPart = FirstSheetPart(archive);
  if (sheetPart.empty()) return ReadFailure("不是 xlsx 工作簿");

  std::string reason;
  SharedStringsHandler shared;
  if (ParsePart(archive, "xl/sharedStrings.xml", kMaxPartBytes, shared, reason) ==
      PartResult::kFailed) {
    return ReadFailure(reason);
  }
  std::vector<Text*> sharedTexts;
  for (std::string& text : shared.strings) {
    text = Unescape(text);
    sharedTexts.push_back(&text);
  }
  Utf8TextsToGbk(sharedTexts);
  SheetHandler sheet(shared.strings);
  if (zip_stat_t stat;
      zip_stat(archive, sheetPart.c_str(), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) != 0) {
    sheet.partBytes = stat.size;
  }
  switch (ParsePart(archive, sheetPart.c_str(), kMaxSheetBytes, sheet, reason)) {
    case PartResult::kDone:
      break;
    case PartResult::kMissing:
      return ReadFailure("工作簿里没有工作表");
    case PartResult::kFailed:
      return ReadFailure(reason);
  }
  if (!sheet.headerSeen) return ReadFailure("文件是空的");
  sheet.ConvertTexts();
  return {std::move(sheet.rows), {}, sheet.IgnoredTitles()};
}

}  // namespace

TableRows ReadXlsxFile(const std::string& path) {
  int openError = 0;
  std::unique_ptr<zip_t, ZipCloser> archive(zip_open(path.c_str(), ZIP_RDONLY, &openError));
  if (!archive) return ReadFailure("不是 xlsx 工作簿");
  return ReadWorkbook(archive.get());
}

TableRows ReadXlsxBytes(std::string_view bytes) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_error_fini(&error);
  if (source == nullptr) return ReadFailure("内存不足");
  zip_error_init(&error);
  std::unique_ptr<zip_t, ZipCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
  zip_error_fini(&error);
  if (!archive) {
    zip_source_free(source);  // the archive did not take it
    return ReadFailure("不是 xlsx 工作簿");
  }
  return ReadWorkbook(archive.get());
}

}  // namespace kwq
