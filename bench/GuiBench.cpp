// Times the window: from process start to the main window on screen, and rows appended
// by a worker while the list is shown, with the longest stall of the UI thread meanwhile.
// Then a list of a million rows scrolled from top to bottom as a dragged scroll bar does.
// Run by hand in a Release build, offscreen or on a display:
//   QT_QPA_PLATFORM=offscreen build/bench/gui_bench [rows] [rows scrolled]
// or, for every command of the list with its longest stall (see CommandBench.cpp):
//   QT_QPA_PLATFORM=offscreen build/bench/gui_bench commands [rows]
// and the screen while an export and an open show their progress (on a display):
//   xvfb-run -a -s "-screen 0 1280x800x24" build/bench/gui_bench screenshots FOLDER [rows]

#include <time.h>
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "CommandBench.h"
#include "gui/Program.h"
#include "gui/ResultView.h"
#include "gui/login/OpenLoginWindow.h"
#include "text/Text.h"

namespace {

using Clock = std::chrono::steady_clock;

// Seconds since this process was started by the kernel (10 ms resolution).
double SecondsSinceProcessStart() {
  std::ifstream statFile("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(statFile)), {});
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 22; ++i) fields >> field;  // field 22: start time in clock ticks
  const double started = std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
  std::ifstream uptimeFile("/proc/uptime");
  double uptime = 0;
  uptimeFile >> uptime;
  return uptime - started;
}

// CPU time of the calling thread: tells a busy UI thread from one the machine did not run.
double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

bool WebEngineLibrariesMapped() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  if (!maps.open(QIODevice::ReadOnly)) return false;
  return maps.readAll().contains("WebEngine");
}

// Whether the browser has started: it runs its pages in processes of its own.
bool BrowserProcessRunning() {
  const QString self = QString::number(getpid());
  for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 1 && fields[1] == self.toLatin1() && line.contains("QtWebEngine")) {
      return true;
    }
  }
  return false;
}

// Paints seen on the window: the first one means the seller sees it.
class FirstPaint : public QObject {
 public:
  bool painted = false;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted = true;
    return false;
  }
};

