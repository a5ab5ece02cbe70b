#include "listtools/Export.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>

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

void AppendField(Text& out, const Text& field) {
  const std::size_t start = out.size();
  out += field;
  // TAB, CR and LF are single bytes that never occur inside a GBK character.
  for (std::size_t i = start; i < out.size(); ++i) {
    if (out[i] == '\t' || out[i] == '\r' || out[i] == '\n') out[i] = ' ';
  }
  out += '\t';
}

}  // namespace

Text BuildExportText(ResultList& list) {
  const int columnCount = list.ColumnCount();
  // Column by column: a whole-row read would copy the table into one huge block first.
  std::vector<std::vector<Text>> columns(columnCount);
  std::size_t rowCount = columnCount > 0 ? SIZE_MAX : 0;
  std::size_t size = 2;
  for (int column = 0; column < columnCount; ++column) {
    columns[column] = list.ReadColumn(column);
    rowCount = std::min(rowCount, columns[column].size());
    for (const Text& cell : columns[column]) size += cell.size() + 1;
  }

  Text text;
  text.reserve(size + 2 * rowCount + 256);
  for (int column = 0; column < columnCount; ++column)
    AppendField(text, list.GetColumnTitle(column));
  text += "\r\n";
  for (std::size_t row = 0; row < rowCount; ++row) {
    for (int column = 0; column < columnCount; ++column) AppendField(text, columns[column][row]);
    text += "\r\n";
  }
  return text;
}

bool ExportList(ResultList& list, DesktopServices& desktop, WindowControls& window) {
  // Built before the dialog: the file holds the list as it was at the click.
  const Text text = BuildExportText(list);
  const std::optional<std::string> chosen = desktop.AskSaveFileName(desktop.DesktopFolder(), "xls");
  if (!chosen || chosen->empty()) return false;

  fs::path path = PathFromUtf8(*chosen);
  std::error_code error;
  if (!path.has_extension()) {
    path += ".xls";
    // The dialog asked about the name without the extension, not about this file.
    if (fs::exists(path, error)) error = std::make_error_code(std::errc::file_exists);
  }
  if (!error) error = ReplaceFileContent(path, text);
  if (error) {
    window.ShowMessage(Gbk("导出失败：") + Gbk(error.message()) + "\n" + Gbk(PathToUtf8(path)));
    return false;
  }
  window.ShowMessage(Gbk("导出成功"));
  return true;
}

}  // namespace kwq
