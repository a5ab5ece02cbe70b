#include "analysis/TitleBuilder.h"

#include <gtest/gtest.h>

#include "AnalysisFixtures.h"

namespace kwq {
namespace {

// A keyword given by its roots (UTF-8) and popularity; the keyword is the roots joined.
AnalysedKeyword Keyword(std::vector<std::string> roots, double popularity) {
  AnalysedKeyword keyword;
  for (const auto& root : roots) {
    keyword.roots.push_back(Utf8ToGbk(root));
    keyword.keyword += keyword.roots.back();
  }
  keyword.popularity = popularity;
  return keyword;
}

std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

struct BoundaryCase {
  const char* name;
  std::string root;
  bool fits;
};

TEST(TitleBuilderTest, SixtyByteBoundary) {
  const BoundaryCase cases[] = {
      {"30_chinese_characters", Repeat("裙", 30), true},
      {"31_chinese_characters", Repeat("裙", 31), false},
      {"29_characters_and_2_ascii", Repeat("裙", 29) + "ab", true},
      {"29_characters_and_3_ascii", Repeat("裙", 29) + "abc", false},
      {"60_ascii", Repeat("a", 60), true},
  };
  for (const BoundaryCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<AnalysedKeyword> keywords = {Keyword({c.root}, 10)};
    const TitleProposal proposal = ProposeTitle(keywords);
    EXPECT_LE(proposal.title.size(), kTitleMaxBytes);
    EXPECT_EQ(proposal.title, c.fits ? Utf8ToGbk(c.root) : Text());
    EXPECT_EQ(proposal.coverage.covered.size(), c.fits ? 1u : 0u);
  }
}

TEST(TitleBuilderTest, WritesSharedRootsOnce) {
  const std::vector<AnalysedKeyword> keywords = {
      Keyword({"连衣裙", "女"}, 100),
      Keyword({"连衣裙", "夏季"}, 50),
      Keyword({"拖鞋", "男"}, 10),
  };
  const TitleProposal proposal = ProposeTitle(keywords);
  // 连衣裙 6 + 女 2 + 夏季 4 + 拖鞋 4 + 男 2 bytes.
  EXPECT_EQ(proposal.title.size(), 18u) << GbkToUtf8(proposal.title);
  EXPECT_EQ(proposal.title.find(Utf8ToGbk("连衣裙")), proposal.title.rfind(Utf8ToGbk("连衣裙")));
  EXPECT_EQ(proposal.coverage.covered, (std::vector<int>{0, 1, 2}));
  EXPECT_DOUBLE_EQ(proposal.coverage.coveredPopularity, 160);
}

struct BudgetCase {
  const char* name;
  std::size_t maxBytes;
  std::vector<AnalysedKeyword> keywords;
  std::string title;
  std::vector<int> covered;
  std::vector<int> uncovered;
  double popularity;
};

TEST(TitleBuilderTest, ChoosesWhatCoversMostWithinTheBudget) {
  const BudgetCase cases[] = {
      // 8 bytes: two cheap keywords (60 + 60) beat the most popular one (100).
      {"two_cheap_beat_one_dear",
       8,
       {Keyword({"连衣裙", "女"}, 100), Keyword({"拖鞋"}, 60), Keyword({"凉鞋"}, 60)},
       "拖鞋凉鞋",
       {1, 2},
       {0},
       120},
      // 10 bytes: the best ratio (30 per 2 bytes) leaves no room for the 100; the run
      // started from the most popular keyword wins.
      {"dear_one_beats_best_ratio",
       10,
       {Keyword({"雪纺衫女装"}, 100), Keyword({"男"}, 30)},
       "雪纺衫女装",
       {0},
       {1},
       100},
      // A keyword whose roots are all in the title comes for free.
      {"covered_for_free",
       60,
       {Keyword({"连衣裙", "女"}, 10), Keyword({"女"}, 5), Keyword({"夏"}, 1)},
       "连衣裙女夏",
       {0, 1, 2},
       {},
       16},
      // No popularity anywhere: keywords still count.
      {"no_popularity", 4, {Keyword({"拖鞋"}, 0), Keyword({"凉鞋", "男"}, 0)}, "拖鞋", {0}, {1}, 0},
      // ASCII roots stay apart: iphone15 pro, not iphone15pro.
      {"ascii_roots_spaced",
       60,
       {Keyword({"iphone15", "pro", "手机壳"}, 5)},
       "iphone15 pro手机壳",
       {0},
       {},
       5},
      {"empty_list", 60, {}, "", {}, {}, 0},
      {"keyword_without_roots", 60, {Keyword({}, 50)}, "", {}, {0}, 0},
  };
  for (const BudgetCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TitleProposal proposal = ProposeTitle(c.keywords, c.maxBytes);
    EXPECT_EQ(GbkToUtf8(proposal.title), c.title);
    EXPECT_EQ(proposal.coverage.covered, c.covered);
    EXPECT_EQ(proposal.coverage.uncovered, c.uncovered);
    EXPECT_DOUBLE_EQ(proposal.coverage.coveredPopularity, c.popularity);
  }
}

TEST(TitleBuilderTest, EvaluatesAnEditedTitle) {
  const std::vector<AnalysedKeyword> keywords = {
      Keyword({"T恤", "女"}, 10),
      Keyword({"连衣裙", "女"}, 30),
      Keyword({"连衣裙", "夏季"}, 20),
      Keyword({"拖鞋"}, 40),
  };
  struct Case {
    const char* title;
    std::vector<int> covered;
    std::vector<int> uncovered;  // best first
    double popularity;
  } cases[] = {
      {"t恤女", {0}, {3, 1, 2}, 10},  // letters compared without case
      {"夏季连衣裙女", {1, 2}, {3, 0}, 50},
      {"", {}, {3, 1, 2, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const TitleCoverage coverage = EvaluateTitle(Utf8ToGbk(c.title), keywords);
    EXPECT_EQ(coverage.covered, c.covered);
    EXPECT_EQ(coverage.uncovered, c.uncovered);
    EXPECT_DOUBLE_EQ(coverage.coveredPopularity, c.popularity);
  }
}

// The most popular keywords hold banned words; the proposal built from the usable ones holds
// none, and every keyword left out is counted.
TEST(TitleBuilderTest, ProposesNoBannedWord) {
  const BannedWordMatcher matcher = MakeBannedWordMatcher({Utf8ToGbk("某牌")});
  const std::vector<std::string> banned = {"最新款", "顶级", "特供", "某牌", "第一", "减肥"};
  const std::vector<std::string> plain = {"韩版", "宽松", "显瘦", "纯棉", "夏季", "碎花", "高腰"};
  std::vector<AnalysedKeyword> keywords;
  int expectedSkipped = 0;
  for (int i = 0; i < 60; ++i) {
    std::vector<std::string> roots = {"连衣裙", plain[i % plain.size()]};
    // The twenty most popular each hold a banned root.
    if (i < 20) {
      roots.push_back(banned[i % banned.size()]);
      ++expectedSkipped;
    } else {
      roots.push_back(plain[(i / plain.size()) % plain.size()]);
    }
    keywords.push_back(Keyword(roots, 10000.0 / (i + 1)));
  }
  const UsableKeywords usable = WithoutBannedWords(keywords, matcher);
  EXPECT_EQ(usable.skipped, expectedSkipped);
  EXPECT_EQ(usable.keywords.size(), keywords.size() - expectedSkipped);
  const TitleProposal proposal = ProposeTitle(usable.keywords);
  EXPECT_FALSE(proposal.title.empty());
  EXPECT_TRUE(matcher.FindAll(proposal.title).empty()) << GbkToUtf8(proposal.title);
  // Without the filter the same list's proposal would carry banned words: the check matters.
  EXPECT_FALSE(matcher.FindAll(ProposeTitle(keywords).title).empty());
}

}  // namespace
}  // namespace kwq
