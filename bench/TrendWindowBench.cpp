// 关键词趋势 through the real window on a 100,000-row list over 3,000,000 records (generated
// as history_bench does): from the click on the menu item to the table painted with its
// rows, then the same after 刷新, and a selected row's chart. Prints its figures.
//
//   QT_QPA_PLATFORM=offscreen build/bench/trend_window_bench [folder] [picture.png]
//   xvfb-run -a build/bench/trend_window_bench [folder]
// The folder keeps the history between runs (default: a fresh one, removed at the end).

#include <stdlib.h>
#include <time.h>

#include <QApplication>
#include <QChart>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <vector>

#include "HistoryData.h"
#include "gui/MainWindow.h"
#include "gui/Program.h"
#include "gui/ResultListModel.h"
#include "gui/history/TrendWindow.h"

namespace {

namespace fs = std::filesystem;

// Remembers when the watched widget painted, and tells each paint.
class PaintClock : public QObject {
 public:
  explicit PaintClock(const QElapsedTimer& clock) : clock_(clock) {}
  std::vector<qint64> paintsMs;
  std::function<void()> painted;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      paintsMs.push_back(clock_.elapsed());
      if (painted) painted();
    }
    return false;
  }
  // The first paint at or after `ms`; -1 when none.
  qint64 FirstFrom(qint64 ms) const {
    for (const qint64 at : paintsMs) {
      if (at >= ms) return at;
    }
    return -1;
  }

 private:
  const QElapsedTimer& clock_;
};

double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Processor time of the whole process: the window's thread and the thread pool's.
double ProcessCpuMs() { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

void RunEventsFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Runs events until `done` holds (at most 60 s), checked whenever `waiter` is quit (the
// window's signals and the paints quit it): a wait that takes no processor time of its own.
template <typename Done>
bool RunEventsUntil(QEventLoop& waiter, Done&& done) {
  QElapsedTimer waited;
  waited.start();
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &waiter, &QEventLoop::quit);
  limit.start(60000);
  while (!done()) {
    if (waited.elapsed() >= 60000) return false;
    waiter.exec();
  }
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  fs::path folder;
  const bool keep = argc > 1;
  if (keep) {
    folder = argv[1];
  } else {
    std::string pattern = (fs::temp_directory_path() / "kwq-trend-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    folder = pattern;
  }
  const std::vector<kwq_bench::Keyword> keywords = kwq_bench::MakeKeywords();
  int status = 0;
  {
    kwq::gui::Program program(kwq::gui::ProgramOptions{.historyFolder = folder});
    if (!program.History()) {
      std::fprintf(stderr, "no history in %s\n", folder.c_str());
      return 1;
    }
    if (!kwq_bench::FillHistory(*program.History(), keywords)) return 1;
    std::printf("history: %lld records\n",
                static_cast<long long>(program.History()->RecordCount()));
    for (const kwq_bench::Keyword& keyword : keywords) {
      kwq::KeywordRow cells;
      cells[kwq::kColNumber] = std::to_string(program.Table().RowCount() + 1);
      cells[kwq::kColKeyword] = keyword.text;
      cells[kwq::kColPopularity] = "1";
      program.Table().AppendFullRow(cells);
    }
    program.List().FlushAppends();
    program.Window().show();
    RunEventsFor(300);
    // The history's period and device: 最近7天, 所有终端.
    if (auto* period = program.Window().findChild<QComboBox*>(QStringLiteral("组合框9"))) {
      period->setCurrentIndex(1);
    }
    RunEventsFor(100);

    QElapsedTimer clock;
    PaintClock paints(clock);
    QEventLoop waiter;
    paints.painted = [&] { waiter.quit(); };
    kwq::gui::TrendWindow* trend = nullptr;
    // The first opening makes the window; the second shows it again after 刷新.
    qint64 rowsMs = -1;  // when the window said its rows are shown
    for (int round = 0; round < 3; ++round) {
      const double processBefore = ProcessCpuMs();
      const double threadBefore = ThreadCpuMs();
      rowsMs = -1;
      clock.start();
      paints.paintsMs.clear();
      if (round == 0) {
        program.Window().TrendAction()->trigger();
        trend = program.Trend();
        trend->Table()->viewport()->installEventFilter(&paints);
        QObject::connect(trend, &kwq::gui::TrendWindow::refreshed, trend, [&] {
          rowsMs = clock.elapsed();
          waiter.quit();
        });
      } else {
        trend->findChild<QPushButton*>(QStringLiteral("刷新趋势"))->click();
      }
      const qint64 clickMs = clock.elapsed();
      const double clickCpu = ThreadCpuMs() - threadBefore;
      if (!RunEventsUntil(waiter, [&] { return !trend->Busy(); })) {
        std::fprintf(stderr, "the window did not show its rows\n");
        return 1;
      }
      if (!RunEventsUntil(waiter, [&] { return rowsMs >= 0 && paints.FirstFrom(rowsMs) >= 0; })) {
        std::fprintf(stderr, "the table was not painted\n");
        return 1;
      }
      const qint64 paintedMs = paints.FirstFrom(rowsMs);
      const double uiCpu = ThreadCpuMs() - threadBefore;
      const double allCpu = ProcessCpuMs() - processBefore;
      std::printf(
          "%s: %d rows painted %lld ms after the click (click handled in %lld ms, %.0f ms "
          "CPU; rows ready at %lld ms); processor %.0f ms in all, %.0f ms of it on the UI "
          "thread\n",
          round == 0 ? "open (menu item)" : "刷新", trend->Model()->rowCount(), paintedMs, clickMs,
          clickCpu, rowsMs, allCpu, uiCpu);
      RunEventsFor(300);
    }

    clock.start();
    const double selectCpu = ThreadCpuMs();
    trend->Table()->selectRow(0);
    const qint64 selectMs = clock.elapsed();
    std::printf("selecting a row draws its chart: %lld ms (%.0f ms CPU), %lld series\n", selectMs,
                ThreadCpuMs() - selectCpu, static_cast<long long>(trend->Chart()->series().size()));
    if (argc > 2) {
      RunEventsFor(500);
      status = trend->grab().save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
    }
  }
  if (!keep) fs::remove_all(folder);
  return status;
}
