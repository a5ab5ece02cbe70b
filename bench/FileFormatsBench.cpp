// Saving and opening a 100,000-row list in each file format: wall-clock and processor time
// (median of a few runs) and the peak memory each step adds. Prints its figures.
//
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKWQ_BUILD_BENCH=ON
//   ninja -C build/release file_formats_bench && build/release/bench/file_formats_bench [step]
//
// With a step name (or part of one, e.g. "csv"), only the steps whose names hold it run:
// handy under a profiler.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <xlsxwriter.h>

#include "app/KeywordTable.h"
#include "fileformats/CellNumbers.h"
#include "fileformats/Export.h"
#include "fileformats/TableFile.h"
#include "text/Codepage.h"
#include "text/Numbers.h"

namespace {

using namespace kwq;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 100000;
constexpr int kRepeats = 5;
const char* onlySteps = nullptr;  // a part of the step names to run; all when null

// Rows as a search leaves them: GBK keywords of 2..8 characters, whole numbers, prices and
// percentages in the number rules' texts.
void FillList(KeywordTable& list) {
  std::mt19937 random(12345);
  const std::vector<Text> syllables = {Gbk("连"), Gbk("衣"), Gbk("裙"), Gbk("女"), Gbk("夏"),
                                       Gbk("季"), Gbk("新"), Gbk("款"), "t",       " "};
  for (int i = 0; i < kRows; ++i) {
    KeywordRow cells;
    cells[kColNumber] = IntegerToText(i + 1);
    const int length = 2 + static_cast<int>(random() % 7);
    for (int k = 0; k < length; ++k) cells[kColKeyword] += syllables[random() % syllables.size()];
    cells[kColKeyword] += IntegerToText(i);  // every keyword new
    cells[kColPopularity] = IntegerToText(random() % 20000);
    cells[kColHeat] = IntegerToText(random() % 50000);
    cells[kColClickRate] = NumberToText(random() % 10000 / 100.0) + "%";
    cells[kColMallClickShare] = NumberToText(random() % 10000 / 100.0) + "%";
    cells[kColGoodsCount] = IntegerToText(random() % 1000000);
    cells[kColClickPrice] = NumberToText(random() % 500 / 100.0);
    cells[kColConversion] = NumberToText(random() % 2000 / 100.0) + "%";
    cells[kColCompetition] = NumberToText(random() % 100000 / 100.0);
    cells[kColCost] = NumberToText(random() % 100000 / 100.0);
    list.AppendFullRow(cells);
  }
}

long StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  }
  return -1;
}

double CpuMilliseconds() {
  rusage self{};
  ::getrusage(RUSAGE_SELF, &self);
  const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(self.ru_utime) + ms(self.ru_stime);
}

// Runs `work` in a child process (so that each step's peak is its own) kRepeats times and
// prints the median wall-clock and processor times and the memory the step adds at its peak.
void Report(const char* name, const std::function<void()>& work) {
  if (onlySteps != nullptr && std::strstr(name, onlySteps) == nullptr) return;
  std::vector<double> wall;
  std::vector<double> cpu;
  std::vector<long> peak;
  for (int i = 0; i < kRepeats; ++i) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return;
    const pid_t child = ::fork();
    if (child == 0) {
      std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
      const long before = StatusKiB("VmRSS:");
      const double cpuStart = CpuMilliseconds();
      const auto start = Clock::now();
      work();
      const double figures[3] = {
          std::chrono::duration<double, std::milli>(Clock::now() - start).count(),
          CpuMilliseconds() - cpuStart, static_cast<double>(StatusKiB("VmHWM:") - before)};
      [[maybe_unused]] auto written = ::write(pipeEnds[1], figures, sizeof figures);
      ::_exit(0);
    }
    double figures[3] = {};
    [[maybe_unused]] auto got = ::read(pipeEnds[0], figures, sizeof figures);
    ::waitpid(child, nullptr, 0);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    wall.push_back(figures[0]);
    cpu.push_back(figures[1]);
    peak.push_back(static_cast<long>(figures[2]));
  }
  std::sort(wall.begin(), wall.end());
  std::sort(cpu.begin(), cpu.end());
  std::sort(peak.begin(), peak.end());
  std::printf("%-24s wall %8.1f ms   cpu %8.1f ms   peak +%6.1f MiB\n", name, wall[kRepeats / 2],
              cpu[kRepeats / 2], peak[kRepeats / 2] / 1024.0);
}

// The workbook library's own share of the .xlsx export: the same cells written straight
// through it, every number already read and every text already in UTF-8. No export of ours
// can be faster than this.
struct PreparedCell {
  bool isNumber = false;
  double value = 0;
  std::string text;
  lxw_format* format = nullptr;  // set per workbook for the percent cells
};

