#include <freexl.h>

#ifndef _WIN32
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

#include "fileformats/CellNumbers.h"
#include "fileformats/XlsFile.h"
#include "fileformats/XlsFormulas.h"
#include "text/Codepage.h"

namespace kwq {
namespace {

constexpr std::string_view kCompoundFileSignature = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

struct WorkbookCloser {
  void operator()(const void* handle) const { freexl_close(handle); }
};

// A number as a spreadsheet stores it in .xlsx: the shortest decimal that reads back as the
// same double, so that both readers make the same list text of it.
Text NumberText(int column, double value) {
  std::array<char, 32> digits;
  const auto [end, error] = std::to_chars(digits.begin(), digits.end(), value);
  const std::string_view stored(digits.data(), error == std::errc() ? end - digits.data() : 0);
  std::optional<Text> text = StoredCellText(column, stored);
  return text ? std::move(*text) : Text(stored);
}

// FreeXL's cells of the first sheet, row by row, as plain values: what the child process
// sends back. Texts are UTF-8, as FreeXL gives them.
enum class RawKind : char { kEmpty, kNumber, kText, kUnreadable };

struct RawSheet {
  int status = FREEXL_OK;  // of opening the workbook, or a reason code below
  bool passwordProtected = false;
  bool noSheet = false;
  unsigned rows = 0;
  unsigned short columns = 0;
  std::string cells;  // per cell: a kind byte, then 8 bytes of double or 4 of length + text
};

void PutBytes(std::string& out, const void* data, std::size_t size) {
  out.append(static_cast<const char*>(data), size);
}

void PutText(std::string& out, std::string_view text) {
  const auto length = static_cast<std::uint32_t>(text.size());
  out += static_cast<char>(RawKind::kText);
  PutBytes(out, &length, sizeof length);
  out += text;
}

void PutNumber(std::string& out, double number) {
  out += static_cast<char>(RawKind::kNumber);
  PutBytes(out, &number, sizeof number);
}

// A formula cell, which FreeXL gives as empty, by the value saved with it.
void PutFormulaValue(std::string& out, const FormulaValue& value) {
  switch (value.kind) {
    case FormulaValue::Kind::kNumber:
      PutNumber(out, value.number);
      break;
    case FormulaValue::Kind::kText:
      PutText(out, value.utf8);
      break;
    case FormulaValue::Kind::kUnreadable:
      out += static_cast<char>(RawKind::kUnreadable);
      break;
  }
}

// Reads the workbook at `path`, whose bytes are `file`, through FreeXL into `sheet`.
void ReadRawSheet(const std::string& path, std::string_view file, RawSheet& sheet) {
  const void* opened = nullptr;
  sheet.status = freexl_open(path.c_str(), &opened);
  std::unique_ptr<const void, WorkbookCloser> workbook(opened);
  if (sheet.status != FREEXL_OK) return;
  unsigned int password = 0;
  if (freexl_get_info(workbook.get(), FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK &&
      password == FREEXL_BIFF_PASSWORD) {
    sheet.passwordProtected = true;
    return;
  }
  if (freexl_select_active_worksheet(workbook.get(), 0) != FREEXL_OK ||
      freexl_worksheet_dimensions(workbook.get(), &sheet.rows, &sheet.columns) != FREEXL_OK) {
    sheet.noSheet = true;
    return;
  }
  const FormulaValues formulas = ReadFormulaValues(file);
  for (unsigned row = 0; row < sheet.rows; ++row) {
    for (unsigned short column = 0; column < sheet.columns; ++column) {
      FreeXL_CellValue cell;
      if (freexl_get_cell_value(workbook.get(), row, column, &cell) != FREEXL_OK) {
        sheet.cells += static_cast<char>(RawKind::kUnreadable);
        continue;
      }
      switch (cell.type) {
        case FREEXL_CELL_INT:
          PutNumber(sheet.cells, cell.value.int_value);
          break;
        case FREEXL_CELL_DOUBLE:
          PutNumber(sheet.cells, cell.value.double_value);
          break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
          PutText(sheet.cells, cell.value.text_value == nullptr ? "" : cell.value.text_value);
          break;
        default:
          if (const auto formula = formulas.find({row, column}); formula != formulas.end()) {
            PutFormulaValue(sheet.cells, formula->second);
          } else {
            sheet.cells += static_cast<char>(RawKind::kEmpty);
          }
      }
    }
  }
}

#ifndef _WIN32
// FreeXL reads outside its buffers on some damaged files (found by fuzzing its use here), so
// on systems that can fork it runs in a child process: a file that crashes it, or takes too
// long, costs that process alone and is refused. The child touches no lock the program's
// other threads may hold (it converts no text) and ends with _exit.
constexpr int kChildSeconds = 3;

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// The child's answer: the sheet's fields, then its cells; nullopt when it failed or ran out
// of time.
std::optional<RawSheet> ReadRawSheetInChild(const std::string& path, std::string_view file) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    return std::nullopt;
  }
  if (child == 0) {
    ::close(pipeEnds[0]);
    ::alarm(kChildSeconds);
    RawSheet sheet;
    ReadRawSheet(path, file, sheet);
    std::string answer;
    const std::uint8_t flags = (sheet.passwordProtected ? 1 : 0) | (sheet.noSheet ? 2 : 0);
    PutBytes(answer, &sheet.status, sizeof sheet.status);
    PutBytes(answer, &flags, sizeof flags);
    PutBytes(answer, &sheet.rows, sizeof sheet.rows);
    PutBytes(answer, &sheet.columns, sizeof sheet.columns);
    answer += sheet.cells;
    ::_exit(WriteAll(pipeEnds[1], answer.data(), answer.size()) ? 0 : 1);
  }
  ::close(pipeEnds[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kChildSeconds);
  std::string answer;
  bool complete = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd wait{pipeEnds[0], POLLIN, 0};
    const int ready = ::poll(&wait, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;  // out of time
    char buffer[1 << 16];
    const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      complete = got == 0;
      break;
    }
    answer.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipeEnds[0]);
  ::kill(child, SIGKILL);  // no-op once it has ended
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;

