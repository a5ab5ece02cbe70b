#include "listtools/KeywordFilter.h"

#include <cmath>
#include <mutex>

#include "text/Numbers.h"

namespace kwq {
namespace {

double ReadBox(WindowControls& window, std::string_view control, double fallback) {
  const Text text = window.GetEditText(control);
  return text.empty() ? fallback : TextToNumber(text);
}

}  // namespace

FilterThresholds ReadFilterThresholds(WindowControls& window) {
  FilterThresholds t;
  t.minConversionRate = ReadBox(window, control::kMinConversion, t.minConversionRate);
  t.minSearchPopularity = ReadBox(window, control::kMinPopularity, t.minSearchPopularity);
  t.minClickPrice = ReadBox(window, control::kMinClickPrice, t.minClickPrice);
  t.maxClickPrice = ReadBox(window, control::kMaxClickPrice, t.maxClickPrice);
  // Lengths are whole numbers; kept as reals so that an absurd entry cannot overflow.
  t.minKeywordLength = std::trunc(ReadBox(window, control::kMinLength, t.minKeywordLength));
  t.maxKeywordLength = std::trunc(ReadBox(window, control::kMaxLength, t.maxKeywordLength));
  return t;
}

std::vector<Text> SplitDeletionWords(std::string_view text) {
  std::vector<Text> words;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = FindText(text, "\r\n", start);
    if (end == kNotFound) end = text.size();
    if (end > start) words.emplace_back(text.substr(start, end - start));
    start = end + 2;
  }
  return words;
}

bool KeepRow(const Text& keyword, std::string_view popularityText, std::string_view priceText,
             std::string_view conversionText, const FilterThresholds& t,
             const std::vector<TextFinder>& words) {
  const double conversion = TextToNumber(conversionText);
  const double popularity = TextToNumber(popularityText);
  const double price = TextToNumber(priceText);
  const auto length = static_cast<double>(keyword.size());
  if (conversion - t.minConversionRate < -kTolerance) return false;
  if (popularity - t.minSearchPopularity < -kTolerance) return false;
  if (price - t.minClickPrice < -kTolerance || price - t.maxClickPrice > kTolerance) return false;
  if (length < t.minKeywordLength || length > t.maxKeywordLength) return false;
  for (const TextFinder& word : words) {
    if (word.Find(keyword, 0) != kNotFound) return false;
  }
  return true;
}

void StartFilter(AppState& state, ResultList& list, WindowControls& window, WorkerThreads& workers,
                 FilterRemovalListener onRemoved) {
  if (list.RowCount() == 0) {
    window.ShowMessage(Gbk("没有数据 请先搜索数据"));
    return;
  }
  if (!workers.Start([&state, &list, &window, onRemoved = std::move(onRemoved)] {
        FilterWorker(state, list, window, onRemoved);
      })) {
    window.ShowMessage(Gbk(kThreadStartFailedMessage));
  }
}

void FilterWorker(AppState& state, ResultList& list, WindowControls& window,
                  const FilterRemovalListener& onRemoved) {
  {
    std::lock_guard lock(state.filterLock);
    const FilterThresholds thresholds = ReadFilterThresholds(window);
    std::vector<TextFinder> words;
    for (const Text& word : SplitDeletionWords(window.GetEditText(control::kDeletionWords))) {
      words.emplace_back(word, false);
    }
    // Judged and deleted in one list operation (on the UI thread for the window's list): a
    // sort or a deletion by the seller cannot come between a row's judgement and its
    // deletion. Deciding a row never depends on another row, so the rows deleted are those
    // the row-by-row test would delete.
    FilterRemoval removal;
    removal.rows = list.DeleteRowsWhere([&](const KeywordRow& row) {
      return !KeepRow(row[kColKeyword], row[kColPopularity], row[kColClickPrice],
                      row[kColConversion], thresholds, words);
    });
    // The numbers the rows left had, for undo, read before the renumbering rewrites them.
    if (onRemoved && !removal.rows.empty()) removal.keptNumbers = list.ReadColumn(kColNumber);
    list.RenumberRows();
    if (onRemoved && !removal.rows.empty()) onRemoved(std::move(removal));
  }
  window.ShowMessage(Gbk("筛选完成"));
}

}  // namespace kwq