std::vector<std::vector<PreparedCell>> PrepareCells(const ListColumns& table) {
  std::vector<std::vector<PreparedCell>> rows(table.rowCount);
  for (std::size_t row = 0; row < table.rowCount; ++row) {
    for (int column = 0; column < kColumnCount; ++column) {
      const std::string_view cell = table.cells[column][row];
      PreparedCell& prepared = rows[row].emplace_back();
      if (const std::optional<double> value = CellValue(column, cell)) {
        prepared.isNumber = true;
        prepared.value = *value;
      } else {
        prepared.text = GbkToUtf8(Text(cell));
      }
    }
  }
  return rows;
}

void WriteWithLibraryAlone(const std::vector<std::vector<PreparedCell>>& rows,
                           const fs::path& file) {
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  lxw_workbook* workbook = workbook_new_opt(file.c_str(), &options);
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, "sheet");
  lxw_format* percent = workbook_add_format(workbook);
  format_set_num_format(percent, "0.00%");
  for (std::size_t row = 0; row < rows.size(); ++row) {
    for (int column = 0; column < kColumnCount; ++column) {
      const PreparedCell& cell = rows[row][column];
      const auto sheetRow = static_cast<lxw_row_t>(row + 1);
      if (cell.isNumber) {
        lxw_format* format = KindOfColumn(column) == CellKind::kPercent ? percent : nullptr;
        worksheet_write_number(sheet, sheetRow, column, cell.value, format);
      } else if (!cell.text.empty()) {
        worksheet_write_string(sheet, sheetRow, column, cell.text.c_str(), nullptr);
      }
    }
  }
  workbook_close(workbook);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) onlySteps = argv[1];
  KeywordTable list;
  FillList(list);
  const fs::path dir =
      fs::temp_directory_path() / ("kwq-formats-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path xls = dir / "list.xls";
  const fs::path xlsx = dir / "list.xlsx";
  const fs::path csv = dir / "list.csv";
  std::printf("%d rows\n", kRows);

  // Each export as 导出到表格 does it: read the list, write a temporary file, rename.
  Report("list read (each export)", [&] { ReadListColumns(list); });
  for (const fs::path& file : {xls, xlsx, csv}) {
    const std::string name = file.extension().string() + " export";
    Report(name.c_str(), [&] { WriteTableFile(ReadListColumns(list), file); });
  }
  for (const fs::path& file : {xls, xlsx, csv}) {
    if (!fs::exists(file)) WriteTableFile(ReadListColumns(list), file);  // steps left out
    std::printf("%-24s %8.1f MiB\n", (file.extension().string() + " file size").c_str(),
                fs::file_size(file) / 1048576.0);
  }

  // Each open as 打开表格 does it, into an empty list.
  for (const fs::path& file : {xls, xlsx, csv}) {
    const std::string name = file.extension().string() + " open";
    Report(name.c_str(), [&] {
      KeywordTable opened;
      TableRows read = ReadTableFile(file.string());
      const int added = AppendTableRows(opened, read.rows);
      if (added != kRows)
        std::printf("  %s: %d rows added, %s\n", name.c_str(), added, read.error.c_str());
    });
  }

  // The files sellers bring back: the CSV a spreadsheet on a Chinese system saves (GBK, no
  // byte-order mark) and the Excel 97-2003 workbook, made by LibreOffice from our .xlsx.
  const fs::path gbkCsv = dir / "gbk.csv";
  {
    std::ifstream in(csv, std::ios::binary);
    std::string utf8{std::istreambuf_iterator<char>(in), {}};
    utf8.erase(0, 3);  // the byte-order mark
    std::ofstream(gbkCsv, std::ios::binary) << Utf8ToGbk(utf8);
  }
  const fs::path biff = dir / "biff.xls";
  if (onlySteps == nullptr || std::strstr("BIFF .xls open", onlySteps) != nullptr) {
    const std::string command =
        "cd '" + dir.string() + "' && soffice -env:UserInstallation=file://" +
        (dir / "lo-profile").string() +
        " --headless --norestore --convert-to 'xls:MS Excel 97' --outdir '" +
        (dir / "out").string() + "' list.xlsx >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0 || !fs::exists(dir / "out" / "list.xls")) {
      std::printf("LibreOffice could not make the .xls\n");
    } else {
      fs::rename(dir / "out" / "list.xls", biff);
      std::printf("%-24s %8.1f MiB\n", "BIFF .xls file size", fs::file_size(biff) / 1048576.0);
    }
  }
  for (const auto& [name, file] :
       {std::pair{"GBK .csv open", gbkCsv}, std::pair{"BIFF .xls open", biff}}) {
    if (!fs::exists(file)) continue;
    Report(name, [&] {
      KeywordTable opened;
      TableRows read = ReadTableFile(file.string());
      const int added = AppendTableRows(opened, read.rows);
      if (added != kRows) std::printf("  %s: %d rows added, %s\n", name, added, read.error.c_str());
    });
  }

  // Last, so that the memory it holds in this process does not hide the other steps' peaks.
  if (onlySteps == nullptr || std::strstr(".xlsx library alone", onlySteps) != nullptr) {
    const auto prepared = PrepareCells(ReadListColumns(list));
    Report(".xlsx library alone", [&] { WriteWithLibraryAlone(prepared, dir / "floor.xlsx"); });
  }
  fs::remove_all(dir);
}
