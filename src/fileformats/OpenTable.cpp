#include "fileformats/OpenTable.h"

#include "fileformats/TableFile.h"
#include "text/Codepage.h"

namespace kwq {

void OpenTable(ResultList& list, DesktopServices& desktop, WindowControls& window) {
  std::vector<std::string> fileTypes = {"表格 (*.xls *.xlsx *.csv)"};
  for (const FileType& type : kFileTypes) fileTypes.emplace_back(type.filter);
  fileTypes.emplace_back("所有文件 (*)");
  const std::optional<std::string> chosen =
      desktop.AskOpenFileName(desktop.DesktopFolder(), fileTypes);
  if (!chosen || chosen->empty()) return;

  TableRows table = ReadTableFile(*chosen);
  if (!table.error.empty()) {
    window.ShowMessage(Gbk("打开失败：") + table.error);
    return;
  }
  const std::size_t read = table.rows.size();
  const int added = AppendTableRows(list, std::move(table.rows));
  std::string message = "打开成功：添加 " + std::to_string(added) + " 行";
  if (read > static_cast<std::size_t>(added)) {
    message += "，跳过 " + std::to_string(read - added) + " 个已有的关键词";
  }
  window.ShowMessage(Utf8ToGbk(message));
}

}  // namespace kwq
