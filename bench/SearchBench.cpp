// Times a search through the real window against a related-word service on 127.0.0.1:
// from the answer leaving the service to every row listed and the list painted, with the
// longest UI stall meanwhile and the processor time the program spent.
// Run by hand in a Release build, offscreen or on a display:
//   QT_QPA_PLATFORM=offscreen build/bench/search_bench
//   xvfb-run -a build/bench/search_bench

#include <httplib.h>
#include <time.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "gui/Program.h"
#include "gui/ResultView.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double ProcessCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

std::string AnswerOf(int words) {
  std::string body = R"({"code":0,"data":[)";
  for (int i = 0; i < words; ++i) {
    body += (i ? "," : "") + std::string(R"({"keyword":"连衣裙夏季新款)") + std::to_string(i) +
            R"(","suv":12345.6,"shv":2345.7,"clickRate":0.512,"tmClickRatio":0.3,)"
            R"("onlineGoodsCnt":98765,"p4pAmt":123,"payConvRate":0.0215})";
  }
  return body + R"(],"message":"ok"})";
}

class NoWait : public kwq::Sleeper {
 public:
  bool SleepFor(std::chrono::milliseconds) override { return true; }
};

// The last paint of any widget.
class PaintWatch : public QObject {
 public:
  Clock::time_point lastPaint{};
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) lastPaint = Clock::now();
    return false;
  }
};

void WaitFor(const std::function<bool()>& condition) {
  while (!condition()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

struct Figures {
  double arrivalToShownMs = 0;
  double cpuMs = 0;
  double longestStallMs = 0;
};

Figures MeasureSearch(int words) {
  httplib::Server server;
  const std::string body = AnswerOf(words);
  std::mutex mutex;
  Clock::time_point answered{};
  server.Get("/mc/searchword/relatedWord.json",
             [&](const httplib::Request&, httplib::Response& response) {
               response.set_content(body, "application/json");
               std::lock_guard lock(mutex);
               answered = Clock::now();
             });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::yield();

  NoWait noWait;
  kwq::gui::Program program(kwq::gui::ProgramOptions{
      .hosts = kwq::Hosts{.scheme = "http://",
                          .marketTrendHost = "127.0.0.1:" + std::to_string(port) + "/mc",
                          .analyticsPortalHost = "127.0.0.1:9"},
      .sleeper = &noWait});
  program.UserSession().SignIn("tok");
  program.Window().show();
  QCoreApplication::processEvents();
  qobject_cast<QPlainTextEdit*>(program.Window().Control("编辑框2"))
      ->setPlainText(QStringLiteral("dress"));

  PaintWatch paints;
  qApp->installEventFilter(&paints);
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  ticker.setInterval(1);
  Clock::time_point lastTick = Clock::now();
  double longestGap = 0;
  bool counting = false;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const Clock::time_point now = Clock::now();
    if (counting) longestGap = std::max(longestGap, Ms(now - lastTick));
    lastTick = now;
  });
  ticker.start();

  const double cpuBefore = ProcessCpuMs();
  qobject_cast<QAbstractButton*>(program.Window().Control("按钮1"))->click();
  WaitFor([&] {
    std::lock_guard lock(mutex);
    counting = answered != Clock::time_point{};
    return counting;
  });
  WaitFor([&] { return program.List().rowCount() == words; });
  const Clock::time_point listed = Clock::now();
  // The paints the last rows cause (the scroll bar, the status line) follow within a frame
  // or two; rows below the fold paint nothing in the list itself.
  QEventLoop settle;
  QTimer::singleShot(200, &settle, &QEventLoop::quit);
  settle.exec();
  Figures figures;
  {
    std::lock_guard lock(mutex);
    figures.arrivalToShownMs = Ms(std::max(listed, paints.lastPaint) - answered);
  }
  figures.cpuMs = ProcessCpuMs() - cpuBefore;  // the settling wait idles
  figures.longestStallMs = longestGap - 1.0;
  ticker.stop();
  qApp->removeEventFilter(&paints);
  program.Shutdown();
  server.stop();
  serving.join();
  return figures;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));
  for (int words : {1000, 10000}) {
    const Figures figures = MeasureSearch(words);
    std::printf(
        "answer of %d words: every row listed and painted %.0f ms after it left the service "
        "(goal <= 500 ms); processor time %.0f ms; longest UI stall %.1f ms (goal <= 50 ms)\n",
        words, figures.arrivalToShownMs, figures.cpuMs, figures.longestStallMs);
  }
  return 0;
}
