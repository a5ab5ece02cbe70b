#include "fileformats/TableFile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>

#include "fileformats/CsvText.h"
#include "fileformats/TabText.h"
#include "fileformats/XlsFile.h"
#include "fileformats/XlsxFile.h"

namespace kwq {
namespace {

namespace fs = std::filesystem;

bool HasExtension(std::string_view path, std::string_view extension) {
  if (path.size() <= extension.size() + 1) return false;
  const std::string_view tail = path.substr(path.size() - extension.size() - 1);
  return tail[0] == '.' &&
         std::equal(extension.begin(), extension.end(), tail.begin() + 1, [](char a, char b) {
           return a == std::tolower(static_cast<unsigned char>(b));
         });
}

// The whole file, when it is a regular file no larger than the limit.
std::optional<std::string> ReadSmallFile(const fs::path& path, std::string& reason) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) {
    reason = error ? "无法读取文件：" + error.message() : "不是普通文件";
    return std::nullopt;
  }
  const std::uintmax_t size = fs::file_size(path, error);
  if (error || size > kMaxOpenBytes) {
    reason = error ? "无法读取文件：" + error.message() : "文件太大";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::string bytes(size, '\0');
  // At most the size seen above, even if the file grows meanwhile.
  if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(size))) {
    reason = "无法读取文件";
    return std::nullopt;
  }
  return bytes;
}

bool StartsAsZip(const std::string& bytes) { return bytes.starts_with("PK\x03\x04"); }

}  // namespace

FileFormat FormatOfPath(std::string_view path) {
  if (HasExtension(path, "xlsx")) return FileFormat::kXlsx;
  if (HasExtension(path, "csv")) return FileFormat::kCsv;
  return FileFormat::kTabText;
}

TableRows ReadTableFile(const std::string& utf8Path) {
  const fs::path path(std::u8string(utf8Path.begin(), utf8Path.end()));
  std::string reason;
  const FileFormat format = FormatOfPath(utf8Path);
  if (format == FileFormat::kXlsx) {
    std::error_code error;
    if (!fs::is_regular_file(path, error))
      return ReadFailure(error ? error.message() : "不是普通文件");
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) return ReadFailure(error.message());
    if (size > kMaxOpenBytes) return ReadFailure("文件太大");
    return ReadXlsxFile(utf8Path);
  }
  const std::optional<std::string> bytes = ReadSmallFile(path, reason);
  if (!bytes) return ReadFailure(reason);
  if (StartsAsZip(*bytes)) return ReadFailure("这是 xlsx 工作簿，文件名却不是 .xlsx");
  // Excel and WPS save binary workbooks under the same .xls name as our text: the bytes
  // decide.
  if (StartsAsCompoundFile(*bytes)) return ReadXlsFile(utf8Path, *bytes);
  return format == FileFormat::kCsv ? ReadCsvText(*bytes) : ReadTabText(*bytes);
}

int AppendTableRows(KeywordTable& list, const std::vector<KeywordRow>& rows) {
  // One call for the whole file: one lock and one change notice for all its rows.
  const std::vector<int> placed = list.AppendRowsIfNewKeyword(rows, list.RowCount() + 1);
  return static_cast<int>(
      std::count_if(placed.begin(), placed.end(), [](int row) { return row >= 0; }));
}

}  // namespace kwq
