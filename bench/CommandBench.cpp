// Every command of the list on a large list, through the real window: the time from the
// command to its result and the longest stall of the UI thread meanwhile, measured by a
// 1 ms heartbeat timer on the UI thread (the longest gap between two beats, less 1 ms).
// Part of gui_bench:
//   QT_QPA_PLATFORM=offscreen build/bench/gui_bench commands [rows]
//   xvfb-run -a build/bench/gui_bench commands [rows]
// What the UI thread did in each command's longest stall: bench/stall_spans.py.

#include "CommandBench.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "gui/Dialogs.h"
#include "gui/Program.h"
#include "gui/ResultView.h"
#include "gui/analysis/AnalysisTools.h"
#include "gui/analysis/RootTableWindow.h"
#include "gui/analysis/TitleBuilderWindow.h"
#include "gui/find/FindBar.h"
#include "gui/history/TrendWindow.h"
#include "gui/opportunity/MapView.h"
#include "gui/opportunity/OpportunityWindow.h"
#include "text/Numbers.h"

namespace kwq::bench {
namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point begin) {
  return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

// Answers every dialog at once: the save and open dialogs with prepared paths, questions
// with yes; counts the messages, which tell that a command has finished.
class AnsweringDialogs : public gui::Dialogs {
 public:
  QString savePath;
  int saveFilter = 0;
  QString openPath;
  QStringList messages;

  // Both message routes append to the same list. The file measurements and the screenshots take
  // growth of that list as the sign that an export or open has ended.
  void ShowMessage(QWidget*, const QString& text) override { messages << text; }
  // The callback runs before this call returns, so whatever follows the message happens inside the
  // caller's own stack and within the measured time. It must hold a callable, since an empty
  // std::function throws when called.
  void OpenMessage(QWidget*, const QString& text, std::function<void()> closed) override {
    messages << text;
    closed();
  }
  // An answer always comes back, so a command never takes its cancelled path here. The path and
  // filter have to be set before the command is given.
  std::optional<SaveAnswer> AskSaveFileName(QWidget*, const QString&, const QStringList&) override {
    return SaveAnswer{savePath, saveFilter};
  }
  std::optional<QString> AskOpenFileName(QWidget*, const QString&, const QStringList&) override {
    return openPath;
  }
  bool AskYesNo(QWidget*, const QString&, const QString&, const QString&, bool) override {
    return true;
  }
};

// The 1 ms heartbeat on the UI thread.
class Heartbeat {
 public:
  Heartbeat() {
    // The precise type asks Qt for millisecond accuracy; a coarser timer would add its own
    // lateness to each gap.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const Clock::time_point now = Clock::now();
      // Beats can only come while the event loop runs, so a blocked thread shows up as one long
      // gap. Beats at 0, 1 and 41 ms leave 40 here, which Stop reports as a stall of 39 ms.
      longestGapMs_ =
          std::max(longestGapMs_, std::chrono::duration<double, std::milli>(now - last_).count());
      last_ = now;
    });
  }
  void Start() {
    longestGapMs_ = 0;
    // Counting starts from now, so idle time since the previous measurement is not taken for a
    // gap.
    last_ = Clock::now();
    timer_.start();
  }
  // The longest stall since Start, the stretch up to now included.
  double Stop() {
    timer_.stop();
    // A command that blocks and is done without returning to the event loop never gets a beat.
    // This last stretch is then the only record of it: 30 ms of blocking gives 29.
    longestGapMs_ = std::max(longestGapMs_, MsSince(last_));
    return std::max(0.0, longestGapMs_ - 1.0);
  }

 private:
  QTimer timer_;
  Clock::time_point last_;
  double longestGapMs_ = 0;
};

