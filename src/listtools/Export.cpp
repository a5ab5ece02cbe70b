#include "listtools/Export.h"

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
  const int columns = list.ColumnCount();
  const std::vector<ListRow> rows = list.ReadRows();
  Text text;
  std::size_t size = 2;
  for (const ListRow& row : rows) {
    for (const Text& cell : row.cells) size += cell.size() + 1;
    size += 2;
  }
  text.reserve(size + 256);

  for (int column = 0; column < columns; ++column) AppendField(text, list.GetColumnTitle(column));
  text += "\r\n";
  for (const ListRow& row : rows) {
    for (int column = 0; column < columns; ++column) {
      AppendField(text, column < kColumnCount ? row.cells[column] : Text());
    }
    text += "\r\n";
  }
  return text;
}

void ExportList(ResultList& list, DesktopServices& desktop, WindowControls& window) {
  // Built before the dialog: the file holds the list as it was at the click.
  const Text text = BuildExportText(list);
  const std::optional<std::string> chosen = desktop.AskSaveFileName(desktop.DesktopFolder(), "xls");
  if (!chosen || chosen->empty()) return;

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
    return;
  }
  window.ShowMessage(Gbk("导出成功"));
}

}  // namespace kwq
