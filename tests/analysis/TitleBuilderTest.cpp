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

// A list of several products, as four seeds give: each title built around one core word
// names that product only, and no root twice.
TEST(TitleBuilderTest, OneProductPerTitle) {
  const std::vector<std::string> products = {"牛仔裤", "卫衣", "风衣", "T恤", "连衣裙", "羽绒服"};
  const std::vector<std::string> modifiers = {"女",   "夏季", "韩版", "宽松", "显瘦", "高腰",
                                              "纯棉", "长款", "薄款", "学生", "大码", "百搭"};
  std::vector<AnalysedKeyword> keywords;
  double popularity = 100000;
  for (std::size_t m = 0; m < modifiers.size(); ++m) {
    for (std::size_t p = 0; p < products.size(); ++p) {
      keywords.push_back(Keyword(
          {products[p], modifiers[m], modifiers[(m + p + 1) % modifiers.size()]}, popularity));
      popularity *= 0.97;
    }
  }
  // Keywords naming two products bring neither into a title about one of them.
  keywords.push_back(Keyword({"卫衣", "外套", "女"}, 1e7));
  keywords.push_back(Keyword({"牛仔裤", "T恤", "套装"}, 1e7));

  const ProductNouns& nouns = BuiltInNouns();
  for (const std::string& product : products) ASSERT_TRUE(nouns.Contains(Utf8ToGbk(product)));
  EXPECT_EQ(GbkToUtf8(DefaultCoreWord(keywords, nouns)), "牛仔裤");

  for (const std::string& core : products) {
    SCOPED_TRACE(core);
    const std::vector<AnalysedKeyword> about = KeywordsAbout(keywords, Utf8ToGbk(core), nouns);
    ASSERT_FALSE(about.empty());
    const TitleProposal proposal = ProposeTitle(about);
    const std::string title = GbkToUtf8(proposal.title);
    EXPECT_LE(proposal.title.size(), kTitleMaxBytes);
    // Exactly one product noun: the core word, once.
    for (const std::string& other : products) {
      const std::size_t first = title.find(other);
      if (other == core) {
        ASSERT_NE(first, std::string::npos) << title;
        EXPECT_EQ(title.find(other, first + 1), std::string::npos) << title;
      } else {
        EXPECT_EQ(first, std::string::npos) << title;
      }
    }
    EXPECT_EQ(title.find("外套"), std::string::npos) << title;
    // No root twice: every modifier at most once.
    for (const std::string& modifier : modifiers) {
      const std::size_t first = title.find(modifier);
      if (first != std::string::npos) {
        EXPECT_EQ(title.find(modifier, first + 1), std::string::npos) << title << " " << modifier;
      }
    }
  }
}

TEST(TitleBuilderTest, WithoutACoreWordTheSameListStringsProductsTogether) {
  // The fault the core word removes: over all keywords the proposal names several products.
  std::vector<AnalysedKeyword> keywords;
  const std::vector<std::string> products = {"牛仔裤", "卫衣", "风衣", "连衣裙"};
  for (const std::string& product : products) keywords.push_back(Keyword({product, "女"}, 100));
  const std::string title = GbkToUtf8(ProposeTitle(keywords).title);
  int named = 0;
  for (const std::string& product : products) named += title.find(product) != std::string::npos;
  EXPECT_GT(named, 1) << title;
  const auto about = KeywordsAbout(keywords, Utf8ToGbk("风衣"), BuiltInNouns());
  EXPECT_EQ(GbkToUtf8(ProposeTitle(about).title), "风衣女");
}

TEST(TitleBuilderTest, DefaultCoreWordIsEmptyWithoutAProductNoun) {
  const std::vector<AnalysedKeyword> keywords = {Keyword({"女", "夏季"}, 10)};
  EXPECT_EQ(DefaultCoreWord(keywords, BuiltInNouns()), "");
  EXPECT_TRUE(KeywordsAbout(keywords, "", BuiltInNouns()).empty());
}

}  // namespace
}  // namespace kwq
