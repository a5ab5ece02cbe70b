#pragma once
// The root table's rows in the order its header asks for: by any column, up or down, each
// sort starting from the order shown so that ties keep it.

#include <cstddef>
#include <vector>

#include "analysis/ListAnalysis.h"
#include "text/Text.h"

namespace kwq {

// The root table's columns, left to right.
enum RootColumn : int {
  kRootText,        // 词根
  kRootKeywords,    // 关键词数
  kRootPopularity,  // 搜索人气合计
  kRootShare,       // 人气占比
  kRootConversion,  // 支付转化率
  kRootClickPrice,  // 直通车参考价中位数
  kRootChange,      // 人气变化
  kRootBanned,      // 违禁: the root's banned-word category
  kRootColumnCount
};

// The table's rows with what their text columns sort by.
struct RootRows {
  std::vector<RootStats> roots;
  std::vector<Text> categories;  // one per root, "" for a root without a banned word
  // The root and its category in UTF-8: their bytes order as the characters' code points,
  // which for GBK's characters (all in the basic plane) is the order of their UTF-16 units.
  std::vector<Utf8Text> rootKeys;
  std::vector<Utf8Text> categoryKeys;
};
// `categories` is cut or padded with "" to one per root.
RootRows MakeRootRows(std::vector<RootStats> roots, std::vector<Text> categories);

// `order` (indexes into rows.roots, as shown) sorted by `column`, stably: ties keep the order
// they had. Texts by their characters, counts and figures by value; a missing conversion or
// click price sorts as -1, a missing change below every number. A column outside the table
// gives the rows' own order (reversed when descending).
void SortRootOrder(std::vector<std::size_t>& order, const RootRows& rows, int column,
                   bool descending);
// The rows' own order sorted by `column`.
std::vector<std::size_t> RootOrder(const RootRows& rows, int column, bool descending);

}  // namespace kwq
