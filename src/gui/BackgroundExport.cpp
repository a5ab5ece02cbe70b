#include "gui/BackgroundExport.h"

#include <QPointer>
#include <QProgressDialog>
#include <memory>

#include "fileformats/Export.h"
#include "fileformats/TableRows.h"

namespace kwq::gui {

namespace {

// Shown only when the writing is still going after this long: a small list's export
// flashes nothing.
constexpr int kProgressDelayMs = 300;

QProgressDialog* ExportProgress(QWidget* window) {
  auto* progress = new QProgressDialog(QStringLiteral("正在导出…"), QString(), 0, 0, window);
  progress->setObjectName(QStringLiteral("导出进度"));
  progress->setAccessibleDescription(QStringLiteral("导出进度"));
  progress->setWindowTitle(QStringLiteral("导出到表格"));
  progress->setCancelButton(nullptr);
  progress->setWindowModality(Qt::NonModal);
  // A busy bar's value starts below its minimum, and only a dialog at its minimum takes a
  // new minimum duration: without this it would show after the default 4 s.
  progress->setValue(0);
  progress->setMinimumDuration(kProgressDelayMs);
  progress->setAttribute(Qt::WA_DeleteOnClose);
  return progress;
}

}  // namespace

void ExportInBackground(const ExportParts& parts,
                        std::function<void(std::uint64_t revision)> onWritten) {
  // At the click only the rows are copied, a pointer each; the worker lays them out.
  auto snapshot = std::make_shared<const TableSnapshot>(TakeTableSnapshot(parts.list));
  const std::uint64_t revision = parts.list.Revision();
  const std::optional<std::filesystem::path> path = AskExportPath(parts.desktop);
  if (!path) return;

  QPointer<QProgressDialog> progress = ExportProgress(parts.window);
  UiThread& ui = parts.ui;
  Reporter& controls = parts.controls;
  auto write = [snapshot, path = *path, revision, progress, &ui, &controls,
                onWritten = std::move(onWritten)] {
    const std::error_code error = WriteTableFile(ReadListColumns(*snapshot), path);
    // The progress goes before the message box comes.
    ui.Call([&] {
      if (progress) progress->close();
    });
    if (SayExportOutcome(error, path, controls)) {
      ui.Post([revision, onWritten] { onWritten(revision); });
    }
  };
  if (!parts.workers.Start(write)) {
    // No thread to spare: write here, as a command always did.
    write();
  }
}

}  // namespace kwq::gui
