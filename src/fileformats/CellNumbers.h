#pragma once
// Which list cells a spreadsheet holds as numbers, and the list text a number reads back as.
//
// A text becomes a number only when reading that number back gives the same text again, so
// a saved list opens exactly as it was; anything else ("inf", "nan", a percent column
// without "%") stays the text shown.

#include <optional>
#include <string_view>

#include "text/Text.h"

namespace kwq {

enum class CellKind {
  kText,  // the keyword
  kNumber,  // 编号, 搜索人气, 搜索热度, 在线商品数, 直通车参考价, 竞争度, 成交花费
  kPercent,  // 点击率, 商城点击占比, 支付转化率: "13.21%" is held as 0.1321
};

CellKind KindOfColumn(int column);

// The value a spreadsheet cell of `column` holds for `text`, or nullopt when the text is
// written as text.
std::optional<double> CellValue(int column, std::string_view text);

// The list's text for a number cell of `column` holding `value`.
Text CellValueText(int column, double value);

// The list's text for a number cell of `column` that a file stores as `stored` (a decimal
// number as spreadsheets write it): CellValueText of its value, or nullopt when it reads as
// no number. A stored text in the form the list prints is taken as it is, without a print.
std::optional<Text> StoredCellText(int column, std::string_view stored);

// Digits after the decimal point of a percent text ("13.21%" has 2), for its display
// format; -1 when the text uses an exponent.
int PercentDecimals(std::string_view text);

}  // namespace kwq
