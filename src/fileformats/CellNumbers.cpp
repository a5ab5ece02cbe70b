#include "fileformats/CellNumbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "app/KeywordRow.h"
#include "text/NumberForms.h"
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

// Whole numbers below kWholeNumberLimit print in full in number cells; a percent cell prints
// its number as NumberToText does, whose whole numbers have at most 13 digits.
std::size_t WholeDigitsInFull(CellKind kind) { return kind == CellKind::kPercent ? 13 : 15; }

// The value as a spreadsheet file stores it: 16 significant digits.
double AsStored(double value) {
  char buffer[40];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 16);
  double stored = 0;
  std::from_chars(buffer, result.ptr, stored);
  return stored;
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
  if (!PrintsAsItself(number, WholeDigitsInFull(kind)) &&
      CellValueText(column, AsStored(*value)) != text) {
    return std::nullopt;
  }
  return value;
}

std::optional<Text> StoredCellText(int column, std::string_view stored) {
  // Most stored numbers are whole or short decimals, which print as themselves.
  const CellKind kind = KindOfColumn(column);
  if (kind != CellKind::kPercent && PrintsAsItself(stored, WholeDigitsInFull(kind))) {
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
