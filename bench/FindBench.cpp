// Times find-as-you-type on a long list: from a keystroke in the find bar to the list view
// showing the matching rows (filtered and painted), and undo of a large removal.
// Run by hand in a Release build, offscreen or on a display:
//   QT_QPA_PLATFORM=offscreen build/bench/find_bench [rows]

#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <cstdio>
#include <random>
#include <string>

#include "gui/Program.h"
#include "gui/ResultView.h"
#include "gui/find/FindBar.h"
#include "listtools/SelectionCommands.h"
#include "text/Text.h"
#include "undo/UndoableCommands.h"

namespace {

using kwq::gui::Program;

// CPU time of the calling thread: on a loaded machine, what the UI thread itself spent.
double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Keywords as a long run brings them: a few thousand words in varying combinations.
void Fill(kwq::KeywordTable& list, int rows) {
  const char* chinese[] = {"连衣裙", "女装", "夏季", "新款", "韩版", "宽松", "显瘦",   "长裙",
                           "短袖",   "雪纺", "碎花", "学生", "大码", "气质", "中长款", "裙子"};
  const char* latin[] = {"dress", "Summer", "ins", "T恤", "polo", "MINI", "v领", "2024"};
  std::mt19937 random(7);
  for (int row = 0; row < rows; ++row) {
    std::string keyword;
    const int words = 2 + static_cast<int>(random() % 3);
    for (int w = 0; w < words; ++w) {
      keyword += random() % 4 == 0 ? latin[random() % std::size(latin)]
                                   : chinese[random() % std::size(chinese)];
    }
    keyword += std::to_string(random() % 1000);
    kwq::KeywordRow cells;
    cells[kwq::kColNumber] = std::to_string(row + 1);
    cells[kwq::kColKeyword] = kwq::Gbk(keyword);
    cells[kwq::kColPopularity] = std::to_string(random() % 5000);
    list.AppendFullRow(cells);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int rows = argc > 1 ? std::stoi(argv[1]) : 100000;
  Program program;
  program.Window().show();
  if (!QTest::qWaitForWindowExposed(&program.Window())) return 1;
  Fill(program.Table(), rows);
  program.List().FlushAppends();
  kwq::gui::ResultView* view = program.Window().List();
  kwq::gui::FindBar* bar = program.Window().Finder();
  bar->Open();
  QApplication::processEvents();

  // Typing a word letter by letter, taking it back, then one in Chinese.
  const QString typed[] = {QStringLiteral("d"),
                           QStringLiteral("dr"),
                           QStringLiteral("dre"),
                           QStringLiteral("dres"),
                           QStringLiteral("dress"),
                           QStringLiteral("dres"),
                           QStringLiteral("dre"),
                           QStringLiteral("dr"),
                           QStringLiteral("d"),
                           QString(),
                           QStringLiteral("连"),
                           QStringLiteral("连衣"),
                           QStringLiteral("连衣裙"),
                           QStringLiteral("连衣裙s"),
                           QString()};
  std::printf("find as you type, %d rows: keystroke -> view updated and painted\n", rows);
  double longest = 0;
  double total = 0;
  double longestCpu = 0;
  for (const QString& text : typed) {
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = ThreadCpuMs();
    bar->Box()->setText(text);
    QApplication::processEvents();
    view->viewport()->repaint();
    const double ms = timer.nsecsElapsed() / 1e6;
    const double cpu = ThreadCpuMs() - cpuStart;
    longest = std::max(longest, ms);
    longestCpu = std::max(longestCpu, cpu);
    total += ms;
    std::printf("  %-10s %7d rows shown  %7.1f ms (%.1f ms CPU)\n",
                qPrintable(text.isEmpty() ? QStringLiteral("(empty)") : text),
                view->model()->rowCount(), ms, cpu);
  }
  std::printf("mean %.1f ms, longest %.1f ms (%.1f ms CPU) per keystroke\n",
              total / std::size(typed), longest, longestCpu);

  // Commands with the list in view, each timed to the view painted: a clear without and
  // with undo, the undo, then every second row checked, deleted and brought back.
  const auto timed = [&](const char* what, auto&& command) {
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = ThreadCpuMs();
    command();
    QApplication::processEvents();
    view->viewport()->repaint();
    std::printf("%-40s %7.1f ms (%.1f ms CPU)\n", what, timer.nsecsElapsed() / 1e6,
                ThreadCpuMs() - cpuStart);
  };
  const std::vector<kwq::ListRow> all = program.Table().ReadRows();
  timed("clear, as before (no undo kept)", [&] { kwq::ClearList(program.Table()); });
  std::vector<kwq::PlacedRow> again;
  for (std::size_t row = 0; row < all.size(); ++row)
    again.push_back({static_cast<int>(row), all[row]});
  timed("rows put back in one call", [&] { program.Table().InsertRows(std::move(again)); });
  timed("clear, undo kept", [&] { kwq::ClearListUndoable(program.Table(), program.Undo()); });
  timed("undo of the clear", [&] { program.Undo().UndoLast(program.Table()); });
  std::vector<int> states(rows);
  for (int row = 0; row < rows; ++row) states[row] = row % 2;
  program.Table().SetCheckStates(states);
  timed("删除勾选 of every second row, undo kept",
        [&] { kwq::DeleteCheckedRowsUndoable(program.Table(), program.Undo()); });
  timed("undo of that deletion", [&] { program.Undo().UndoLast(program.Table()); });
  program.Shutdown();
  return 0;
}
