#include "gui/Program.h"

#include <QAction>
#include <cstdio>

#include "gui/opportunity/OpportunityWindow.h"
#include "listtools/ColumnSort.h"
#include "listtools/Export.h"
#include "listtools/KeywordFilter.h"
#include "listtools/SelectionCommands.h"
#include "query/QueryWorker.h"

namespace kwq::gui {

bool CheckCodePageSupport(Dialogs& dialogs, const char* converter) {
  if (ConverterAvailable(converter)) return true;
  const QString message =
      QStringLiteral(
          "无法打开 GBK 编码转换（ICU 转换器 %1），程序无法显示和保存中文，即将退出。"
          "请安装完整的 ICU 库后再启动。")
          .arg(QString::fromUtf8(converter));
  std::fprintf(stderr, "kwquery: %s\n", message.toLocal8Bit().constData());
  dialogs.ShowMessage(nullptr, message);
  return false;
}

Program::Program(ProgramOptions options)
    : dialogs_(options.dialogs ? *options.dialogs : realDialogs_),
      ui_(&uiContext_, state_.wake),
      model_(ui_),
      window_(model_),
      controls_(window_, ui_, dialogs_),
      desktop_(&window_, dialogs_),
      wakeSleeper_(state_.wake),
      context_{state_,
               model_,
               controls_,
               cookies_,
               desktop_,
               options.clock ? *options.clock : SystemClock::Instance(),
               options.sleeper ? *options.sleeper : wakeSleeper_,
               workers_,
               std::move(options.hosts)},
      analysis_(new AnalysisTools(window_, model_)) {
  OnMainWindowCreated(state_);
  BindEvents();
}

Program::~Program() { Shutdown(); }

void Program::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  // Closing wakes sleeps and pause waits, aborts transfers and releases workers waiting
  // on the UI thread, which from here on runs no more of their calls.
  state_.wake.Close();
  workers_.JoinAll();
  ProgramExit(state_);
}

void Program::BindEvents() {
  QObject* const context = &uiContext_;
  // Closing the window ends runs at once; main() then joins them.
  QObject::connect(&window_, &MainWindow::closing, context, [this] { state_.wake.Close(); });

  QObject::connect(&window_, &MainWindow::searchClicked, context,
                   [this] { StartSearch(context_); });
  QObject::connect(&window_, &MainWindow::filterClicked, context,
                   [this] { StartFilter(state_, model_, controls_, workers_); });
  QObject::connect(&window_, &MainWindow::exportClicked, context,
                   [this] { ExportList(model_, desktop_, controls_); });
  QObject::connect(&window_, &MainWindow::opportunityClicked, context,
                   [this] { ShowOpportunityMap(); });
  QObject::connect(&window_, &MainWindow::columnClicked, context,
                   [this](int column) { SortByColumn(model_, column); });
  QObject::connect(&model_, &ResultListModel::checkToggled, context,
                   [this](int row, int state) { OnRowCheckToggled(state_, model_, row, state); });

  const auto bind = [&](MainWindow::MenuItem item, auto routine) {
    QObject::connect(window_.MenuAction(item), &QAction::triggered, context, routine);
  };
  bind(MainWindow::kCopyChecked, [this] { CopyCheckedKeywords(model_, desktop_, controls_); });
  bind(MainWindow::kCheckAll, [this] { CheckAllRows(model_); });
  bind(MainWindow::kInvertChecks, [this] { InvertChecks(model_); });
  bind(MainWindow::kUncheckAll, [this] { UncheckAllRows(model_); });
  bind(MainWindow::kRangeCheck, [this] { BeginRangeCheck(state_, controls_); });
  bind(MainWindow::kClearList, [this] { ClearList(model_); });
  bind(MainWindow::kDeleteChecked, [this] { DeleteCheckedRows(model_); });
  bind(MainWindow::kPause, [this] { PauseQuery(state_); });
  bind(MainWindow::kStop, [this] { StopQuery(state_); });
  bind(MainWindow::kResume, [this] { ResumeQuery(state_); });
}

void Program::ShowOpportunityMap() {
  // One window for the program's life, so the typed price and margin stay while it runs.
  if (!opportunity_) opportunity_ = new OpportunityWindow(model_, dialogs_, &window_);
  opportunity_->show();
  opportunity_->raise();
  opportunity_->activateWindow();
}

}  // namespace kwq::gui
