#pragma once
// The keyword filter: deletes the rows that fall short of the filter panel's thresholds,
// lie outside its ranges or contain one of its unwanted words, then renumbers the rest.
// A run works on a thread of its own; FilterLock makes runs follow one another.

#include <functional>
#include <string_view>
#include <vector>

#include "app/KeywordTable.h"
#include "app/Reporter.h"
#include "app/RunLock.h"
#include "app/WorkerThreads.h"
#include "text/TextFinder.h"

namespace kwq {

// The filter panel's boxes as the seller typed them (GBK), taken once at the start of a run.
struct FilterPanel {
  Text minConversionRate;
  Text minSearchPopularity;
  Text minClickPrice;
  Text maxClickPrice;
  Text minKeywordLength;
  Text maxKeywordLength;
  Text deletionWords;  // the unwanted words, CR LF between them
};

// Gives the panel's texts at the moment a run starts (on the run's thread).
using FilterPanelSource = std::function<FilterPanel()>;

// The panel's numbers. An empty box gives the default; any other text the number it starts
// with (0 when it starts with none).
struct FilterThresholds {
  double minConversionRate = 0;    // percent, against column 8
  double minSearchPopularity = 0;  // against column 2
  double minClickPrice = 0;        // against column 7
  double maxClickPrice = 100000;
  double minKeywordLength = 0;  // GBK bytes of column 1, fraction cut off
  double maxKeywordLength = 100000;
};

FilterThresholds ReadFilterThresholds(const FilterPanel& panel);

// The unwanted words of the multi-line box: the lines between CR LF pairs. Blank lines
// are left out: an empty word would match every keyword.
std::vector<Text> SplitDeletionWords(std::string_view text);

// Whether a row with this keyword and these cells (columns 2, 7 and 8) stays. `words`: a
// finder for each unwanted word, made once for a whole run.
bool KeepRow(std::string_view keyword, std::string_view popularityText, std::string_view priceText,
             std::string_view conversionText, const FilterThresholds& thresholds,
             const std::vector<TextFinder>& words);

// What one run removed: the rows as they stood, and column 0 of the rows left after the
// deletion (those it kept, and any appended since) as it was before the run renumbered them.
struct FilterRemoval {
  std::vector<PlacedRow> rows;
  std::vector<Text> keptNumbers;
};
// Hears of a run's removal (on the run's thread, before "筛选完成"); not called when the
// run removed no row.
using FilterRemovalListener = std::function<void(FilterRemoval)>;

// What a filter run works with. `lock` lets one run go at a time.
struct FilterContext {
  RunLock& lock;
  FilterPanelSource panel;
  KeywordTable& list;
  Reporter& reports;
};

// Click on 启动筛选: on an empty list says "没有数据 请先搜索数据"; otherwise starts a run
// and returns at once.
void StartFilter(const FilterContext& ctx, WorkerThreads& workers,
                 FilterRemovalListener onRemoved = {});

// One run: under the lock, takes the panel, deletes the rows that do not stay in one list
// operation (rows appended after it are not tested), renumbers every row, then shows "筛选完成".
// The rows are judged on the run's thread over a copy of the list; the list operation
// judges again only the rows changed, moved or appended since the copy.
void FilterWorker(const FilterContext& ctx, const FilterRemovalListener& onRemoved = {});

}  // namespace kwq
