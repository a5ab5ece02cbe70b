/*
 * Builds the sort keys of the root table once, then orders rows by sorting indexes, so the rows
 * themselves never move. MakeRootRows converts the texts to UTF-8 ahead of time, and
 * SortRootOrder's comparisons only read those keys and the figures. RootOrder starts from 0, 1, 2
 * and so on and hands over to SortRootOrder.
 */
#include "analysis/RootOrder.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include "text/Codepage.h"

namespace kwq {

RootRows MakeRootRows(std::vector<RootStats> roots, std::vector<Text> categories) {
  RootRows rows;
  rows.roots = std::move(roots);
  rows.categories = std::move(categories);
  // The loop below reads a category for every root, so the sizes must match first.
  rows.categories.resize(rows.roots.size());
  rows.rootKeys.reserve(rows.roots.size());
  rows.categoryKeys.reserve(rows.roots.size());
  for (std::size_t i = 0; i < rows.roots.size(); ++i) {
    rows.rootKeys.push_back(rows.roots[i].root.empty() ? Utf8Text()
                                                       : GbkToUtf8(rows.roots[i].root));
    // Few categories, each on many roots: the last one converted is usually the same.
    const Text& category = rows.categories[i];
    if (category.empty()) {
      rows.categoryKeys.emplace_back();
    } else if (i > 0 && rows.categories[i - 1] == category) {
      // categoryKeys holds i entries here, so its last one belongs to row i - 1.
      rows.categoryKeys.push_back(rows.categoryKeys.back());
    } else {
      rows.categoryKeys.push_back(GbkToUtf8(category));
    }
  }
  return rows;
}

// Every entry of `order` must be below rows.roots.size(), as the keys are read without a range
// check.
void SortRootOrder(std::vector<std::size_t>& order, const RootRows& rows, int column,
                   bool descending) {
  const auto sortBy = [&](auto&& key) {
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      // Descending swaps the operands instead of reversing the result: popularities 5, 5, 3 give
      // rows 0, 1, 2, where reversing would give 1, 0, 2.
      return descending ? key(b) < key(a) : key(a) < key(b);
    });
  };
  const auto stats = [&](std::size_t i) -> const RootStats& { return rows.roots[i]; };
  switch (column) {
    case kRootText:
      sortBy([&](std::size_t i) -> const Utf8Text& { return rows.rootKeys[i]; });
      break;
    case kRootKeywords:
      sortBy([&](std::size_t i) { return stats(i).keywordCount; });
      break;
    case kRootPopularity:
      sortBy([&](std::size_t i) { return stats(i).popularity; });
      break;
    case kRootShare:
      sortBy([&](std::size_t i) { return stats(i).share; });
      break;
    case kRootConversion:
      sortBy([&](std::size_t i) { return stats(i).conversion.value_or(-1); });
      break;
    case kRootClickPrice:
      sortBy([&](std::size_t i) { return stats(i).medianClickPrice.value_or(-1); });
      break;
    case kRootChange:
      sortBy([&](std::size_t i) {
        // A change can be negative, so -1 would put a missing one above a fall of 40 percent.
        return stats(i).popularityChange.value_or(-std::numeric_limits<double>::infinity());
      });
      break;
    case kRootBanned:
      sortBy([&](std::size_t i) -> const Utf8Text& { return rows.categoryKeys[i]; });
      break;
    default:
      sortBy([](std::size_t i) { return i; });
      break;
  }
}

std::vector<std::size_t> RootOrder(const RootRows& rows, int column, bool descending) {
  std::vector<std::size_t> order(rows.roots.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  SortRootOrder(order, rows, column, descending);
  return order;
}

}  // namespace kwq
