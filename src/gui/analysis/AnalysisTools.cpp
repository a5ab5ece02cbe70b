#include "gui/analysis/AnalysisTools.h"

#include <QPlainTextEdit>
#include <QToolButton>

#include "gui/MainWindow.h"
#include "gui/analysis/AnalysisIcons.h"
#include "gui/analysis/AnalysisRun.h"
#include "gui/analysis/RootTableWindow.h"
#include "gui/analysis/TitleBuilderWindow.h"
#include "gui/banned/BannedWordsStore.h"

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

void AnalysisTools::OpenRootTable() {
  if (!rootTable_) {
    auto* words = qobject_cast<QPlainTextEdit*>(window_.Control("编辑框8"));
    rootTable_ = new RootTableWindow(list_, *words, dictionary_, *bannedWords_, &window_, [this] {
      return rootHistory_ ? rootHistory_() : RootHistory{};
    });
  }
  rootTable_->show();
  rootTable_->raise();
  rootTable_->Refresh();
}

void AnalysisTools::OpenTitleBuilder() {
  if (!titleBuilder_) {
    titleBuilder_ = new TitleBuilderWindow(list_, dictionary_, *bannedWords_, dialogs_, &window_);
  }
  titleBuilder_->show();
  titleBuilder_->raise();
  titleBuilder_->Rebuild();
}

}  // namespace kwq::gui
