#include "gui/Program.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QSystemTrayIcon>
#include <cstdio>

#include "banned/BannedRows.h"
#include "fileformats/OpenTable.h"
#include "gui/BackgroundExport.h"
#include "gui/BackgroundOpen.h"
#include "gui/ControlNames.h"
#include "gui/GuiText.h"
#include "gui/banned/BannedWordsStore.h"
#include "gui/history/TrendWindow.h"
#include "gui/opportunity/OpportunityWindow.h"
#include "gui/runs/RunProgressBar.h"
#include "listtools/KeywordFilter.h"
#include "listtools/SelectionCommands.h"
#include "query/QueryWorker.h"
#include "undo/UndoableCommands.h"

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
      ui_(&uiContext_, wake_),
      model_(table_, ui_),
      window_(model_),
      controls_(window_, ui_, dialogs_),
      desktop_(&window_, dialogs_),
      wakeSleeper_(wake_),
      tracker_(options.clock ? *options.clock : SystemClock::Instance()),
      context_{search_,
               session_,
               [this] { return controls_.ReadSearchOrder(); },
               table_,
               controls_,
               cookies_,
               options.clock ? *options.clock : SystemClock::Instance(),
               options.sleeper ? *options.sleeper : wakeSleeper_,
               workers_,
               std::move(options.hosts),
               &tracker_},
      analysis_(new AnalysisTools(window_, model_, dialogs_, options.bannedWordsFile)) {
  session_.SetOnChange([this] { controls_.ShowSession(session_); });
  BindEvents();
  OpenListStore(options.listStoreFolder);
  OpenHistory(options.historyFolder);
}

Program::~Program() { Shutdown(); }

void Program::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  // Closing wakes sleeps and pause waits, aborts transfers and releases workers waiting
  // on the UI thread, which from here on runs no more of their calls.
  wake_.Close();
  workers_.JoinAll();
  progressTimer_.stop();
  keeper_.reset();  // a last write: closing keeps the list
  store_.reset();
  context_.answers = nullptr;
  recorder_.reset();
  history_.reset();  // closed once the trend window's last run lets it go
  session_.SetOnChange({});
  session_.ForgetToken();
  search_.Forget();
}

void Program::BindEvents() {
  QObject* const context = &uiContext_;
  // Closing the window ends runs at once; main() then joins them.
  QObject::connect(&window_, &MainWindow::closing, context, [this] { wake_.Close(); });

  // The note after a removal lasts until the next command, and a command works on the list
  // as the clicks before it left it (a large list's sort may still be under way). A signal's
  // arguments (such as QAction::triggered's "checked") are of no use to these commands and
  // are dropped.
  const auto command = [this](auto routine) {
    return [this, routine] {
      window_.ShowUndoNote({});
      sorter_.Finish();
      routine();
    };
  };
  undo_.SetOnRecorded([this](RemovalKind kind, std::size_t rowCount) {
    const QString note = ToQString(UndoNote(kind, rowCount));
    if (!note.isEmpty()) ui_.Call([&] { window_.ShowUndoNote(note); });
  });

  QObject::connect(&window_, &MainWindow::searchClicked, context,
                   command([this] { StartSearch(context_); }));
  QObject::connect(&window_, &MainWindow::filterClicked, context, command([this] {
    StartFilter({filterLock_, [this] { return controls_.ReadFilterPanel(); }, table_, controls_},
                workers_, KeepFilterRemovals(undo_));
  }));
  QObject::connect(&window_, &MainWindow::exportClicked, context, command([this] {
    ExportInBackground({&window_, table_, desktop_, controls_, workers_, ui_},
                       [this](std::uint64_t revision) {
                         if (keeper_) keeper_->MarkSaved(revision);
                       });
  }));
  QObject::connect(&window_, &MainWindow::openClicked, context, command([this] {
    OpenInBackground({&window_, table_, desktop_, controls_, workers_, ui_});
  }));
  QObject::connect(&window_, &MainWindow::opportunityClicked, context,
                   [this] { ShowOpportunityMap(); });
  QObject::connect(&window_, &MainWindow::columnClicked, context, [this](int column) {
    window_.ShowUndoNote({});
    sorter_.Sort(column);
  });
  QObject::connect(&model_, &ResultListModel::checkToggled, context, [this](int row, int state) {
    OnRowCheckToggled(rangeCheck_, table_, row, state);
  });

  const auto bind = [&](MainWindow::MenuItem item, auto routine) {
    QObject::connect(window_.MenuAction(item), &QAction::triggered, context, command(routine));
  };
  bind(MainWindow::kCopyChecked, [this] { CopyCheckedKeywords(table_, desktop_, controls_); });
  bind(MainWindow::kCheckAll, [this] { CheckAllRows(table_); });
  bind(MainWindow::kInvertChecks, [this] { InvertChecks(table_); });
  bind(MainWindow::kUncheckAll, [this] { UncheckAllRows(table_); });
  bind(MainWindow::kRangeCheck, [this] { BeginRangeCheck(rangeCheck_, controls_); });
  bind(MainWindow::kClearList, [this] {
    ClearListUndoable(table_, undo_);
    if (keeper_) keeper_->MarkSaved();
  });
  bind(MainWindow::kDeleteChecked, [this] { DeleteCheckedRowsUndoable(table_, undo_); });
  bind(MainWindow::kPause, [this] { PauseQuery(search_); });
  bind(MainWindow::kStop, [this] { StopQuery(search_); });
  bind(MainWindow::kResume, [this] { ResumeQuery(search_); });
  QObject::connect(window_.UndoAction(), &QAction::triggered, context,
                   command([this] { undo_.UndoLast(table_); }));
  QObject::connect(window_.ResumeUnfinishedAction(), &QAction::triggered, context,
                   command([this] { ResumeUnfinished(); }));
  QObject::connect(window_.TrendAction(), &QAction::triggered, context, [this] { ShowTrend(); });
  QObject::connect(window_.CheckBannedAction(), &QAction::triggered, context,
                   command([this] { CheckBannedRows(); }));
  // Workers report on their own threads; the window hears of it on the UI thread.
  tracker_.onRunEnded = [this, context](RunEnd how, int rowsAdded) {
    QMetaObject::invokeMethod(
        context, [this, how, rowsAdded] { OnRunEnded(how, rowsAdded); }, Qt::QueuedConnection);
  };
  tracker_.onSeedDone = [this] {
    if (keeper_) keeper_->WriteNow();
  };
  // The pause's seconds count down between the run's own events.
  progressTimer_.setInterval(250);
  QObject::connect(&progressTimer_, &QTimer::timeout, context, [this] { RefreshRunProgress(); });
  progressTimer_.start();
}

