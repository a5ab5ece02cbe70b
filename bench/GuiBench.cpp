// Times the window: from process start to the main window on screen, and rows appended
// by a worker while the list is shown, with the longest stall of the UI thread meanwhile.
// Run by hand in a Release build, offscreen or on a display:
//   QT_QPA_PLATFORM=offscreen build/bench/gui_bench [rows]

#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "gui/Program.h"
#include "gui/ResultView.h"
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

bool WebEngineLoaded() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  if (!maps.open(QIODevice::ReadOnly)) return false;
  return maps.readAll().contains("WebEngine");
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

struct AppendFigures {
  double rowsPerSecond = 0;
  double longestStallMs = 0;
  double lastRowShownMs = 0;  // from the last append to the view showing every row
};

// A worker appends `rows` rows the way a search does (one call a row, with a status text
// every `statusEvery` rows) while a precise 1 ms timer on the UI thread measures stalls.
AppendFigures MeasureAppends(kwq::gui::Program& program, int rows, int statusEvery) {
  kwq::gui::ResultListModel& list = program.List();
  list.DeleteAllRows();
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
  ticker.start();

  std::atomic<bool> done{false};
  Clock::time_point started;
  Clock::time_point finished;
  std::thread worker([&] {
    started = Clock::now();
    for (int i = 0; i < rows; ++i) {
      list.AppendRowIfNewKeyword(SampleRow(i + 1));
      if (statusEvery > 0 && i % statusEvery == 0) {
        program.Context().window.SetStatusText(kwq::Gbk("正在处理第") + std::to_string(i));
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

  AppendFigures figures;
  const double seconds = std::chrono::duration<double>(finished - started).count();
  figures.rowsPerSecond = rows / seconds;
  figures.longestStallMs = longestGap - 1.0;
  figures.lastRowShownMs = std::chrono::duration<double, std::milli>(shown - finished).count();
  return figures;
}

}  // namespace

int main(int argc, char* argv[]) {
  const int rows = argc > 1 ? std::stoi(argv[1]) : 100000;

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
  std::printf("WebEngine loaded before the login window opens: %s\n",
              WebEngineLoaded() ? "yes" : "no");

  const AppendFigures bare = MeasureAppends(program, rows, 0);
  std::printf(
      "worker appends, %d rows, one call a row: %.0f rows/s (goal >= 10000), "
      "longest UI stall %.1f ms (goal <= 50 ms), all rows shown %.0f ms after the last\n",
      rows, bare.rowsPerSecond, bare.longestStallMs, bare.lastRowShownMs);
  const AppendFigures withStatus = MeasureAppends(program, rows, 1);
  std::printf(
      "worker appends, %d rows, row + status text each: %.0f rows/s, "
      "longest UI stall %.1f ms, all rows shown %.0f ms after the last\n",
      rows, withStatus.rowsPerSecond, withStatus.longestStallMs, withStatus.lastRowShownMs);
  // Scrolled to the end, the view paints the newest rows as they come.
  program.Window().List()->scrollToBottom();
  program.Shutdown();
  return 0;
}
