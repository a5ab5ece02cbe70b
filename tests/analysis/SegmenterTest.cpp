#include "analysis/Segmenter.h"

#include <gtest/gtest.h>

#include "AnalysisFixtures.h"
#include "analysis/Lexicon.h"

namespace kwq {
namespace {

using test::Gbks;
using test::JoinUtf8;
using test::SystemDictionary;

struct Case {
  const char* name;
  std::vector<std::string> list;  // the whole list the keyword comes from (it included)
  std::string keyword;
  std::string roots;  // space-separated
};

const std::vector<std::string> kShopList = {"连衣裙女夏季韩版",   "雪纺衫女短袖宽松",
                                            "冲锋衣男三合一防水", "保温杯女士便携",
                                            "拖鞋女夏外穿",       "笔记本电脑支架"};
const std::vector<std::string> kChubbyList = {"胖mm连衣裙", "大码胖mm裤子", "胖mm显瘦上衣", "胖mm"};
const std::vector<std::string> kPuffList = {"泡泡袖上衣", "泡泡袖连衣裙", "法式泡泡袖衬衫"};
const std::vector<std::string> kTeaList = {"法式茶歇裙", "茶歇裙女", "碎花茶歇裙长款"};
// 连衣裙 everywhere: 连衣 is always followed by 裙 and 裙女 always preceded by 衣, so
// neither is learned, and 女夏季 is two known words, never glued.
const std::vector<std::string> kDressList = {"连衣裙女夏季", "碎花连衣裙女夏季", "连衣裙女夏季长款",
                                             "雪纺连衣裙女", "T恤女夏季"};

const Case kCases[] = {
    // Examples the seller's own lists must split this way.
    {"dress", kShopList, "连衣裙女夏季韩版", "连衣裙 女 夏季 韩版"},
    {"chiffon", kShopList, "雪纺衫女短袖宽松", "雪纺衫 女 短袖 宽松"},
    {"jacket", kShopList, "冲锋衣男三合一防水", "冲锋衣 男 三合一 防水"},
    {"flask", kShopList, "保温杯女士便携", "保温杯 女士 便携"},
    {"slippers", kShopList, "拖鞋女夏外穿", "拖鞋 女 夏 外穿"},
    {"laptop_stand", kShopList, "笔记本电脑支架", "笔记本电脑 支架"},
    // Letters and digits.
    {"digits", {}, "316不锈钢保温杯", "316 不锈钢 保温杯"},
    {"letters_digits", {}, "iphone15手机壳", "iphone15 手机壳"},
    {"latin_between", {}, "手机壳iphone15pro", "手机壳 iphone15pro"},
    {"dictionary_latin_word", {}, "T恤男", "T恤 男"},
    {"latin_case_folded", {}, "t恤女", "t恤 女"},
    {"latin_alone_without_list", {"胖mm"}, "胖mm", "胖 mm"},
    {"latin_joined_by_list", kChubbyList, "大码胖mm裤子", "大码 胖mm 裤子"},
    // Single characters, separators, nothing.
    {"one_character", {}, "女", "女"},
    {"separators", {}, "连衣裙 女,夏季【韩版】", "连衣裙 女 夏季 韩版"},
    {"full_width_space", {}, "拖鞋\u3000女", "拖鞋 女"},
    {"only_punctuation", {}, " ,.【】", ""},
    {"empty", {}, "", ""},
    // Roots learned from the list win over the dictionary's split.
    {"learned_over_dictionary", kPuffList, "泡泡袖连衣裙", "泡泡袖 连衣裙"},
    {"dictionary_without_list", {}, "泡泡袖连衣裙", "泡泡 袖 连衣裙"},
    {"learned_three_characters", kTeaList, "法式茶歇裙", "法式 茶歇裙"},
    {"frequent_but_not_free", kDressList, "碎花连衣裙女夏季", "碎花 连衣裙 女 夏季"},
};

std::string SplitInList(const WordDictionary* dictionary, const Case& c) {
  Segmenter segmenter(dictionary, BuiltInLexicon());
  segmenter.LearnFrom(Gbks(c.list), {});
  return JoinUtf8(segmenter.Split(Utf8ToGbk(c.keyword)));
}

TEST(SegmenterTest, SplitsKeywordsIntoRoots) {
  ASSERT_NE(SystemDictionary(), nullptr) << "the word-frequency dictionary is not installed";
  int exact = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string roots = SplitInList(SystemDictionary(), c);
    EXPECT_EQ(roots, c.roots) << c.keyword;
    exact += roots == c.roots;
  }
  std::cout << "segmented exactly: " << exact << " of " << std::size(kCases) << '\n';
}

// Without a dictionary the lexicon and the list still give the shop words.
TEST(SegmenterTest, WorksWithoutDictionary) {
  const Case cases[] = {
      {"lexicon", kShopList, "连衣裙女夏季韩版", "连衣裙 女 夏季 韩版"},
      {"learned", kPuffList, "法式泡泡袖衬衫", "法式 泡泡袖 衬衫"},
      {"latin", kChubbyList, "胖mm显瘦上衣", "胖mm 显瘦 上衣"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SplitInList(nullptr, c), c.roots);
  }
}

TEST(SegmenterTest, LearnsOnlyFreeRecurringRuns) {
  Segmenter segmenter(SystemDictionary(), BuiltInLexicon());
  segmenter.LearnFrom(Gbks(kTeaList), {});
  EXPECT_EQ(JoinUtf8(segmenter.LearnedRoots()), "茶歇裙");
  // Two keywords are not enough.
  segmenter.LearnFrom(Gbks({"法式茶歇裙", "茶歇裙女"}), {});
  EXPECT_TRUE(segmenter.LearnedRoots().empty());
}

TEST(WordDictionaryTest, ReadsFrequenciesPrefixesAndFoldsCase) {
  const WordDictionary dictionary =
      WordDictionary::FromUtf8("连衣裙 61 nr\nT恤 4 n\nt恤 9 n\n坏行\n零 0 m\n");
  const auto find = [&](const char* utf8) {
    std::string key;
    AppendLookupKey(key, Utf8ToGbk(utf8));
    return dictionary.Find(key);
  };
  ASSERT_NE(find("连衣裙"), nullptr);
  EXPECT_EQ(*find("连衣裙"), 61u);
  ASSERT_NE(find("连衣"), nullptr);
  EXPECT_EQ(*find("连衣"), 0u);  // only a prefix
  EXPECT_EQ(find("衣裙"), nullptr);
  ASSERT_NE(find("T恤"), nullptr);
  EXPECT_EQ(*find("T恤"), 9u);  // the larger of the two spellings
  EXPECT_EQ(find("零"), nullptr);
  EXPECT_EQ(dictionary.WordCount(), 2u);
  EXPECT_EQ(dictionary.TotalFrequency(), 70);
}

TEST(WordDictionaryTest, MissingFileSaysSo) {
  const DictionaryLoad load = LoadDictionary({"/nonexistent/dict.txt"});
  EXPECT_EQ(load.dictionary, nullptr);
  EXPECT_NE(load.problem.find("dict.txt"), std::string::npos);
}

// The seeds that built a list are product words the seller chose: kept whole as roots even
// where neither the lexicon nor the list itself would join them.
TEST(SegmenterSeedsTest, SeedsOfTwoToSixCharactersAreRoots) {
  const struct {
    const char* keyword;
    const char* withSeeds;
  } cases[] = {
      {"云朵拖加厚", "云朵拖 加厚"},
      {"猫爬柱剑麻", "猫爬柱 剑麻"},
      {"电竞桌家用", "电竞桌 家用"},
      {"胖mm连衣裙", "胖mm 连衣裙"},
  };
  const std::vector<Text> seeds =
      Gbks({"云朵拖", "猫爬柱", "电竞桌", "胖mm", "猫", "一二三四五六七", "连衣裙 女"});
  const std::vector<Text> lexicon = LexiconWithSeeds(BuiltInLexicon(), seeds);
  // One character, seven characters and a seed with a space are not roots.
  EXPECT_EQ(lexicon.size(), BuiltInLexicon().size() + 4);
  const Segmenter plain(SystemDictionary(), BuiltInLexicon());
  const Segmenter seeded(SystemDictionary(), lexicon);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyword);
    EXPECT_EQ(JoinUtf8(seeded.Split(Utf8ToGbk(c.keyword))), c.withSeeds);
    EXPECT_NE(JoinUtf8(plain.Split(Utf8ToGbk(c.keyword))), c.withSeeds);
  }
}

}  // namespace
}  // namespace kwq