void Program::RefreshRunProgress() {
  const RunProgress progress = tracker_.Progress();
  window_.RunProgressView()->Show(progress);
  window_.ResumeUnfinishedAction()->setEnabled(!progress.active && !tracker_.Unfinished().Empty());
}

void Program::CheckBannedRows() {
  const int rows = CheckRowsWithBannedWords(table_, *analysis_->BannedWords().Matcher());
  dialogs_.ShowMessage(&window_, QStringLiteral("已勾选 %1 行含违禁词的关键词").arg(rows));
}

void Program::ResumeUnfinished() {
  UnfinishedRun run = tracker_.TakeUnfinished();
  if (!StartUnfinishedSearch(context_, run)) tracker_.RestoreUnfinished(std::move(run));
  RefreshRunProgress();
}

void Program::OnRunEnded(RunEnd how, int rowsAdded) {
  RefreshRunProgress();
  const QString notice = RunEndNotice(how, rowsAdded);
  if (notice.isEmpty() || window_.isActiveWindow()) return;
  lastRunNotice_ = notice;
  QApplication::alert(&window_);
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
  if (tray_ == nullptr) {
    tray_ = new QSystemTrayIcon(window_.windowIcon(), &window_);
    tray_->setToolTip(window_.windowTitle());
    tray_->show();
  }
  tray_->showMessage(window_.windowTitle(), notice);
}

void Program::OpenListStore(const std::filesystem::path& folder) {
  if (folder.empty()) return;
  ListStore::Opening opening = ListStore::Open(folder);
  store_ = std::move(opening.store);
  // Said once, where a seller starting from a terminal sees it; a store set aside is also
  // told in the window.
  if (!opening.note.empty()) std::fprintf(stderr, "kwquery: %s\n", opening.note.c_str());
  if (opening.outcome == ListStore::Outcome::kSetAside) {
    storeSetAsideNote_ = QString::fromStdString(opening.note);
  }
}

void Program::OpenHistory(const std::filesystem::path& folder) {
  if (folder.empty()) return;
  HistoryStore::Opening opening = HistoryStore::Open(folder);
  history_ = std::move(opening.store);
  if (opening.outcome == HistoryStore::Outcome::kSetAside) {
    std::fprintf(stderr, "kwquery: %s\n", opening.note.c_str());
    historySetAsideNote_ = QString::fromStdString(opening.note);
  }
  // Told from the run's thread, shown without holding the run or the window.
  QObject* const context = &uiContext_;
  auto tell = [this, context](const std::string& message) {
    std::fprintf(stderr, "kwquery: %s\n", message.c_str());
    const QString text = QString::fromStdString(message);
    QMetaObject::invokeMethod(
        context, [this, text] { dialogs_.OpenMessage(&window_, text, {}); }, Qt::QueuedConnection);
  };
  const std::string unavailable =
      opening.outcome == HistoryStore::Outcome::kUnavailable ? opening.note : std::string();
  recorder_ = std::make_unique<HistoryRecorder>(history_.get(), unavailable, std::move(tell));
  context_.answers = recorder_.get();
  analysis_->SetRootHistory([this] { return ChosenHistory(); });
}