// The condition is tested before any events run, so a command that did all its work synchronously
// adds no event pass to its total. Reaching the timeout is not reported: the caller simply goes
// on, and the figure then shows about 120,000 ms.
void WaitFor(const std::function<bool()>& condition, int timeoutMs = 120000) {
  const Clock::time_point begin = Clock::now();
  while (!condition() && MsSince(begin) < timeoutMs) {
    // This call returns as soon as no event is pending, so the loop polls rather than sleeps. The
    // heartbeat's beats are delivered here too.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
}

// Unlike WaitFor, this sleeps while there is nothing to do. It lets leftover events and paints run
// outside the measured stretches.
void RunEventsFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Varied rows: keywords built from product words and modifiers (so that roots and titles
// have something to find), figures spread over decades.
std::vector<KeywordRow> Rows(int count) {
  static const char* kModifiers[] = {"女",   "男",   "夏季", "冬季", "新款", "韩版", "宽松",
                                     "修身", "纯棉", "加厚", "大码", "儿童", "学生", "百搭"};
  static const char* kProducts[] = {"连衣裙", "T恤",    "衬衫",   "牛仔裤", "外套",   "卫衣",
                                    "毛衣",   "半身裙", "运动鞋", "凉鞋",   "双肩包", "帽子"};
  // The fixed seed repeats the same engine sequence on each run, so runs can be compared. The
  // distributions may still turn it into different figures under another standard library.
  std::mt19937 random(7);
  // The median is e^7, about 1,097, and one standard deviation either way multiplies or divides it
  // by about 4.5, so most values lie between some 245 and 4,900.
  std::lognormal_distribution<double> popularity(7, 1.5);
  std::lognormal_distribution<double> competition(4, 2);
  std::uniform_real_distribution<double> conversion(0.1, 15);
  std::uniform_real_distribution<double> price(0.1, 5);
  std::vector<KeywordRow> rows;
  rows.reserve(count);
  for (int i = 0; i < count; ++i) {
    KeywordRow row;
    // The row index at the end makes every keyword different, as no product word ends in a digit.
    // Fill depends on that: rows are appended only if their keyword is new, and it waits for the
    // full count.
    const std::string keyword = std::string(kModifiers[random() % 14]) + kModifiers[random() % 14] +
                                kProducts[random() % 12] + std::to_string(i);
    row[kColNumber] = std::to_string(i + 1);
    row[kColKeyword] = Gbk(keyword);
    row[kColPopularity] = NumberToText(std::round(popularity(random)));
    row[kColHeat] = NumberToText(std::round(popularity(random) / 3));
    row[kColClickRate] = NumberToText(std::round(conversion(random) * 100) / 100) + "%";
    row[kColMallClickShare] = NumberToText(std::round(conversion(random) * 5)) + "%";
    row[kColGoodsCount] = std::to_string(random() % 500000);
    row[kColClickPrice] = NumberToText(std::round(price(random) * 100) / 100);
    // Rounded to two decimals: 3.14159 becomes 314.159, then 314, then 3.14. The draw is even
    // between 0.1 and 15, so about a fifth of the rows fall below the 3% that the filter command
    // asks for.
    row[kColConversion] = NumberToText(std::round(conversion(random) * 100) / 100) + "%";
    row[kColCompetition] = NumberToText(std::round(competition(random) * 100) / 100);
    row[kColCost] = std::to_string(random() % 300);
    rows.push_back(std::move(row));
  }
  return rows;
}

// With KWQ_BENCH_WINDOWS set, each command's stretch of the steady clock (CLOCK_MONOTONIC)
// goes to stderr, so that a `perf record -k CLOCK_MONOTONIC` of the run can be cut into
// commands (bench/stall_spans.py).
void PrintWindow(const std::string& command, Clock::time_point begin, Clock::time_point end) {
  const auto seconds = [](Clock::time_point at) {
    return std::chrono::duration<double>(at.time_since_epoch()).count();
  };
  // The command stands last because its name can contain spaces; the two times before it have
  // microsecond digits.
  std::fprintf(stderr, "WINDOW %.6f %.6f %s\n", seconds(begin), seconds(end), command.c_str());
}

struct Figure {
  std::string command;
  double totalMs = 0;
  double stallMs = 0;
  std::string note;
};

class CommandBench {
 public:
  CommandBench(int rows) : rows_(rows) {}

  void Run() {
    folder_.setAutoRemove(true);
    // The restore comes first, with program instances of its own. The later steps share one
    // program and its list, and each has to leave all the rows in place for the next: the list
    // commands undo their removals, and the file step ends with the list opened again.
    MeasureRestore();
    auto program = MakeProgram({});
    gui::Program& p = *program;
    Fill(p);
    MeasureListCommands(p);
    MeasureFiles(p);
    MeasureAnalysis(p);
    MeasureMap(p);
    MeasureTrend(p);
    p.Shutdown();
    Print();
  }

 private:
  std::unique_ptr<gui::Program> MakeProgram(const std::filesystem::path& storeFolder) {
    auto program = std::make_unique<gui::Program>(gui::ProgramOptions{
        .dialogs = &dialogs_,
        .listStoreFolder = storeFolder,
        .historyFolder = (folder_.path() + QStringLiteral("/history")).toStdString()});
    program->Window().show();
    WaitFor([&] { return program->Window().isVisible(); });
    // Lets the work that follows the first showing of the window finish, so that it is not charged
    // to the first command measured.
    RunEventsFor(200);
    return program;
  }

  void Fill(gui::Program& p) {
    // Emptying the list first means that the wait below sees the new rows and not an equally long
    // list from before.
    p.Table().DeleteAllRows();
    p.Table().AppendRowsIfNewKeyword(Rows(rows_), 1);
    WaitFor([&] { return p.List().rowCount() == rows_; });
    RunEventsFor(100);
  }

  // Times `start` (the command as the seller gives it) until `done` holds.
  void Measure(const std::string& command, const std::function<void()>& start,
               const std::function<bool()>& done, std::string note = {}) {
    // The condition is first tested when the command has returned. For work that goes on
    // afterwards it must not still hold from before the command, or the measurement ends at once.
    heartbeat_.Start();
    const Clock::time_point begin = Clock::now();
    start();
    WaitFor(done);
    // Read before the heartbeat is stopped and the figure stored, so neither counts towards the
    // total.
    const double total = MsSince(begin);
    figures_.push_back({command, total, heartbeat_.Stop(), std::move(note)});
    if (std::getenv("KWQ_BENCH_WINDOWS") != nullptr) PrintWindow(command, begin, Clock::now());
    // Deferred work of this command runs out here instead of in the next command's figure.
    RunEventsFor(100);
  }

  void MeasureRestore() {
    const std::filesystem::path store = (folder_.path() + QStringLiteral("/store")).toStdString();
    {
      auto program = MakeProgram(store);
      // Offers the store as the second instance does at its start, and waits until no restore is
      // running, so that the deletion in Fill cannot fall into the middle of one.
      program->OfferStoredList();
      WaitFor([&] { return !program->Restoring(); });
      Fill(*program);
      // The shutdown and the end of this scope finish with the store before the second instance
      // opens the same folder.
      program->Shutdown();
    }
    gui::Program* restored = nullptr;
    std::unique_ptr<gui::Program> program;
    // Measure is not used here because building the program is itself part of the time. The
    // constructor, the showing of the window and the offer run without a beat between them unless
    // they process events themselves, so together they can form the longest stall.
    heartbeat_.Start();
    const Clock::time_point begin = Clock::now();
    program = std::make_unique<gui::Program>(
        gui::ProgramOptions{.dialogs = &dialogs_, .listStoreFolder = store});
    restored = program.get();
    restored->Window().show();
    restored->OfferStoredList();
    WaitFor([&] { return restored->List().rowCount() == rows_ && !restored->Restoring(); });
    // Paints at once, so the total includes drawing the restored rows.
    restored->Window().List()->viewport()->repaint();
    // Braced initialisers are evaluated from left to right, so the total is taken before the
    // heartbeat stops.
    figures_.push_back({"restoring the list at start (window shown, rows listed)",
                        MsSince(begin),
                        heartbeat_.Stop(),
                        {}});
    if (std::getenv("KWQ_BENCH_WINDOWS") != nullptr) {
      PrintWindow(figures_.back().command, begin, Clock::now());
    }
    program->Shutdown();
  }

  void MeasureListCommands(gui::Program& p) {
    gui::MainWindow& window = p.Window();
    gui::ResultListModel& list = p.List();
    QAction* undo = window.UndoAction();
    const auto sorted = [&] { return !p.Sorter().Busy(); };
    Measure(
        "sort (搜索人气)", [&] { emit window.columnClicked(kColPopularity); }, sorted);
    Measure(
        "sort again (reverse)", [&] { emit window.columnClicked(kColPopularity); }, sorted);

    auto* minConversion = qobject_cast<QLineEdit*>(window.Control("编辑框3"));
    minConversion->setText(QStringLiteral("3"));
    // The filter is done when no worker runs and rows have gone. An idle worker count alone could
    // also be seen before the work starts. At least one row must fail the filter, or the wait
    // lasts until its timeout.
    const int before = list.rowCount();
    Measure(
        "filter (支付转化率 ≥ 3%)", [&] { emit window.filterClicked(); },
        [&] { return p.Workers().Running() == 0 && list.rowCount() < before; });
    minConversion->clear();
    Measure(
        "undo the filter", [&] { undo->trigger(); }, [&] { return list.rowCount() == before; });

    std::vector<int> states(list.rowCount());
    // Checks rows 0, 2, 4 and so on. With 5 rows, three are checked and two remain, which matches
    // the rounded-down rows_ / 2 awaited below; with 100,000, half remain.
    for (std::size_t i = 0; i < states.size(); i += 2) states[i] = 1;
    p.Table().SetCheckStates(states);
    RunEventsFor(100);
    Measure(
        "删除勾选 (half the rows)",
        [&] { window.MenuAction(gui::MainWindow::kDeleteChecked)->trigger(); },
        [&] { return list.rowCount() == rows_ / 2; });
    Measure(
        "undo 删除勾选", [&] { undo->trigger(); }, [&] { return list.rowCount() == rows_; });
    Measure(
        "清空", [&] { window.MenuAction(gui::MainWindow::kClearList)->trigger(); },
        [&] { return list.rowCount() == 0; });
    Measure(
        "undo 清空", [&] { undo->trigger(); }, [&] { return list.rowCount() == rows_; });
    p.Table().SetCheckStates(std::vector<int>(list.rowCount(), 0));

    window.OpenFindBar();
    auto* find = window.findChild<gui::FindBar*>();
    QLineEdit* box = find->Box();
    Measure(
        "find as you type (\"连\", \"连衣\", \"连衣裙\", \"连衣裙1\")",
        [&] {
          // The four texts make one figure: the total is their sum, the stall the worst among
          // them. Running events after each text lets its filtering and painting happen before the
          // next, as with real typing.
          for (const char* typed : {"连", "连衣", "连衣裙", "连衣裙1"}) {
            box->setText(QString::fromUtf8(typed));
            QCoreApplication::processEvents();
          }
        },
        [] { return true; });
    // The condition holds at once, so the figure covers what clear() does before it returns.
    Measure(
        "find: the text removed", [&] { box->clear(); }, [] { return true; });
    find->Close();
  }

  void MeasureFiles(gui::Program& p) {
    gui::MainWindow& window = p.Window();
    // The number is the filter index that the save dialog hands back with the path. The files stay
    // in the temporary folder, and the opens below read two of them, so the exports must come
    // first.
    const struct {
      const char* name;
      const char* file;
      int filter;
    } formats[] = {{"export .xls (tab-separated GBK)", "list.xls", 0},
                   {"export .xlsx", "list.xlsx", 1},
                   {"export .csv", "list.csv", 2}};
    for (const auto& format : formats) {
      dialogs_.savePath = folder_.filePath(QString::fromUtf8(format.file));
      dialogs_.saveFilter = format.filter;
      const int messages = static_cast<int>(dialogs_.messages.size());
      Measure(
          format.name, [&] { emit window.exportClicked(); },
          [&] { return dialogs_.messages.size() > messages; },
          dialogs_.messages.size() > messages ? "" : "");
    }
    for (const char* file : {"list.csv", "list.xlsx"}) {
      dialogs_.openPath = folder_.filePath(QString::fromUtf8(file));
      // Without this the row count would already match before the file is read, and the wait would
      // rest on the message alone.
      p.Table().DeleteAllRows();
      RunEventsFor(100);
      const int messages = static_cast<int>(dialogs_.messages.size());
      Measure(
          std::string("打开表格 ") + file + " into an empty list",
          [&] { emit window.openClicked(); },
          [&] { return dialogs_.messages.size() > messages && p.List().rowCount() == rows_; });
    }
  }

  void MeasureAnalysis(gui::Program& p) {
    gui::AnalysisTools& tools = p.Analysis();
    // The window may not exist until the command has run, so the pointer is tested before it is
    // asked whether it is busy. It stays open for the refresh measured next.
    Measure(
        "词根分析: open", [&] { tools.OpenRootTable(); },
        [&] { return tools.RootTable() && !tools.RootTable()->Busy(); });
    Measure(
        "词根分析: 刷新", [&] { tools.RootTable()->Refresh(); },
        [&] { return !tools.RootTable()->Busy(); });
    tools.RootTable()->close();
    Measure(
        "标题组合: open", [&] { tools.OpenTitleBuilder(); },
        [&] { return tools.TitleBuilder() && !tools.TitleBuilder()->Busy(); });
    tools.TitleBuilder()->close();
  }

  void MeasureMap(gui::Program& p) {
    auto* button = p.Window().findChild<QToolButton*>(QStringLiteral("机会图"));
    gui::OpportunityWindow* map = nullptr;
    bool painted = false;
    // A paint counts once the refresh's map is shown: the points come from the thread pool.
    struct PaintSeen : QObject {
      bool* painted;
      gui::OpportunityWindow** map;
      bool eventFilter(QObject*, QEvent* event) override {
        // Paints of a map still being computed are passed over. Returning false lets the view
        // handle every event as usual.
        if (event->type() == QEvent::Paint && !(*map)->Busy()) *painted = true;
        return false;
      }
    } seen;
    seen.painted = &painted;
    seen.map = &map;
    Measure(
        "机会图: open, to its first paint", [&] { button->click(); },
        [&] {
          // The window is looked up on each poll because the click may create it. The first poll
          // comes before WaitFor runs any events, so the filter is in place for paints delivered
          // by the event loop, and the property keeps it from being installed again.
          map = p.Window().findChild<gui::OpportunityWindow*>();
          if (map && map->Map()->property("benchWatched").isNull()) {
            map->Map()->setProperty("benchWatched", true);
            map->Map()->installEventFilter(&seen);
          }
          return painted;
        });
    // Otherwise the paint seen at opening would end the next measurement at once.
    painted = false;
    auto* refresh = map->findChild<QPushButton*>(QStringLiteral("刷新"));
    Measure(
        "机会图: 刷新, to its paint", [&] { refresh->click(); }, [&] { return painted; });
    gui::MapView& view = *map->Map();
    const QRectF plot = view.PlotArea();
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
      QMouseEvent event(type, at, view.mapToGlobal(at), Qt::LeftButton, buttons, {});
      // The event is delivered directly and handled before the call returns, so the whole drag is
      // over when the measured command returns.
      QApplication::sendEvent(&view, &event);
    };
    // Starts two pixels inside the corner and ends at the centre: half the width by half the
    // height, a quarter of the area. In a plot of 800 by 600 that is about 398 by 298.
    const QPoint from = plot.topLeft().toPoint() + QPoint(2, 2);
    const QPoint to = plot.center().toPoint();
    Measure(
        "机会图: drag-select a quarter of the plot",
        [&] {
          send(QEvent::MouseButtonPress, from, Qt::LeftButton);
          send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
          send(QEvent::MouseMove, to, Qt::LeftButton);
          // The buttons argument is the state after the event, so nothing is held any more on
          // release.
          send(QEvent::MouseButtonRelease, to, Qt::NoButton);
        },
        [] { return true; });
    map->close();
  }

  void MeasureTrend(gui::Program& p) {
    Measure(
        "关键词趋势: open (empty history)", [&] { p.Window().TrendAction()->trigger(); },
        [&] { return p.Trend() && !p.Trend()->Busy(); });
    p.Trend()->close();
  }

  void Print() const {
    std::printf("\n%d rows, platform %s\n", rows_, qPrintable(QGuiApplication::platformName()));
    std::printf("%-62s %10s %16s\n", "command", "total ms", "longest stall ms");
    for (const Figure& figure : figures_) {
      // Stalls strictly above 50 ms are marked at the end of their row.
      std::printf("%-62s %10.0f %16.1f%s\n", figure.command.c_str(), figure.totalMs, figure.stallMs,
                  figure.stallMs > 50 ? "  > 50" : "");
    }
  }

  int rows_;
  // The programs are locals of the methods, so they are gone before this folder is removed and
  // before the dialogs they point to are destroyed.
  QTemporaryDir folder_;
  AnsweringDialogs dialogs_;
  Heartbeat heartbeat_;
  std::vector<Figure> figures_;
};

// The screen while an export and then an open of `rows` rows are under way, once their
// progress dialogs show.
void SaveProgressScreens(int rows, const QString& folder) {
  // The order of these three matters: locals are destroyed in reverse, so the program goes before
  // the dialogs it points to and before the folder with its file.
  QTemporaryDir files;
  AnsweringDialogs dialogs;
  gui::Program program(gui::ProgramOptions{.dialogs = &dialogs});
  // Puts the window in the screen's corner, because the picture is cut from the screen by the
  // window's frame.
  program.Window().move(0, 0);
  program.Window().show();
  WaitFor([&] { return program.Window().isVisible(); });
  program.Table().AppendRowsIfNewKeyword(Rows(rows), 1);
  WaitFor([&] { return program.List().rowCount() == rows; });
  RunEventsFor(300);
  const auto shoot = [&](const char* dialogName, const QString& picture) {
    QWidget* dialog = nullptr;
    WaitFor([&] {
      if (!dialogs.messages.isEmpty() && dialogs.messages.size() % 2 == 0) return true;
      // Looked up anew on each pass, as the dialog may appear only after the command has begun.
      dialog = program.Window().findChild<QWidget*>(QString::fromUtf8(dialogName));
      return dialog != nullptr && dialog->isVisible();
    });
    // Taken before the repaint and the grab; during an open it tells how far the list had been
    // filled.
    const int listed = program.List().rowCount();
    if (dialog == nullptr || !dialog->isVisible()) {
      std::printf("no progress shown for %s: %s\n", dialogName,
                  qPrintable(dialogs.messages.join(QStringLiteral(" / "))));
      return;
    }
    // Draws the dialog's current state at once, without waiting for the event loop to deliver a
    // paint.
    dialog->repaint();
    // The screen where the window is: the dialog is a window of its own above it.
    const QRect area = program.Window().frameGeometry();
    QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .save(picture, "PNG");
    std::printf("saved %s (rows listed then: %d)\n", qPrintable(picture), listed);
  };
  dialogs.savePath = files.filePath(QStringLiteral("list.xlsx"));
  dialogs.saveFilter = 1;
  emit program.Window().exportClicked();
  shoot("导出进度", folder + QStringLiteral("/export-progress.png"));
  // The export has to be over before the list is emptied and its file is read back.
  WaitFor([&] { return !dialogs.messages.isEmpty(); });
  std::printf("%s\n", qPrintable(dialogs.messages.join(QStringLiteral(" / "))));
  program.Table().DeleteAllRows();
  dialogs.openPath = dialogs.savePath;
  emit program.Window().openClicked();
  shoot("打开进度", folder + QStringLiteral("/open-progress.png"));
  // The messages are not cleared in between: one comes from the export and the second from the
  // open. An extra message from either would leave this waiting until the timeout.
  WaitFor([&] { return dialogs.messages.size() == 2; });
  program.Shutdown();
}

}  // namespace

void RunCommandBench(int rows) { CommandBench(rows).Run(); }

void SaveProgressScreenshots(int rows, const QString& folder) { SaveProgressScreens(rows, folder); }

}  // namespace kwq::bench
