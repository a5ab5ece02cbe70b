// Times the opportunity map on a large list: from the click on 机会图 to the last paint of
// the map, a refresh after the list changed (to the paint of its map), and checking the
// profitable rows.
// Run by hand in a Release build, offscreen or on a display:
//   QT_QPA_PLATFORM=offscreen build/bench/opportunity_bench [rows] [picture.png]
// With a picture path it also saves the window, price and margin filled in, as PNG.

#include <time.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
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

void Send(QWidget* to, QEvent::Type type, QPoint at, Qt::MouseButton button,
          Qt::MouseButtons buttons) {
  QMouseEvent event(type, at, to->mapToGlobal(at), button, buttons, {});
  QApplication::sendEvent(to, &event);
}

// Hover over a line of spots across the plot, a click on a point and a drag over half the
// plot: each gesture's handling on the UI thread, up to the map's repaint.
void MeasureGestures(kwq::gui::MapView& view) {
  const QRectF plot = view.PlotArea();
  QElapsedTimer clock;
  double longestHover = 0;
  double hoverSum = 0;
  constexpr int kHovers = 200;
  for (int i = 0; i < kHovers; ++i) {
    const QPoint at(static_cast<int>(plot.left() + plot.width() * i / kHovers),
                    static_cast<int>(plot.center().y()));
    clock.start();
    Send(&view, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    const double ms = clock.nsecsElapsed() / 1e6;
    longestHover = std::max(longestHover, ms);
    hoverSum += ms;
  }
  std::printf("hover: %.2f ms on average, %.2f ms at most (%d spots)\n", hoverSum / kHovers,
              longestHover, kHovers);

  const QPoint centre = plot.center().toPoint();
  clock.start();
  Send(&view, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
  Send(&view, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
  QApplication::processEvents();
  std::printf("click on a point, its row selected and shown: %.1f ms\n",
              clock.nsecsElapsed() / 1e6);

  const QPoint from = plot.topLeft().toPoint() + QPoint(2, 2);
  const QPoint to = plot.center().toPoint();
  clock.start();
  Send(&view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  Send(&view, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
  Send(&view, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  Send(&view, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  QApplication::processEvents();
  std::printf("drag over a quarter of the plot, its rows checked: %.1f ms\n",
              clock.nsecsElapsed() / 1e6);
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
  const int drawn = map->Map()->MarkerCount() + map->Map()->RingCount();
  std::printf("rows %d, on the map %zu, left out %d, markers drawn %d\n", rows,
              map->Points().points.size(), map->Points().leftOut, drawn);
  std::printf("open: click handled in %lld ms (%.0f ms CPU), last paint of the map at %lld ms\n",
              clickReturnedMs, clickCpuMs, paints.lastPaintMs);

  // The list is read on the UI thread, the points made and binned on the thread pool.
  clock.restart();
  const double refreshCpu = ThreadCpuMs();
  QEventLoop shown;
  QObject::connect(map, &kwq::gui::OpportunityWindow::refreshed, &shown, &QEventLoop::quit);
  map->Refresh();
  const qint64 readMs = clock.elapsed();
  if (map->Busy()) shown.exec();
  map->Map()->repaint();
  std::printf(
      "refresh after a list change, to its paint: %lld ms (%.0f ms CPU on the UI thread; the "
      "list read %lld ms)\n",
      clock.elapsed(), ThreadCpuMs() - refreshCpu, readMs);

  map->findChild<QLineEdit*>(QStringLiteral("客单价"))->setText(QStringLiteral("120"));
  map->findChild<QLineEdit*>(QStringLiteral("毛利率"))->setText(QStringLiteral("40"));
  clock.restart();
  map->CheckProfitableRows();
  std::printf("check the profitable rows (%d): %lld ms\n", map->Assessment().profitableCount,
              clock.elapsed());
  RunEventsFor(500);
  MeasureGestures(*map->Map());
  if (argc > 2) {
    map->grab().save(QString::fromLocal8Bit(argv[2]), "PNG");
  }
  return 0;
}
