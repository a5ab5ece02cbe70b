#include "gui/BackgroundOpen.h"

#include <QPointer>
#include <QProgressDialog>
#include <atomic>
#include <iterator>
#include <memory>

#include "fileformats/OpenTable.h"
#include "fileformats/TableFile.h"
#include "text/Codepage.h"

namespace kwq::gui {

namespace {

// Shown only when the reading is still going after this long: a small file flashes nothing.
constexpr int kProgressDelayMs = 300;

QProgressDialog* OpenProgress(QWidget* window) {
  auto* progress =
      new QProgressDialog(QStringLiteral("正在打开…"), QStringLiteral("取消"), 0, 0, window);
  progress->setObjectName(QStringLiteral("打开进度"));
  progress->setAccessibleDescription(QStringLiteral("打开进度"));
  progress->setWindowTitle(QStringLiteral("打开表格"));
  progress->setWindowModality(Qt::NonModal);
  // A busy bar's value starts below its minimum, and only a dialog at its minimum takes a
  // new minimum duration: without this it would show after the default 4 s.
  progress->setValue(0);
  progress->setMinimumDuration(kProgressDelayMs);
  progress->setAutoClose(false);
  progress->setAttribute(Qt::WA_DeleteOnClose);
  return progress;
}

}  // namespace

void OpenInBackground(const OpenParts& parts) {
  const std::optional<std::string> path = AskTablePath(parts.desktop);
  if (!path) return;

  // Set and read on the UI thread only: 取消 and the step from reading to inserting are
  // ordered there, so a cancel either comes before the first row went in or not at all.
  auto cancelled = std::make_shared<bool>(false);
  QPointer<QProgressDialog> progress = OpenProgress(parts.window);
  QObject::connect(progress, &QProgressDialog::canceled, progress, [cancelled, progress] {
    *cancelled = true;
    if (progress) {
      // Closing a cancelled dialog would not delete it: its cancel has been handled.
      progress->hide();
      progress->deleteLater();
    }
  });
  KeywordTable& list = parts.list;
  UiThread& ui = parts.ui;
  Reporter& controls = parts.controls;
  auto open = [path = *path, cancelled, progress, &list, &ui, &controls] {
    TableRows table = ReadTableFile(path);
    const bool goOn = ui.Call(
        [&] {
          if (*cancelled) return false;
          // From here the rows go in: too late to cancel.
          if (progress) progress->setCancelButton(nullptr);
          return true;
        },
        false);
    if (!goOn) return;
    const std::size_t read = table.rows.size();
    int added = 0;
    if (table.error.empty()) {
      auto next = std::make_move_iterator(table.rows.begin());
      const auto end = std::make_move_iterator(table.rows.end());
      while (next != end) {
        const auto stop = end - next > kOpenRowsPerCall ? next + kOpenRowsPerCall : end;
        std::vector<KeywordRow> part(next, stop);
        next = stop;
        // Numbered on from the list's last row as it stands at this call.
        added += ui.Call([&] { return AppendTableRows(list, part); }, 0);
      }
    }
    // The progress goes before the message box comes.
    ui.Call([&] {
      if (progress) progress->close();
    });
    controls.ShowMessage(table.error.empty() ? OpenedMessage(read, added, table.ignoredTitles)
                                             : Gbk("打开失败：") + table.error);
  };
  if (!parts.workers.Start(open)) {
    // No thread to spare: open here, as the command always did.
    open();
  }
}

}  // namespace kwq::gui
