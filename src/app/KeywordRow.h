#pragma once

#include <array>

#include "text/Text.h"

namespace kwq {

inline constexpr int kColumnCount = 11;

// Columns of the result table, counted from 0.
enum Column : int {
  kColNumber = 0,          // 编号
  kColKeyword = 1,         // 关键词
  kColPopularity = 2,      // 搜索人气
  kColHeat = 3,            // 搜索热度
  kColClickRate = 4,       // 点击率
  kColMallClickShare = 5,  // 商城点击占比
  kColGoodsCount = 6,      // 在线商品数
  kColClickPrice = 7,      // 直通车参考价
  kColConversion = 8,      // 支付转化率
  kColCompetition = 9,     // 竞争度
  kColCost = 10,           // 成交花费
};

// The eleven cell texts of one result row.
using KeywordRow = std::array<Text, kColumnCount>;

// Column titles as UTF-8 (the table starts with these, unsorted).
inline constexpr std::array<const char*, kColumnCount> kColumnTitlesUtf8 = {
    "编号",       "关键词",       "搜索人气",   "搜索热度", "点击率",  "商城点击占比",
    "在线商品数", "直通车参考价", "支付转化率", "竞争度",   "成交花费"};
inline constexpr std::array<int, kColumnCount> kColumnWidths = {50,  100, 100, 100, 100, 150,
                                                                150, 200, 150, 100, 100};

}  // namespace kwq
