#include "fileformats/CellNumbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "app/KeywordRow.h"
#include "text/Numbers.h"

namespace kwq {
namespace {

// Integers print in full up to this size; larger values in the number rules' form.
constexpr double kWholeNumberLimit = 1e15;

std::optional<double> ParseWholeText(std::string_view text) {
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// The value as a spreadsheet file stores it: 16 significant digits.
double AsStored(double value) {
  char buffer[40];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 16);
  double stored = 0;
  std::from_chars(buffer, result.ptr, stored);
  return stored;
}

// A number text in the form the number rules print, whose value reads back as the same
// text without a trial print: an optional "-", digits without a leading zero (or "0"), and
// optionally a point and digits not ending in 0. Whole numbers of up to 15 digits print as
// their digits. Other values print with 13 significant digits, and a text of at most 13 of
// them, 0.0001 <= |text| < 10^13, prints as itself: a text of at most 15 significant digits
// reads back from its nearest double (and from the 16 digits the file stores), and rounding
// to 13 digits removes the few units in the last place that ÷ 100 and × 100 add.
bool PrintsAsItself(std::string_view text, bool percent) {
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  const auto allDigits = [](std::string_view digits) {
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (whole.empty() || !allDigits(whole) || !allDigits(fraction)) return false;
  if (whole.size() > 1 && whole[0] == '0') return false;
  if (point == std::string_view::npos) {
    return whole.size() <= (percent ? 13u : 15u) && !(negative && whole == "0");
  }
  if (fraction.empty() || fraction.back() == '0') return false;
  if (whole != "0") return whole.size() + fraction.size() <= 13;
  const std::size_t zeros = fraction.find_first_not_of('0');
  return zeros <= 3 && fraction.size() - zeros <= 13;
}

}  // namespace

CellKind KindOfColumn(int column) {
  switch (column) {
    case kColKeyword:
      return CellKind::kText;
    case kColClickRate:
    case kColMallClickShare:
    case kColConversion:
      return CellKind::kPercent;
    default:
      return CellKind::kNumber;
  }
}

Text CellValueText(int column, double value) {
  if (KindOfColumn(column) == CellKind::kPercent) return NumberToText(value * 100) + "%";
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < kWholeNumberLimit) {
    return IntegerToText(static_cast<std::int64_t>(value));
  }
  return NumberToText(value);
}

std::optional<double> CellValue(int column, std::string_view text) {
  const CellKind kind = KindOfColumn(column);
  if (kind == CellKind::kText) return std::nullopt;
  std::string_view number = text;
  if (kind == CellKind::kPercent) {
    if (!number.ends_with('%')) return std::nullopt;
    number.remove_suffix(1);
  }
  std::optional<double> value = ParseWholeText(number);
  if (!value) return std::nullopt;
  if (kind == CellKind::kPercent) *value /= 100;
  // The trial print is the costly part of a list's export; most texts need none.
  if (!PrintsAsItself(number, kind == CellKind::kPercent) &&
      CellValueText(column, AsStored(*value)) != text) {
    return std::nullopt;
  }
  return value;
}

std::optional<Text> StoredCellText(int column, std::string_view stored) {
  // Most stored numbers are whole or short decimals, which print as themselves.
  if (KindOfColumn(column) != CellKind::kPercent && PrintsAsItself(stored, false)) {
    return Text(stored);
  }
  double value = 0;
  const auto [end, error] = std::from_chars(stored.data(), stored.data() + stored.size(), value);
  if (error != std::errc() || end != stored.data() + stored.size()) return std::nullopt;
  return CellValueText(column, value);
}

int PercentDecimals(std::string_view text) {
  if (text.find_first_of("eE") != std::string_view::npos) return -1;
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos) return 0;
  return static_cast<int>(text.size() - point - 2);  // the "%" is not a digit
}

}  // namespace kwq
