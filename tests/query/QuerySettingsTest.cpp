/*
 * Passes a fake window's selections and a fixed clock date through ReadQuerySettings and checks
 * both of its results: the returned settings and the RequestValues filled in through the third
 * argument. The caller owns that state object, so a second call with the same one starts from what
 * the first left there. The filled state then feeds BuildRelatedWordUrl, whose result is compared
 * as one whole string. Seed splitting and the date helpers are also tested on their own.
 */
#include "query/QuerySettings.h"

#include <gtest/gtest.h>

#include <set>

#include "FakeClock.h"
#include "FakeWindow.h"

namespace kwq {
namespace {

using test::FakeClock;
using test::FakeWindow;

// Year, month and day are the clock's today, which the expected range leaves out: for 2024-3-1 and
// index 1 it runs from 2024-2-23 to 2024-2-29, seven days with both ends counted.
struct PeriodCase {
  int year;
  unsigned month;
  unsigned day;
  int periodIndex;
  const char* dateRange;  // start + "%7C" + end
  const char* recentDays;
};

class PeriodTest : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(PeriodTest, CalendarDaysEndingYesterday) {
  const PeriodCase& c = GetParam();
  FakeWindow window;
  window.SetPeriod(c.periodIndex);
  RequestValues state;
  ReadQuerySettings(window.Order(), FakeClock::At(c.year, c.month, c.day), state);
  EXPECT_EQ(state.startDateText + "%7C" + state.endDateText, c.dateRange);
  EXPECT_EQ(state.recentDays, c.recentDays);
}

// The dates cross month and year ends. From 2024-1-5, index 2 takes 26 days of December and 4 of
// January, which makes 30.
INSTANTIATE_TEST_SUITE_P(Periods, PeriodTest,
                         ::testing::Values(PeriodCase{2024, 3, 1, 0, "2024-2-29%7C2024-2-29", "1"},
                                           PeriodCase{2024, 3, 1, 1, "2024-2-23%7C2024-2-29", "7"},
                                           PeriodCase{2024, 1, 5, 2, "2023-12-6%7C2024-1-4", "30"},
                                           PeriodCase{2023, 3, 1, 0, "2023-2-28%7C2023-2-28", "1"},
                                           PeriodCase{2024, 11, 12, 1, "2024-11-5%7C2024-11-11",
                                                      "7"}));

TEST(QuerySettingsTest, UnselectedListsKeepThePreviousRun) {
  FakeWindow window;
  window.SetPeriod(1);
  window.SetDevice(2);
  RequestValues state;
  ReadQuerySettings(window.Order(), FakeClock::At(2024, 3, 6), state);
  EXPECT_EQ(state.deviceCode, "2");

  window.SetPeriod(-1);  // nothing selected
  window.SetDevice(-1);
  const QuerySettings settings =
      ReadQuerySettings(window.Order(), FakeClock::At(2025, 7, 1), state);
  // The delay is part of the returned settings, not of state, so nothing carries over from the
  // earlier call.
  EXPECT_EQ(settings.delayMs, 0);
  EXPECT_EQ(state.deviceCode, "2");
  EXPECT_EQ(state.recentDays, "7");
  // The dates stay those of March 2024 although the clock now says July 2025: without a selected
  // period they are not worked out again.
  EXPECT_EQ(state.startDateText, "2024-2-28");
  EXPECT_EQ(state.endDateText, "2024-3-5");
}

TEST(QuerySettingsTest, DelaysDeviceSwitchAndSeeds) {
  struct Case {
    int delayIndex;
    int delayMs;
    int deviceIndex;
    const char* deviceCode;
  };
  for (const Case& c : {Case{0, 3000, 0, "0"}, Case{1, 5000, 1, "1"}, Case{2, 8000, 2, "2"}}) {
    FakeWindow window;
    window.SetDelay(c.delayIndex);
    window.SetDevice(c.deviceIndex);
    // Set in the middle case alone, so the check below sees the flag both on and off.
    if (c.delayIndex == 1) window.SetSeedOnly();
    window.SetSeeds("a\r\n b ");
    RequestValues state;
    const QuerySettings settings =
        ReadQuerySettings(window.Order(), FakeClock::At(2024, 3, 6), state);
    EXPECT_EQ(settings.delayMs, c.delayMs) << c.delayIndex;
    EXPECT_EQ(state.deviceCode, c.deviceCode);
    EXPECT_EQ(settings.seedOnly, c.delayIndex == 1);
    EXPECT_EQ(settings.seedKeywords, (std::vector<Text>{"a", " b "}));  // untrimmed
  }
}

TEST(QuerySettingsTest, SlowestDelayIsOneDrawPerRunInRange) {
  FakeWindow window;
  window.SetDelay(3);
  RequestValues state;
  // Both bounds can be drawn. The set keeps distinct delays, so its size shows whether the runs
  // differ.
  std::set<int> seen;
  for (int run = 0; run < 8; ++run) {
    const int delay = ReadQuerySettings(window.Order(), FakeClock::At(2024, 3, 6), state).delayMs;
    EXPECT_GE(delay, 50000);
    EXPECT_LE(delay, 120000);
    seen.insert(delay);
  }
  // Eight draws from 70001 values: all alike only if the generator is not reseeded per run.
  EXPECT_GT(seen.size(), 1u);
}

TEST(SplitSeedKeywordsTest, LinesAtCrLf) {
  struct Case {
    const char* text;
    std::vector<Text> seeds;
  };
  // A CR LF ends a line rather than separating two, so a trailing one adds no empty seed, while an
  // empty line before it counts as one.
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"\r\n", {""}},
      {"a\r\nb", {"a", "b"}},
      {"a\rb\nc\r\n", {"a\rb\nc"}},  // a lone CR or LF is no line break
      {"\r\n\r\nx", {"", "", "x"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitSeedKeywords(c.text), c.seeds) << '"' << c.text << '"';
  }
}

TEST(BuildRelatedWordUrlTest, ByteForByte) {
  FakeWindow window;
  window.SetPeriod(1);  // 最近7天
  window.SetDevice(0);  // 所有终端
  RequestValues state;
  ReadQuerySettings(window.Order(), FakeClock::At(2024, 3, 6), state);

  EXPECT_EQ(BuildRelatedWordUrl(state, "tok-123", Hosts{}, "%E5%A5%B3%E8%A3%85", "1709719200123"),
            "https://sycm.taobao.com/mc/searchword/relatedWord.json?dateRange=2024-2-28%7C2024-3-5"
            "&dateType=recent7&device=0&keyword=%E5%A5%B3%E8%A3%85&sycmToken=tok-123"
            "&_=1709719200123");

  // Empty pieces go in as they are.
  RequestValues empty;
  // With empty state the fixed parts remain: the "%7C" between the dates, and "recent" with no
  // number after it.
  EXPECT_EQ(BuildRelatedWordUrl(empty, "", Hosts{"http://", "127.0.0.1:8/mc", ""}, "", "1"),
            "http://127.0.0.1:8/mc/searchword/relatedWord.json?dateRange=%7C&dateType=recent"
            "&device=&keyword=&sycmToken=&_=1");
}

TEST(FormatRequestDateTest, NoLeadingZeros) {
  EXPECT_EQ(FormatRequestDate({2024, 3, 5}), "2024-3-5");
  EXPECT_EQ(FormatRequestDate({2024, 12, 31}), "2024-12-31");
  EXPECT_EQ(AddDays({2024, 3, 1}, -1), (CalendarDate{2024, 2, 29}));
  // Four days back from January 4 is December 31, and 25 more give December 6. A step of 29 spans
  // 30 days, counting both ends.
  EXPECT_EQ(AddDays({2024, 1, 4}, -29), (CalendarDate{2023, 12, 6}));
}

}  // namespace
}  // namespace kwq