  RawSheet sheet;
  std::uint8_t flags = 0;
  constexpr std::size_t kFields =
      sizeof sheet.status + sizeof flags + sizeof sheet.rows + sizeof sheet.columns;
  if (answer.size() < kFields) return std::nullopt;
  const char* at = answer.data();
  const auto take = [&at](void* field, std::size_t size) {
    std::memcpy(field, at, size);
    at += size;
  };
  take(&sheet.status, sizeof sheet.status);
  take(&flags, sizeof flags);
  take(&sheet.rows, sizeof sheet.rows);
  take(&sheet.columns, sizeof sheet.columns);
  sheet.passwordProtected = (flags & 1) != 0;
  sheet.noSheet = (flags & 2) != 0;
  sheet.cells = answer.substr(kFields);
  return sheet;
}
#endif

std::string Reference(unsigned row, unsigned short column) {
  std::string letters;
  for (unsigned rest = column + 1u; rest > 0; rest = (rest - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('A' + (rest - 1) % 26));
  }
  return letters + std::to_string(row + 1);
}

}  // namespace

bool StartsAsCompoundFile(std::string_view bytes) {
  return bytes.starts_with(kCompoundFileSignature);
}

TableRows ReadXlsFile(const std::string& path, std::string_view file) {
#ifdef _WIN32
  RawSheet sheet;
  ReadRawSheet(path, file, sheet);
#else
  const std::optional<RawSheet> answer = ReadRawSheetInChild(path, file);
  if (!answer) return ReadFailure("Excel 97-2003 工作簿已损坏或太大，无法读取");
  const RawSheet& sheet = *answer;
#endif
  if (sheet.status == FREEXL_INSUFFICIENT_MEMORY) return ReadFailure("内存不足");
  if (sheet.status != FREEXL_OK) return ReadFailure("不是 Excel 97-2003 工作簿，或已损坏");
  if (sheet.passwordProtected) return ReadFailure("工作簿有密码保护");
  if (sheet.noSheet) return ReadFailure("工作簿里没有工作表");

  TableRows table;
  std::optional<HeaderColumns> header;
  std::vector<Text> cells;
  std::string_view raw = sheet.cells;
  const auto broken = [] { return ReadFailure("不是 Excel 97-2003 工作簿，或已损坏"); };
  for (unsigned row = 0; row < sheet.rows; ++row) {
    cells.assign(sheet.columns, Text());
    int usedColumns = 0;  // up to the last cell with content
    for (unsigned short column = 0; column < sheet.columns; ++column) {
      if (raw.empty()) return broken();
      const auto kind = static_cast<RawKind>(raw[0]);
      raw.remove_prefix(1);
      // A number reads as the list's text for its column (a title as 编号 reads numbers).
      int listColumn = kColNumber;
      if (header) listColumn = column < header->Width() ? header->listColumnOf[column] : -1;
      Text text;
      if (kind == RawKind::kUnreadable) {
        return ReadFailure("单元格 " + Reference(row, column) + " 无法读取");
      } else if (kind == RawKind::kNumber) {
        double number = 0;
        if (raw.size() < sizeof number) return broken();
        std::memcpy(&number, raw.data(), sizeof number);
        raw.remove_prefix(sizeof number);
        text = NumberText(listColumn < 0 ? kColNumber : listColumn, number);
      } else if (kind == RawKind::kText) {
        std::uint32_t length = 0;
        if (raw.size() < sizeof length) return broken();
        std::memcpy(&length, raw.data(), sizeof length);
        raw.remove_prefix(sizeof length);
        if (raw.size() < length) return broken();
        // Cells of left-out columns count only as being there.
        text = listColumn < 0 && length > 0 ? Text("?") : Utf8ToGbk(raw.substr(0, length));
        raw.remove_prefix(length);
      }
      if (text.empty()) continue;
      cells[column] = std::move(text);
      usedColumns = column + 1;
    }
    if (usedColumns == 0) continue;  // an empty row
    if (!header) {
      cells.resize(usedColumns);
      HeaderMatch match = FindListColumns(cells);
      if (!match.error.empty()) return ReadFailure(match.error);
      header = std::move(match.columns);
      table.ignoredTitles = header->ignoredTitles;
      ReserveTableRows(table.rows, sheet.rows - row);
      continue;
    }
    if (static_cast<std::size_t>(usedColumns) > header->Width()) {
      return WrongColumnCount(row + 1, usedColumns, header->Width());
    }
    if (table.rows.size() == kMaxTableRows) return ReadFailure("行数超过上限");
    cells.resize(header->Width());
    PlaceCells(*header, cells, table.rows.emplace_back());
  }
  if (!header) return ReadFailure("文件是空的");
  return table;
}

}  // namespace kwq
