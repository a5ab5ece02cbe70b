#include "fileformats/OpenTable.h"

#include <algorithm>

#include "fileformats/TableFile.h"
#include "text/Codepage.h"

namespace kwq {
namespace {

// "，忽略 N 列：备注、…" for the columns of the file that are not the list's; a few titles
// are named (each already cut short), so that a file of odd titles cannot make the message
// huge.
Text IgnoredColumnsNote(const std::vector<Text>& titles) {
  if (titles.empty()) return {};
  constexpr std::size_t kNamed = 5;
  Text note = Utf8ToGbk("，忽略 " + std::to_string(titles.size()) + " 列：");
  for (std::size_t i = 0; i < std::min(titles.size(), kNamed); ++i) {
    if (i > 0) note += Gbk("、");
    note += titles[i];
  }
  if (titles.size() > kNamed) note += Gbk("、…");
  return note;
}

}  // namespace

std::optional<std::string> AskTablePath(DesktopServices& desktop) {
  std::vector<std::string> fileTypes = {"表格 (*.xls *.xlsx *.csv)"};
  for (const FileType& type : kFileTypes) fileTypes.emplace_back(type.filter);
  fileTypes.emplace_back("所有文件 (*)");
  std::optional<std::string> chosen = desktop.AskOpenFileName(desktop.DesktopFolder(), fileTypes);
  if (!chosen || chosen->empty()) return std::nullopt;
  return chosen;
}

Text OpenedMessage(std::size_t read, int added, const std::vector<Text>& ignoredTitles) {
  std::string message = "打开成功：添加 " + std::to_string(added) + " 行";
  if (read > static_cast<std::size_t>(added)) {
    message += "，跳过 " + std::to_string(read - added) + " 个已有的关键词";
  }
  return Utf8ToGbk(message) + IgnoredColumnsNote(ignoredTitles);
}

void OpenTable(KeywordTable& list, DesktopServices& desktop, Reporter& reports) {
  const std::optional<std::string> chosen = AskTablePath(desktop);
  if (!chosen) return;

  TableRows table = ReadTableFile(*chosen);
  if (!table.error.empty()) {
    reports.ShowMessage(Gbk("打开失败：") + table.error);
    return;
  }
  const std::size_t read = table.rows.size();
  const int added = AppendTableRows(list, table.rows);
  reports.ShowMessage(OpenedMessage(read, added, table.ignoredTitles));
}

}  // namespace kwq
