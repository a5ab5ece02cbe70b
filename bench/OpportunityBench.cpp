// Times the opportunity map on a large list: from the click on 机会图 to the last paint of
// the map, a refresh after the list changed, and checking the profitable rows.
// Run by hand in a Release build, offscreen or on a display:
//   QT_QPA_PLATFORM=offscreen build/bench/opportunity_bench [rows] [picture.png]
// With a picture path it also saves the window, price and margin filled in, as PNG.

#include <time.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QScatterSeries>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <cstdio>
#include <random>

#include "gui/Program.h"
#include "gui/opportunity/MapView.h"
#include "gui/opportunity/OpportunityWindow.h"
#include "text/Numbers.h"

namespace {

// Remembers when the watched widget last painted.
class PaintClock : public QObject {
 public:
  explicit PaintClock(const QElapsedTimer& clock) : clock_(clock) {}
  qint64 lastPaintMs = -1;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) lastPaintMs = clock_.elapsed();
    return false;
  }

 private:
  const QElapsedTimer& clock_;
};

// CPU time of the calling thread: tells the work done from waiting for a busy machine.
double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

void RunEventsFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;

  kwq::gui::Program program;
  // Popularity and competition spread over decades as real lists do; a few rows unusable.
  std::mt19937 random(7);
  std::lognormal_distribution<double> popularity(7, 1.5);
  std::lognormal_distribution<double> competition(4, 2);
  std::uniform_real_distribution<double> conversion(0.1, 15);
  std::uniform_real_distribution<double> price(0.1, 5);
  for (int i = 0; i < rows; ++i) {
    kwq::KeywordRow cells;
    cells[kwq::kColNumber] = std::to_string(i + 1);
    cells[kwq::kColKeyword] = "kw" + std::to_string(i);
    cells[kwq::kColPopularity] = kwq::NumberToText(std::round(popularity(random)));
    cells[kwq::kColCompetition] = i % 50 == 0 ? "inf" : kwq::NumberToText(competition(random));
    cells[kwq::kColConversion] = kwq::NumberToText(conversion(random)) + "%";
    cells[kwq::kColClickPrice] = kwq::NumberToText(std::round(price(random) * 100) / 100);
    program.Table().AppendFullRow(cells);
  }
  program.List().FlushAppends();
  program.Window().show();
  RunEventsFor(300);

  QElapsedTimer clock;
  PaintClock paints(clock);
  auto* button = program.Window().findChild<QToolButton*>(QStringLiteral("机会图"));
  clock.start();
  const double cpuBefore = ThreadCpuMs();
  button->click();
  const qint64 clickReturnedMs = clock.elapsed();
  const double clickCpuMs = ThreadCpuMs() - cpuBefore;
  auto* map = program.Window().findChild<kwq::gui::OpportunityWindow*>();
  map->Map()->viewport()->installEventFilter(&paints);
  RunEventsFor(1500);  // any follow-up redraw for the laid-out plot size happens in here
  int drawn = 0;
  for (QAbstractSeries* series : map->Map()->chart()->series()) {
    drawn += static_cast<QScatterSeries*>(series)->count();
  }
  std::printf("rows %d, on the map %zu, left out %d, markers drawn %d\n", rows,
              map->Points().points.size(), map->Points().leftOut, drawn);
  std::printf("open: click handled in %lld ms (%.0f ms CPU), last paint of the map at %lld ms\n",
              clickReturnedMs, clickCpuMs, paints.lastPaintMs);

  clock.restart();
  const double refreshCpu = ThreadCpuMs();
  map->Refresh();
  std::printf(
      "refresh after a list change: %lld ms (%.0f ms CPU; the UI thread is busy "
      "throughout)\n",
      clock.elapsed(), ThreadCpuMs() - refreshCpu);

  map->findChild<QLineEdit*>(QStringLiteral("客单价"))->setText(QStringLiteral("120"));
  map->findChild<QLineEdit*>(QStringLiteral("毛利率"))->setText(QStringLiteral("40"));
  clock.restart();
  map->CheckProfitableRows();
  std::printf("check the profitable rows (%d): %lld ms\n", map->Assessment().profitableCount,
              clock.elapsed());
  if (argc > 2) {
    RunEventsFor(500);
    map->grab().save(QString::fromLocal8Bit(argv[2]), "PNG");
  }
  return 0;
}