void WaitFor(const std::function<bool()>& condition) {
  while (!condition()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

kwq::KeywordRow SampleRow(int number) {
  kwq::KeywordRow row;
  row[kwq::kColNumber] = std::to_string(number);
  row[kwq::kColKeyword] = kwq::Gbk("连衣裙女夏季新款") + std::to_string(number);
  row[kwq::kColPopularity] = "12346";
  row[kwq::kColHeat] = "2345";
  row[kwq::kColClickRate] = "5.12%";
  row[kwq::kColMallClickShare] = "30%";
  row[kwq::kColGoodsCount] = "98765";
  row[kwq::kColClickPrice] = "1.23";
  row[kwq::kColConversion] = "2.15%";
  row[kwq::kColCompetition] = "125";
  row[kwq::kColCost] = "57";
  return row;
}

// The longest time the UI thread spent in one event of `target` (paints of the list).
class EventTimer : public QObject {
 public:
  EventTimer(QObject* target, QEvent::Type type) : target_(target), type_(type) {
    target_->installEventFilter(this);
  }
  ~EventTimer() override { target_->removeEventFilter(this); }
  double longestMs = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != type_) return false;
    // Timed from here to the next event loop turn: the paint itself and what it needs.
    const Clock::time_point begin = Clock::now();
    QTimer::singleShot(0, this, [this, begin] {
      longestMs = std::max(longestMs,
                           std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
    });
    return false;
  }

 private:
  QObject* target_;
  QEvent::Type type_;
};

struct AppendFigures {
  double rowsPerSecond = 0;
  double longestStallMs = 0;
  double longestStallCpuMs = 0;  // how much of that stall the UI thread was running
  double longestBatchMs = 0;     // one announcement of appended rows to the view
  double longestPaintMs = 0;
  double lastRowShownMs = 0;  // from the last append to the view showing every row
};

// A worker appends `rows` rows the way a search does (one call a row, with a status text
// every `statusEvery` rows) while a precise 1 ms timer on the UI thread measures stalls.
AppendFigures MeasureAppends(kwq::gui::Program& program, int rows, int statusEvery) {
  kwq::gui::ResultListModel& list = program.List();
  kwq::KeywordTable& table = program.Table();
  table.DeleteAllRows();
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  ticker.setInterval(1);
  Clock::time_point lastTick = Clock::now();
  double lastCpu = ThreadCpuMs();
  double longestGap = 0;
  double longestGapCpu = 0;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const Clock::time_point now = Clock::now();
    const double cpu = ThreadCpuMs();
    const double gap = std::chrono::duration<double, std::milli>(now - lastTick).count();
    if (gap > longestGap) {
      longestGap = gap;
      longestGapCpu = cpu - lastCpu;
    }
    lastTick = now;
    lastCpu = cpu;
  });
  ticker.start();
  // How long the view takes to take in one batch of rows.
  Clock::time_point batchBegin;
  double longestBatch = 0;
  const QMetaObject::Connection batchBegins = QObject::connect(
      &list, &QAbstractItemModel::rowsAboutToBeInserted, [&] { batchBegin = Clock::now(); });
  const QMetaObject::Connection batchEnds =
      QObject::connect(&list, &QAbstractItemModel::rowsInserted, [&] {
        longestBatch =
            std::max(longestBatch,
                     std::chrono::duration<double, std::milli>(Clock::now() - batchBegin).count());
      });
  EventTimer paints(program.Window().List()->viewport(), QEvent::Paint);

  std::atomic<bool> done{false};
  Clock::time_point started;
  Clock::time_point finished;
  std::thread worker([&] {
    started = Clock::now();
    for (int i = 0; i < rows; ++i) {
      table.AppendRowsIfNewKeyword({SampleRow(i + 1)}, i + 1);
      if (statusEvery > 0 && i % statusEvery == 0) {
        program.Context().reports.SetStatusText(kwq::Gbk("正在处理第") + std::to_string(i));
      }
    }
    finished = Clock::now();
    done = true;
  });
  WaitFor([&] { return done.load(); });
  worker.join();
  WaitFor([&] { return list.rowCount() == rows; });
  const Clock::time_point shown = Clock::now();
  ticker.stop();
  QObject::disconnect(batchBegins);
  QObject::disconnect(batchEnds);

  AppendFigures figures;
  figures.longestBatchMs = longestBatch;
  figures.longestPaintMs = paints.longestMs;
  const double seconds = std::chrono::duration<double>(finished - started).count();
  figures.rowsPerSecond = rows / seconds;
  figures.longestStallMs = longestGap - 1.0;
  figures.longestStallCpuMs = longestGapCpu;
  figures.lastRowShownMs = std::chrono::duration<double, std::milli>(shown - finished).count();
  return figures;
}

struct ScrollFigures {
  double fillMs = 0;         // the rows handed to the list in one call, until shown
  int steps = 0;             // scroll bar positions from top to bottom
  double longestStepMs = 0;  // one position: moving the bar and painting the rows there
  double meanStepMs = 0;
  double longestStallMs = 0;  // gap between 1 ms ticks over the whole scroll
  double endKeyMs = 0;        // Ctrl+End from the top, painted
  double homeKeyMs = 0;       // Ctrl+Home from the bottom, painted
};

