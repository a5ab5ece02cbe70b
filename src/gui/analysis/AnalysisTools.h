#pragma once
// The analysis buttons of the main window (词根分析, 标题组合) and the windows they open.
// A window is made on its first opening; each opening recomputes from the list as it is.

#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>

#include "analysis/WordDictionary.h"
#include "gui/analysis/AnalysisRun.h"

class QToolButton;

namespace kwq::gui {

class BannedWordsStore;
class Dialogs;
class MainWindow;
class ResultListModel;
class RootTableWindow;
class TitleBuilderWindow;

class AnalysisTools : public QObject {
  Q_OBJECT
 public:
  // `bannedWordsFile`: the seller's own banned words, read now (empty: none kept on disk).
  AnalysisTools(MainWindow& window, ResultListModel& list, Dialogs& dialogs,
                const std::filesystem::path& bannedWordsFile);

  // Where the root table's 人气变化 comes from, asked at each refresh.
  void SetRootHistory(std::function<RootHistory()> history) { rootHistory_ = std::move(history); }

  RootTableWindow* RootTable() const { return rootTable_; }           // null until opened
  TitleBuilderWindow* TitleBuilder() const { return titleBuilder_; }  // null until opened
  BannedWordsStore& BannedWords() const { return *bannedWords_; }

 public slots:
  void OpenRootTable();
  void OpenTitleBuilder();

 private:
  MainWindow& window_;
  ResultListModel& list_;
  Dialogs& dialogs_;
  BannedWordsStore* bannedWords_;
  std::shared_ptr<LazyDictionary> dictionary_;
  std::function<RootHistory()> rootHistory_;
  RootTableWindow* rootTable_ = nullptr;
  TitleBuilderWindow* titleBuilder_ = nullptr;
};

}  // namespace kwq::gui
