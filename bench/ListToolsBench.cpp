// Timings of the list tools on an in-memory table (100,000 rows unless given): sort, filter,
// export and delete-checked, GNU sort over the exported file for comparison, and the memory
// the list takes. Prints its figures.
//
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKWQ_BUILD_BENCH=ON
//   ninja -C build/release list_tools_bench && build/release/bench/list_tools_bench [rows] [step]
//
// With a step name (or part of one, e.g. "filter"), only the steps whose names hold it run.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "app/KeywordTable.h"
#include "fileformats/Export.h"
#include "listtools/ColumnSort.h"
#include "listtools/KeywordFilter.h"
#include "listtools/SelectionCommands.h"
#include "undo/UndoableCommands.h"

namespace {

using namespace kwq;
using Clock = std::chrono::steady_clock;

int kRows = 100000;
int kRepeats = 5;
const char* onlySteps = nullptr;  // a part of the step names to run; all when null

class BenchWindow : public Reporter {
 public:
  FilterPanel panel;
  void SetStatusText(const Text&) override {}
  void ShowMessage(const Text&) override {}
};

class BenchDesktop : public DesktopServices {
 public:
  std::string target;
  void SetClipboardText(const Text&) override {}
  std::string DesktopFolder() override { return {}; }
  std::optional<SaveChoice> AskSaveFileName(const std::string&,
                                            const std::vector<std::string>&) override {
    return SaveChoice{target, 0};
  }
  bool AskToReplace(const std::string&) override { return true; }
  std::optional<std::string> AskOpenFileName(const std::string&,
                                             const std::vector<std::string>&) override {
    return std::nullopt;
  }
};

// Rows as a search leaves them: GBK keywords of 2..8 characters, whole-number
// popularity with many repeats, prices and percentages with two decimals.
std::vector<KeywordRow> MakeRows() {
  std::mt19937 random(12345);
  const std::vector<Text> syllables = {Gbk("连"), Gbk("衣"), Gbk("裙"), Gbk("女"), Gbk("夏"),
                                       Gbk("季"), Gbk("新"), Gbk("款"), "t",       " "};
  std::vector<KeywordRow> rows(kRows);
  for (int i = 0; i < kRows; ++i) {
    KeywordRow& cells = rows[i];
    cells[kColNumber] = std::to_string(i + 1);
    const int length = 2 + static_cast<int>(random() % 7);
    for (int k = 0; k < length; ++k) cells[kColKeyword] += syllables[random() % syllables.size()];
    cells[kColPopularity] = std::to_string(random() % 20000);
    cells[kColHeat] = std::to_string(random() % 50000);
    cells[kColClickRate] = std::to_string(random() % 10000 / 100.0).substr(0, 5) + "%";
    cells[kColMallClickShare] = std::to_string(random() % 10000 / 100.0).substr(0, 5) + "%";
    cells[kColGoodsCount] = std::to_string(random() % 1000000);
    cells[kColClickPrice] = std::to_string(random() % 500 / 100.0).substr(0, 4);
    cells[kColConversion] = std::to_string(random() % 2000 / 100.0).substr(0, 5) + "%";
    cells[kColCompetition] = std::to_string(random() % 100000 / 100.0).substr(0, 6);
    cells[kColCost] = std::to_string(random() % 100000 / 100.0).substr(0, 6);
  }
  return rows;
}

std::unique_ptr<KeywordTable> MakeList(const std::vector<KeywordRow>& rows) {
  auto list = std::make_unique<KeywordTable>();
  for (const KeywordRow& row : rows) list->AppendFullRow(row);
  return list;
}

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Processor time of this process and of its finished children: on a shared machine it
// varies far less than the wall-clock time.
double CpuMilliseconds() {
  rusage self{};
  rusage children{};
  ::getrusage(RUSAGE_SELF, &self);
  ::getrusage(RUSAGE_CHILDREN, &children);
  const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(self.ru_utime) + ms(self.ru_stime) + ms(children.ru_utime) + ms(children.ru_stime);
}

// Resident memory now, and the most this process has had resident.
double ResidentMb() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  long pages = 0;
  long resident = 0;
  if (statm != nullptr) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}
double PeakResidentMb() {
  rusage self{};
  ::getrusage(RUSAGE_SELF, &self);
  return self.ru_maxrss / 1e3;  // kilobytes
}