// The list filled with `rows` rows, then its scroll bar moved from top to bottom in
// `steps` even steps at 60 per second, as a dragged thumb moves it, each step painted.
ScrollFigures MeasureScroll(kwq::gui::Program& program, int rows, int steps) {
  kwq::gui::ResultListModel& list = program.List();
  kwq::gui::ResultView& view = *program.Window().List();
  program.Table().DeleteAllRows();
  ScrollFigures figures;
  figures.steps = steps;
  {
    std::vector<kwq::KeywordRow> batch;
    batch.reserve(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) batch.push_back(SampleRow(i + 1));
    const Clock::time_point begin = Clock::now();
    program.Table().AppendRowsIfNewKeyword(std::move(batch), 1);
    WaitFor([&] { return list.rowCount() == rows; });
    view.viewport()->repaint();
    figures.fillMs = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
  }
  QScrollBar& bar = *view.verticalScrollBar();

  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  ticker.setInterval(1);
  Clock::time_point lastTick = Clock::now();
  double longestGap = 0;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const Clock::time_point now = Clock::now();
    longestGap =
        std::max(longestGap, std::chrono::duration<double, std::milli>(now - lastTick).count());
    lastTick = now;
  });

  int step = 0;
  double totalStepMs = 0;
  QTimer dragger;
  dragger.setTimerType(Qt::PreciseTimer);
  dragger.setInterval(16);
  QObject::connect(&dragger, &QTimer::timeout, [&] {
    ++step;
    const Clock::time_point begin = Clock::now();
    bar.setValue(static_cast<int>(static_cast<long long>(bar.maximum()) * step / steps));
    view.viewport()->repaint();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    figures.longestStepMs = std::max(figures.longestStepMs, ms);
    totalStepMs += ms;
    if (step == steps) dragger.stop();
  });
  bar.setValue(0);
  lastTick = Clock::now();
  ticker.start();
  dragger.start();
  WaitFor([&] { return step == steps; });
  ticker.stop();
  figures.meanStepMs = totalStepMs / steps;
  figures.longestStallMs = longestGap - 1.0;

  const auto timedKey = [&](Qt::Key key) {
    view.setFocus();
    const Clock::time_point begin = Clock::now();
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
    QApplication::sendEvent(&view, &press);
    view.viewport()->repaint();
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
  };
  bar.setValue(0);
  figures.endKeyMs = timedKey(Qt::Key_End);
  figures.homeKeyMs = timedKey(Qt::Key_Home);
  return figures;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc > 1 && std::string(argv[1]) == "commands") {
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    QApplication app(argc, argv);
    kwq::bench::RunCommandBench(argc > 2 ? std::stoi(argv[2]) : 100000);
    return 0;
  }
  if (argc > 2 && std::string(argv[1]) == "screenshots") {
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    QApplication app(argc, argv);
    kwq::bench::SaveProgressScreenshots(argc > 3 ? std::stoi(argv[3]) : 100000,
                                        QString::fromLocal8Bit(argv[2]));
    return 0;
  }
  const int rows = argc > 1 ? std::stoi(argv[1]) : 100000;
  const int scrolledRows = argc > 2 ? std::stoi(argv[2]) : 1000000;
  // The list store writes where this run cannot disturb a real list.
  QTemporaryDir dataHome;
  qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());

  // Linked in as the program links the login window (its libraries load at start-up),
  // though it is never opened here.
  static void (*volatile const openLogin)(QWidget*, kwq::SearchContext&, kwq::CookieJar&) =
      &kwq::gui::OpenLoginWindow;
  (void)openLogin;

  QApplication app(argc, argv);
  kwq::gui::Program program;
  FirstPaint firstPaint;
  program.Window().installEventFilter(&firstPaint);
  program.Window().show();
  WaitFor([&] { return firstPaint.painted; });
  const double startup = SecondsSinceProcessStart();
  program.Window().removeEventFilter(&firstPaint);

  std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));
  std::printf("start to window shown: %.0f ms (goal <= 500 ms)\n", startup * 1000);
  std::printf("browser started before the login window opens: %s (its libraries mapped: %s)\n",
              BrowserProcessRunning() ? "yes" : "no", WebEngineLibrariesMapped() ? "yes" : "no");

  const auto print = [rows](const char* what, const AppendFigures& figures) {
    std::printf(
        "worker appends %d rows, %s: %.0f rows/s (goal >= 10000); longest UI stall "
        "%.1f ms (goal <= 50 ms, UI thread running %.1f ms of it); longest batch %.1f ms, "
        "longest paint %.1f ms; "
        "all rows shown %.0f ms after the last\n",
        rows, what, figures.rowsPerSecond, figures.longestStallMs, figures.longestStallCpuMs,
        figures.longestBatchMs, figures.longestPaintMs, figures.lastRowShownMs);
  };
  print("one call a row", MeasureAppends(program, rows, 0));
  print("a row and a status text each", MeasureAppends(program, rows, 1));
  const ScrollFigures scroll = MeasureScroll(program, scrolledRows, 600);
  std::printf(
      "%d rows handed over in one call and shown: %.0f ms; scroll bar dragged top to bottom "
      "in %d steps: longest step %.1f ms, mean %.1f ms, longest UI stall %.1f ms (goal <= 50 "
      "ms); Ctrl+End %.1f ms, Ctrl+Home %.1f ms\n",
      scrolledRows, scroll.fillMs, scroll.steps, scroll.longestStepMs, scroll.meanStepMs,
      scroll.longestStallMs, scroll.endKeyMs, scroll.homeKeyMs);
  program.Shutdown();
  return 0;
}
