#include "fileformats/CellNumbers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <optional>
#include <random>
#include <string>

#include "app/KeywordRow.h"
#include "text/Codepage.h"
#include "text/Numbers.h"

namespace kwq {
namespace {

struct Case {
  int column;
  const char* text;
  std::optional<double> value;  // nullopt: written as text
};

const Case kCases[] = {
    {kColNumber, "1", 1},
    {kColPopularity, "120", 120},
    {kColPopularity, "-5", -5},
    {kColGoodsCount, "12345678901234", 12345678901234.0},  // whole numbers beyond 13 digits
    {kColClickPrice, "0.85", 0.85},
    {kColClickPrice, "1e+20", 1e20},
    {kColCost, "24.29", 24.29},
    {kColCompetition, "inf", std::nullopt},
    {kColCompetition, "-inf", std::nullopt},
    {kColCost, "nan", std::nullopt},
    {kColHeat, "", std::nullopt},
    {kColHeat, " 12", std::nullopt},  // not as the number rules print it
    {kColHeat, "12.50", std::nullopt},
    {kColHeat, "+12", std::nullopt},
    {kColHeat, "1.234567890123e+13", std::nullopt},  // reads back as 12345678901230
    {kColHeat, "12abc", std::nullopt},
    {kColClickRate, "13.21%", 0.1321},
    {kColMallClickShare, "33.33333333333%", 0.3333333333333},
    {kColConversion, "0%", 0},
    {kColConversion, "100%", 1},
    {kColClickRate, "13.21", std::nullopt},  // a seed-only row has no "%"
    {kColClickRate, "inf%", std::nullopt},
    {kColClickRate, "%", std::nullopt},
    {kColPopularity, "13.21%", std::nullopt},  // a "%" outside the percent columns
    {kColKeyword, "123", std::nullopt},        // the keyword is always text
    {kColKeyword, "=1+1", std::nullopt},
    // At the borders of the texts that print as themselves.
    {kColHeat, "-0", std::nullopt},
    {kColHeat, "0.0001", 0.0001},
    {kColHeat, "0.00001", std::nullopt},  // prints "1e-05"
    {kColHeat, "123456789012345", 123456789012345.0},
    {kColHeat, "1234567890123.5", std::nullopt},  // 14 significant digits
    {kColClickRate, "1234567890123%", 12345678901.23},
    {kColClickRate, "123456789012345%", std::nullopt},  // prints "1.23456789012e+14"
    {kColClickRate, "-0.5%", -0.005},
    {kColClickRate, "0.0001%", 0.000001},
};

class CellValueTest : public ::testing::TestWithParam<Case> {};

TEST_P(CellValueTest, NumberOnlyWhenItReadsBackAsTheSameText) {
  const Case& c = GetParam();
  const std::optional<double> value = CellValue(c.column, c.text);
  ASSERT_EQ(value.has_value(), c.value.has_value());
  if (!value) return;
  EXPECT_DOUBLE_EQ(*value, *c.value);
  EXPECT_EQ(CellValueText(c.column, *value), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cells, CellValueTest, ::testing::ValuesIn(kCases));

// The value as the file stores it (16 significant digits), read back.
double AsStored(double value) {
  char buffer[40];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 16).ptr;
  double stored = 0;
  std::from_chars(buffer, end, stored);
  return stored;
}

// Texts that read as a number exactly when the number, stored and printed again, gives the
// text back: checked the long way over many generated texts, as most take a shortcut.
TEST(CellValueTest, NumberExactlyWhenStoredValuePrintsAsTheText) {
  std::mt19937_64 random(7);
  const auto digits = [&](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>('0' + random() % 10);
    return text;
  };
  int numbers = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string text = random() % 4 == 0 ? "-" : "";
    const int wholeDigits = static_cast<int>(random() % 17);
    text += wholeDigits == 0 ? "0" : digits(wholeDigits);
    if (random() % 3 != 0) text += "." + digits(1 + static_cast<int>(random() % 15));
    if (random() % 5 == 0)
      text = NumberToText(
          std::ldexp(static_cast<double>(random() % 100000), static_cast<int>(random() % 80) - 50));
    for (const int column : {kColHeat, kColClickPrice, kColClickRate}) {
      const bool percent = KindOfColumn(column) == CellKind::kPercent;
      const std::string cell = percent ? text + "%" : text;
      double parsed = 0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
      ASSERT_EQ(error, std::errc()) << text;
      const double value = percent ? parsed / 100 : parsed;
      const bool expected = CellValueText(column, AsStored(value)) == cell;
      const std::optional<double> got = CellValue(column, cell);
      ASSERT_EQ(got.has_value(), expected) << "column " << column << ": " << cell;
      if (got) {
        EXPECT_EQ(*got, value) << cell;
      }
      numbers += expected;
      // Read back from a file that stores the text: the list's text for its value.
      EXPECT_EQ(StoredCellText(column, text), CellValueText(column, parsed)) << text;
    }
  }
  EXPECT_GT(numbers, 100000);  // the sweep reaches both answers
}

TEST(PercentDecimalsTest, DigitsAfterThePoint) {
  EXPECT_EQ(PercentDecimals("13%"), 0);
  EXPECT_EQ(PercentDecimals("13.21%"), 2);
  EXPECT_EQ(PercentDecimals("33.33333333333%"), 11);
  EXPECT_EQ(PercentDecimals("1e-05%"), -1);
}

}  // namespace
}  // namespace kwq
