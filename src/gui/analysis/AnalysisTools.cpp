/*
 * Adds the two analysis buttons to the main window and opens the window behind each. A window is
 * built on its first opening, given a seed source that reads the main window's seed box, and
 * reused afterwards. Both windows share the result list, one dictionary and one banned-word store.
 */
#include "gui/analysis/AnalysisTools.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>

#include "gui/GuiText.h"
#include "gui/MainWindow.h"
#include "gui/analysis/AnalysisIcons.h"
#include "gui/analysis/AnalysisRun.h"
#include "gui/analysis/RootTableWindow.h"
#include "gui/analysis/TitleBuilderWindow.h"
#include "gui/banned/BannedWordsStore.h"
#include "query/QuerySettings.h"

namespace kwq::gui {

AnalysisTools::AnalysisTools(MainWindow& window, ResultListModel& list, Dialogs& dialogs,
                             const std::filesystem::path& bannedWordsFile)
    : QObject(&window),
      window_(window),
      list_(list),
      dialogs_(dialogs),
      bannedWords_(new BannedWordsStore(bannedWordsFile, this)),
      dictionary_(ProgramDictionary()) {
  connect(window.AddPictureButton("词根分析", RootsIcon(), 798), &QToolButton::clicked, this,
          &AnalysisTools::OpenRootTable);
  connect(window.AddPictureButton("标题组合", TitleIcon(), 883), &QToolButton::clicked, this,
          &AnalysisTools::OpenTitleBuilder);
}

namespace {

// The seed box's keywords, as a search would ask them: the seeds a seller types are the
// products the list is about.
SeedSource SeedBox(MainWindow& window) {
  // QPointer turns null when the box is destroyed, so a window that still holds this source gets
  // no seeds instead of reading a dead widget.
  QPointer<QPlainTextEdit> box = qobject_cast<QPlainTextEdit*>(window.Control("编辑框2"));
  return [box]() -> std::vector<Text> {
    if (!box) return {};
    QString text = box->toPlainText();
    // Qt separates the lines with a bare \n, while the splitter is handed \r\n: "a\nb" goes in as
    // "a\r\nb".
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return SplitSeedKeywords(ToText(text));
  };
}

}  // namespace

void AnalysisTools::OpenRootTable() {
  if (!rootTable_) {
    auto* words = qobject_cast<QPlainTextEdit*>(window_.Control("编辑框8"));
    // rootHistory_ is looked up at each call, so a source set after the window was built still
    // takes effect; with none set, a default RootHistory is used.
    rootTable_ = new RootTableWindow(list_, *words, dictionary_, *bannedWords_, &window_, [this] {
      return rootHistory_ ? rootHistory_() : RootHistory{};
    });
    rootTable_->SetSeedSource(SeedBox(window_));
  }
  rootTable_->show();
  rootTable_->raise();
  rootTable_->Refresh();
}

void AnalysisTools::OpenTitleBuilder() {
  if (!titleBuilder_) {
    titleBuilder_ = new TitleBuilderWindow(list_, dictionary_, *bannedWords_, dialogs_, &window_);
    titleBuilder_->SetSeedSource(SeedBox(window_));
  }
  titleBuilder_->show();
  titleBuilder_->raise();
  titleBuilder_->Rebuild();
}

}  // namespace kwq::gui