RootHistory Program::ChosenHistory() {
  const auto* period = qobject_cast<QComboBox*>(window_.Control(control::kPeriod));
  const auto* device = qobject_cast<QComboBox*>(window_.Control(control::kDevice));
  return {history_, std::max(0, period ? period->currentIndex() : 0),
          std::max(0, device ? device->currentIndex() : 0)};
}

void Program::ShowTrend() {
  if (!trend_) trend_ = new TrendWindow(model_, window_, history_, dialogs_, &window_);
  trend_->show();
  trend_->raise();
  trend_->activateWindow();
  trend_->Refresh();
}

void Program::OfferStoredList() {
  if (!historySetAsideNote_.isEmpty()) {
    const QString note = std::exchange(historySetAsideNote_, QString());
    dialogs_.ShowMessage(&window_, note);
  }
  if (!store_ || offered_) return;
  offered_ = true;
  if (!storeSetAsideNote_.isEmpty()) dialogs_.ShowMessage(&window_, storeSetAsideNote_);
  restoring_ = true;
  // Nothing is written to the store until its list is back or declined: a close meanwhile
  // leaves it as it was, to be offered again.
  auto stored = std::make_shared<StoredList>();
  ListStore* store = store_.get();
  QObject* context = &uiContext_;
  const auto offer = [this, stored] { OfferLoadedList(std::move(*stored)); };
  const bool reading = workers_.Start([store, stored, context, offer] {
    *stored = store->Load();
    QMetaObject::invokeMethod(context, offer, Qt::QueuedConnection);
  });
  if (!reading) {
    *stored = store->Load();
    offer();
  }
}

// The rows put back a part at a time, and whether anything else changed the list between
// the parts (then the whole list is written to the store, else nothing needs writing).
struct Program::RestoredRows {
  std::vector<ListRow> rows;
  std::size_t next = 0;
  std::uint64_t savedRevision = 0;
  std::uint64_t revision = 0;  // the list's revision after the last part
  bool disturbed = false;
};

// Rows put back in one turn of the event loop.
constexpr std::size_t kRestoreRowsPerTurn = 5000;

void Program::OfferLoadedList(StoredList stored) {
  if (shutDown_ || !store_) return;
  const bool unsavedRows = !stored.saved && !stored.rows.empty();
  const bool restore =
      unsavedRows &&
      dialogs_.AskYesNo(&window_,
                        QStringLiteral("恢复上次的 %1 行关键词？").arg(stored.rows.size()),
                        QStringLiteral("恢复"), QStringLiteral("不恢复"), /*yesIsDefault=*/true);
  if (restore || !unsavedRows) tracker_.RestoreUnfinished(std::move(stored.unfinished));
  if (!restore) {
    store_->Erase();
    StartKeeping(table_.Revision());
    return;
  }
  auto restored = std::make_shared<RestoredRows>();
  // What is restored is not saved yet.
  restored->savedRevision = table_.Revision();
  restored->disturbed = table_.RowCount() != 0;
  for (int column = 0; column < kColumnCount; ++column) {
    table_.SetColumnTitle(column, stored.titles[column]);
  }
  restored->rows = std::move(stored.rows);
  restored->revision = table_.Revision();
  RestoreRows(restored);
}

void Program::RestoreRows(const std::shared_ptr<RestoredRows>& restored) {
  if (shutDown_) return;
  if (table_.Revision() != restored->revision) restored->disturbed = true;
  const std::size_t end = std::min(restored->rows.size(), restored->next + kRestoreRowsPerTurn);
  for (std::size_t i = restored->next; i < end; ++i) {
    ListRow& row = restored->rows[i];
    const int index = table_.AppendFullRow(row.cells);
    if (row.checkState) table_.SetCheckState(index, 1);
    // Freed part by part: a million texts freed at the end would hold the window at once.
    row = ListRow{};
  }
  restored->next = end;
  restored->revision = table_.Revision();
  if (end < restored->rows.size()) {
    QTimer::singleShot(0, &uiContext_, [this, restored] { RestoreRows(restored); });
    return;
  }
  // A hundred thousand rows' emptied texts still take a moment to free: not on this thread.
  if (!workers_.Start([rows = std::move(restored->rows)] {})) restored->rows.clear();
  // The list is now what the store holds: no need to write it all again.
  if (!restored->disturbed) table_.ForgetChanges();
  StartKeeping(restored->savedRevision);
}

void Program::StartKeeping(std::uint64_t savedRevision) {
  keeper_ = std::make_unique<ListKeeper>(*store_, table_, [this] { return tracker_.Unfinished(); });
  keeper_->MarkSaved(savedRevision);  // and writes what changed
  keeper_->Start();
  restoring_ = false;
  RefreshRunProgress();
}

void Program::ShowOpportunityMap() {
  // One window for the program's life, so the typed price and margin stay while it runs.
  if (!opportunity_) opportunity_ = new OpportunityWindow(model_, dialogs_, &window_);
  opportunity_->show();
  opportunity_->raise();
  opportunity_->activateWindow();
}

}  // namespace kwq::gui
