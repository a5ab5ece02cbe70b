/*
 * Takes a table from the screen to a file: the list is copied into columns, a path is asked for,
 * the file is written and the outcome is shown. The extension of the final path alone picks the
 * writer, so the type chosen in the dialog matters only for a name typed without one. Failures
 * travel as an error_code up to the message.
 */
#include "fileformats/Export.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "fileformats/CsvText.h"
#include "fileformats/TableFile.h"
#include "fileformats/XlsxFile.h"
#include "listtools/ReplaceFile.h"

namespace kwq {
namespace {

namespace fs = std::filesystem;

// The dialog's paths are UTF-8.
fs::path PathFromUtf8(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string PathToUtf8(const fs::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

// EIO stands in when a failed call left errno at 0, since a code of 0 would read as success.
// Callers clear errno first so that an older failure is not reported.
std::error_code LastError() { return {errno != 0 ? errno : EIO, std::generic_category()}; }

// Into the empty temporary file, a piece at a time: the text is never held whole.
std::error_code WriteCsvFile(const ListColumns& table, const fs::path& path) {
  errno = 0;
  std::FILE* file = std::fopen(path.string().c_str(), "wb");
  if (file == nullptr) return LastError();
  std::error_code error;
  WriteCsvText(table, [&](std::string_view piece) {
    errno = 0;
    // A short write stores its reason in `error` and returns false, which stops the pieces.
    if (std::fwrite(piece.data(), 1, piece.size(), file) == piece.size()) return true;
    error = LastError();
    return false;
  });
  errno = 0;
  // Buffered bytes may reach the disk only in fclose, so a full disk can first show here. An
  // earlier write error is kept, being the cause.
  if (std::fclose(file) != 0 && !error) error = LastError();
  return error;
}

}  // namespace

std::error_code WriteTableFile(const ListColumns& table, const fs::path& path) {
  // The format is taken from the final path; the writers below are handed the temporary one.
  switch (FormatOfPath(PathToUtf8(path))) {
    case FileFormat::kXlsx:
      return ReplaceFileUsing(path, [&](const fs::path& temporary) {
        return WriteXlsxFile(table, PathToUtf8(temporary));
      });
    case FileFormat::kCsv:
      return ReplaceFileUsing(
          path, [&](const fs::path& temporary) { return WriteCsvFile(table, temporary); });
    case FileFormat::kTabText:
      break;
  }
  return ReplaceFileContent(path, BuildExportText(table));
}

std::optional<fs::path> AskExportPath(DesktopServices& desktop) {
  std::vector<std::string> fileTypes;
  fileTypes.reserve(kFileTypes.size());
  for (const FileType& type : kFileTypes) fileTypes.emplace_back(type.filter);
  const std::optional<DesktopServices::SaveChoice> chosen =
      desktop.AskSaveFileName(desktop.DesktopFolder(), fileTypes);
  if (!chosen || chosen->path.empty()) return std::nullopt;

  fs::path path = PathFromUtf8(chosen->path);
  // "list.v2" already has an extension, so nothing is added and it is written as tab-separated
  // text.
  if (!path.has_extension()) {
    // An index outside kFileTypes is pulled to the nearest end: -1 gives "xls", 7 gives "csv".
    const int type = std::clamp(chosen->fileType, 0, static_cast<int>(kFileTypes.size()) - 1);
    path += std::string(".") + kFileTypes[type].extension;
    // The dialog asked about the name without the extension, not about this file.
    std::error_code ignored;
    if (fs::exists(path, ignored) && !desktop.AskToReplace(PathToUtf8(path))) return std::nullopt;
  }
  return path;
}

bool SayExportOutcome(std::error_code error, const fs::path& path, Reporter& reports) {
  if (error) {
    reports.ShowMessage(Gbk("导出失败：") + Gbk(error.message()) + "\n" + Gbk(PathToUtf8(path)));
    return false;
  }
  reports.ShowMessage(Gbk("导出成功"));
  return true;
}

bool ExportList(KeywordTable& list, DesktopServices& desktop, Reporter& reports) {
  // Read before the dialog: the file holds the list as it was at the click.
  const ListColumns table = ReadListColumns(list);
  const std::optional<fs::path> path = AskExportPath(desktop);
  if (!path) return false;
  return SayExportOutcome(WriteTableFile(table, *path), *path, reports);
}

}  // namespace kwq