// Runs `prepare` (untimed) then `work` (timed) kRepeats times; prints the median and best
// wall-clock and processor times.
// Returns the median wall-clock time (0 for a step left out).
double Report(const char* name, const std::function<void()>& prepare,
              const std::function<void()>& work) {
  if (onlySteps != nullptr && std::string_view(name).find(onlySteps) == std::string_view::npos) {
    return 0;
  }
  std::vector<double> wall;
  std::vector<double> cpu;
  for (int i = 0; i < kRepeats; ++i) {
    prepare();
    const double cpuStart = CpuMilliseconds();
    const auto start = Clock::now();
    work();
    wall.push_back(Milliseconds(Clock::now() - start));
    cpu.push_back(CpuMilliseconds() - cpuStart);
  }
  std::sort(wall.begin(), wall.end());
  std::sort(cpu.begin(), cpu.end());
  std::printf("%-48s wall %7.1f ms (best %7.1f)   cpu %7.1f ms (best %7.1f)\n", name,
              wall[kRepeats / 2], wall[0], cpu[kRepeats / 2], cpu[0]);
  return wall[kRepeats / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc > 1) kRows = std::atoi(argv[1]);
  if (argc > 2) onlySteps = argv[2];
  if (kRows >= 500000) kRepeats = 3;
  const std::vector<KeywordRow> rows = MakeRows();
  std::unique_ptr<KeywordTable> list;
  const auto fresh = [&] {
    list.reset();
    list = MakeList(rows);
  };
  std::printf("list tools on %d rows, %d runs each (medians)\n", kRows, kRepeats);
  {
    const double before = ResidentMb();
    fresh();
    std::printf("the list's memory: %.0f MB resident for its rows and index\n",
                ResidentMb() - before);
  }

  // As a search adds rows: batches of up to 2,000, each keyword new. The list is held for a
  // whole batch, so the slowest batch is the longest the window may wait for it; the slowest
  // are those where the keyword index grows.
  {
    std::vector<std::vector<PackedCells>> batches;
    std::string slowestBatches;  // of each run
    const bool ran =
        Report(
            "append: new rows in batches of 2,000",
            [&] {
              list.reset();
              list = std::make_unique<KeywordTable>();
              batches.clear();
              for (int i = 0; i < kRows; ++i) {
                if (i % 2000 == 0) batches.emplace_back();
                KeywordRow cells = rows[i];
                cells[kColKeyword] += std::to_string(i);
                batches.back().emplace_back(cells);
              }
            },
            [&] {
              double slowest = 0;
              int slowestEnd = 0;
              for (std::vector<PackedCells>& batch : batches) {
                const auto start = std::chrono::steady_clock::now();
                list->AppendPackedRowsIfNewKeyword(std::move(batch), list->RowCount() + 1);
                const double ms = Milliseconds(std::chrono::steady_clock::now() - start);
                if (ms > slowest) slowest = ms, slowestEnd = list->RowCount();
              }
              char text[64];
              std::snprintf(text, sizeof text, " %.1f ms (to row %d)", slowest, slowestEnd);
              slowestBatches += text;
            }) > 0;
    if (ran) std::printf("append: slowest batch of each run:%s\n", slowestBatches.c_str());
  }

  const double ourSort = Report("sort: click on popularity (many distinct keys)", fresh,
                                [&] { SortByColumn(*list, kColPopularity); });
  Report("sort: click on click price (500 distinct keys)", fresh,
         [&] { SortByColumn(*list, kColClickPrice); });
  Report("sort: rows already in order (number column)", fresh,
         [&] { SortRowsByColumn(*list, kColNumber, true); });

  BenchWindow window;
  window.panel.minConversionRate = "2";
  window.panel.minSearchPopularity = "1000";
  window.panel.minClickPrice = "0.3";
  window.panel.maxClickPrice = "4";
  window.panel.minKeywordLength = "4";
  window.panel.maxKeywordLength = "14";
  window.panel.deletionWords = Gbk("连衣裙\r\n新款女\r\nt t");
  RunLock lock;
  const auto filter = [&]() -> FilterContext {
    return {lock, [&] { return window.panel; }, *list, window};
  };
  Report("filter: thresholds, ranges and three words", fresh, [&] { FilterWorker(filter()); });
  // As the window runs it: what the run removed is kept for undo.
  std::unique_ptr<UndoHistory> history;
  const auto freshWithHistory = [&] {
    history.reset();
    fresh();
    history = std::make_unique<UndoHistory>();
  };
  Report("filter: the same, kept for undo", freshWithHistory,
         [&] { FilterWorker(filter(), KeepFilterRemovals(*history)); });
  Report(
      "filter: undo of that run",
      [&] {
        freshWithHistory();
        FilterWorker(filter(), KeepFilterRemovals(*history));
      },
      [&] { history->UndoLast(*list); });
  history.reset();

  Report("export: BuildExportText", fresh, [&] { BuildExportText(*list); });
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "kwq-bench.xls";
  BenchDesktop desktop;
  desktop.target = file.string();
  Report("export: ExportList (build, write, fsync, rename)", fresh,
         [&] { ExportList(*list, desktop, window); });

  Report(
      "delete-checked: every other row checked",
      [&] {
        fresh();
        std::vector<int> states(kRows);
        for (int i = 0; i < kRows; i += 2) states[i] = 1;
        list->SetCheckStates(states);
      },
      [&] { DeleteCheckedRows(*list); });

  // GNU sort over the exported file, the whole run of the program, for comparison with the
  // sort above (which reorders the same table in memory).
  const std::string command =
      "sort -t\"$(printf '\\t')\" -k3,3gr '" + file.string() + "' > /dev/null";
  const double gnuSort = Report(
      "GNU sort -t$'\\t' -k3,3gr on the exported file",
      [&] {
        if (std::filesystem::exists(file)) return;  // the export step was left out
        fresh();
        ExportList(*list, desktop, window);
      },
      [&] { std::system(command.c_str()); });
  if (ourSort > 0 && gnuSort > 0) {
    std::printf("sort on popularity against GNU sort: %.2fx as fast\n", gnuSort / ourSort);
  }
  std::printf(
      "peak resident memory of the whole run: %.0f MB (the rows above are held twice:\n"
      "  once as the benchmark's input, once in the list)\n",
      PeakResidentMb());
  std::filesystem::remove(file);
  return 0;
}
