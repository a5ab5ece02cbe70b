#include "fileformats/CellNumbers.h"

#include <gtest/gtest.h>

#include <optional>

#include "app/KeywordRow.h"
#include "text/Codepage.h"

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

TEST(PercentDecimalsTest, DigitsAfterThePoint) {
  EXPECT_EQ(PercentDecimals("13%"), 0);
  EXPECT_EQ(PercentDecimals("13.21%"), 2);
  EXPECT_EQ(PercentDecimals("33.33333333333%"), 11);
  EXPECT_EQ(PercentDecimals("1e-05%"), -1);
}

}  // namespace
}  // namespace kwq
