#pragma once
// The analysis buttons of the main window (词根分析, 标题组合) and the windows they open.
// A window is made on its first opening; each opening recomputes from the list as it is.

#include <QObject>
#include <functional>
#include <memory>

#include "analysis/WordDictionary.h"
#include "gui/analysis/AnalysisRun.h"

class QToolButton;

namespace kwq::gui {

class MainWindow;
class ResultListModel;
class RootTableWindow;
class TitleBuilderWindow;

class AnalysisTools : public QObject {
  Q_OBJECT
 public:
  AnalysisTools(MainWindow& window, ResultListModel& list);

  // Where the root table's 人气变化 comes from, asked at each refresh.
  void SetRootHistory(std::function<RootHistory()> history) { rootHistory_ = std::move(history); }

  RootTableWindow* RootTable() const { return rootTable_; }           // null until opened
  TitleBuilderWindow* TitleBuilder() const { return titleBuilder_; }  // null until opened

 public slots:
  void OpenRootTable();
  void OpenTitleBuilder();

 private:
  MainWindow& window_;
  ResultListModel& list_;
  std::shared_ptr<LazyDictionary> dictionary_;
  std::function<RootHistory()> rootHistory_;
  RootTableWindow* rootTable_ = nullptr;
  TitleBuilderWindow* titleBuilder_ = nullptr;
};

}  // namespace kwq::gui
