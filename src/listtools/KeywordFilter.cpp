#include "listtools/KeywordFilter.h"

#include <cmath>
#include <mutex>

#include "text/Numbers.h"

namespace kwq {
namespace {

double ReadBox(const Text& text, double fallback) {
  return text.empty() ? fallback : TextToNumber(text);
}

}  // namespace

FilterThresholds ReadFilterThresholds(const FilterPanel& panel) {
  FilterThresholds t;
  t.minConversionRate = ReadBox(panel.minConversionRate, t.minConversionRate);
  t.minSearchPopularity = ReadBox(panel.minSearchPopularity, t.minSearchPopularity);
  t.minClickPrice = ReadBox(panel.minClickPrice, t.minClickPrice);
  t.maxClickPrice = ReadBox(panel.maxClickPrice, t.maxClickPrice);
  // Lengths are whole numbers; kept as reals so that an absurd entry cannot overflow.
  t.minKeywordLength = std::trunc(ReadBox(panel.minKeywordLength, t.minKeywordLength));
  t.maxKeywordLength = std::trunc(ReadBox(panel.maxKeywordLength, t.maxKeywordLength));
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

bool KeepRow(std::string_view keyword, std::string_view popularityText, std::string_view priceText,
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

void StartFilter(const FilterContext& ctx, WorkerThreads& workers,
                 FilterRemovalListener onRemoved) {
  if (ctx.list.RowCount() == 0) {
    ctx.reports.ShowMessage(Gbk("没有数据 请先搜索数据"));
    return;
  }
  if (!workers.Start([ctx, onRemoved = std::move(onRemoved)] { FilterWorker(ctx, onRemoved); })) {
    ctx.reports.ShowMessage(Gbk(kThreadStartFailedMessage));
  }
}

void FilterWorker(const FilterContext& ctx, const FilterRemovalListener& onRemoved) {
  KeywordTable& list = ctx.list;
  {
    std::lock_guard lock(ctx.lock);
    const FilterPanel panel = ctx.panel();
    const FilterThresholds thresholds = ReadFilterThresholds(panel);
    std::vector<TextFinder> words;
    for (const Text& word : SplitDeletionWords(panel.deletionWords)) {
      words.emplace_back(word, false);
    }
    // Judged and deleted in one list operation (on the UI thread for the window's list): a
    // sort or a deletion by the seller cannot come between a row's judgement and its
    // deletion. Deciding a row never depends on another row, so the rows deleted are those
    // the row-by-row test would delete. The judging is done here first, over a copy of the
    // rows; the list operation judges only the rows that differ from it by then.
    const auto doomed = [&](const PackedCells& row) {
      return !KeepRow(row[kColKeyword], row[kColPopularity], row[kColClickPrice],
                      row[kColConversion], thresholds, words);
    };
    FilterRemoval removal;
    {
      const std::vector<PackedCells> judged = list.ReadCells();
      std::vector<char> flags(judged.size());
      for (std::size_t row = 0; row < judged.size(); ++row) flags[row] = doomed(judged[row]);
      removal.rows = list.DeleteJudgedRows(judged, flags, doomed);
    }  // the copy goes before the renumbering, which then rewrites the rows in place
    // The numbers the rows left had, for undo, read before the renumbering rewrites them.
    if (onRemoved && !removal.rows.empty()) removal.keptNumbers = list.ReadColumn(kColNumber);
    list.RenumberRows();
    if (onRemoved && !removal.rows.empty()) onRemoved(std::move(removal));
  }
  ctx.reports.ShowMessage(Gbk("筛选完成"));
}

}  // namespace kwq
