/*
 * Tests finding banned words in text, parsing and storing a user's own words, and checking table
 * rows that contain banned words. Matching works on GBK bytes, while the expectations are UTF-8
 * literals, so the tests convert on the way in and back on the way out. The matching tests share
 * one matcher built from the built-in list plus three custom words; the row tests build their own.
 * The custom word tests go from parsing text to a save and reload in a scratch folder, then to the
 * path taken from the environment.
 */
#include "banned/BannedWords.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <set>

#include "CaseName.h"
#include "app/KeywordTable.h"
#include "banned/BannedRows.h"
#include "banned/CustomWords.h"
#include "text/Codepage.h"

namespace kwq {
namespace {

// The hits of `textUtf8` as "word/category" joined by spaces, the words as found in the text.
std::string Hits(const BannedWordMatcher& matcher, const std::string& textUtf8) {
  // Hit offsets count GBK bytes, so slices must come from this converted text; cutting textUtf8 at
  // them would split characters.
  const Text text = Utf8ToGbk(textUtf8);
  std::string out;
  for (const BannedHit& hit : matcher.FindAll(text)) {
    if (!out.empty()) out += ' ';
    out += GbkToUtf8(text.substr(hit.begin, hit.end - hit.begin)) + '/' +
           GbkToUtf8(matcher.Entry(hit.entry).category);
  }
  return out;
}

struct MatchCase {
  const char* name;
  std::string text;  // UTF-8, or raw GBK bytes when `raw`
  std::string hits;
  bool raw = false;
};

// Built on the first call and then shared by the tests, which only read it. The custom words go in
// as GBK, like the texts they are matched against.
const BannedWordMatcher& Matcher() {
  static const BannedWordMatcher matcher =
      MakeBannedWordMatcher({Utf8ToGbk("某品牌"), Utf8ToGbk("ABC"), Utf8ToGbk("x1")});
  return matcher;
}

class Matching : public ::testing::TestWithParam<MatchCase> {};

TEST_P(Matching, ReportsTheWordsFound) {
  const MatchCase& c = GetParam();
  if (c.raw) {
    EXPECT_TRUE(Matcher().FindAll(c.text).empty()) << c.name;
  } else {
    EXPECT_EQ(Hits(Matcher(), c.text), c.hits) << c.text;
  }
}

// The expected strings also fix what must be absent: 最强 gives one hit, with no second one for the
// 最 inside it, although bare_zui shows that 最 alone is banned.
const MatchCase kMatchCases[] = {
    // One of each category.
    {"superlative", "最强连衣裙女", "最强/广告法极限用语"},
    {"bare_zui", "夏季最连衣裙", "最/广告法极限用语"},
    {"first", "销量第一保温杯", "销量第一/广告法极限用语"},
    {"top_grade", "顶级羊绒大衣", "顶级/广告法极限用语"},
    {"national", "国家级非遗茶叶", "国家级/广告法极限用语"},
    {"percent", "100%有效", "100%/广告法极限用语"},
    {"authority", "国家领导人推荐茶叶", "国家领导人推荐/权威宣称"},
    {"special_supply", "特供白酒", "特供/权威宣称"},
    {"efficacy", "减肥茶抗癌", "减肥/功效宣称 抗癌/功效宣称"},
    {"spots", "祛斑面霜", "祛斑/功效宣称"},
    {"urgency", "仅此一天随时涨价", "仅此一天/虚假紧迫 随时涨价/虚假紧迫"},
    {"promise", "假一赔万", "假一赔万/虚假承诺"},
    {"superstition", "招财进宝摆件", "招财进宝/封建迷信"},
    // Allowed compounds: the banned word inside them is not reported.
    {"recent", "最近流行的裙子", ""},
    {"first_time", "第一次养猫用品", ""},
    {"cotton", "100%纯棉T恤", ""},
    {"allowed_and_banned", "最近最火", "最火/广告法极限用语"},
    {"urgency_beats_allowed", "最后一天", "最后一天/虚假紧迫"},
    // Full-width forms and ASCII case.
    {"fullwidth_percent", "１００％有效", "１００％/广告法极限用语"},
    {"custom_upper", "abc同款", "abc/自定义"},
    {"custom_fullwidth", "ＡＢｃ同款", "ＡＢｃ/自定义"},
    {"custom_digits_fullwidth", "Ｘ１手机壳", "Ｘ１/自定义"},
    {"custom_chinese", "某品牌同款", "某品牌/自定义"},
    {"several", "最强特供减肥", "最强/广告法极限用语 特供/权威宣称 减肥/功效宣称"},
    {"repeated", "最好最好", "最好/广告法极限用语 最好/广告法极限用语"},
    {"clean", "连衣裙女夏季韩版", ""},
    {"empty", "", ""},
};

INSTANTIATE_TEST_SUITE_P(BannedWords, Matching, ::testing::ValuesIn(kMatchCases), test::CaseName());

// A banned word's bytes inside two neighbouring characters must not match: 最 is D7 EE; the
// text's characters are xx D7 | EE xx.
TEST(BannedWordsBoundary, NeverMatchesAcrossCharacters) {
  const Text zui = Utf8ToGbk("最");
  // The straddling text below is built from these two bytes; with any other encoding of 最 it would
  // prove nothing.
  ASSERT_EQ(zui, "\xD7\xEE");
  // B0 D7 and EE A1 are both GBK characters (白 is B0 D7; EE A1 is a valid character).
  const Text straddling = "\xB0\xD7\xEE\xA1";
  EXPECT_TRUE(Matcher().FindAll(straddling).empty());
  // A custom word "x1" against a character whose trail byte is 'x' followed by '1'.
  const Text trailX = "\x81x1";
  const auto hits = Matcher().FindAll(trailX);
  EXPECT_TRUE(hits.empty());
  // The same bytes on a boundary do match, at their offsets.
  const Text onBoundary = Utf8ToGbk("白最");
  const auto found = Matcher().FindAll(onBoundary);
  ASSERT_EQ(found.size(), 1u);
  // 白 takes bytes 0 and 1, so 最 covers bytes 2 and 3, and end is one past the last byte.
  EXPECT_EQ(found[0].begin, 2u);
  EXPECT_EQ(found[0].end, 4u);
}

// 例外 is a category of the same list, so its entries need a reason too, yet no expected hit above
// carries it.
TEST(BannedWordsList, EveryCategoryIsPresentWithAReason) {
  std::set<std::string> categories;
  for (const BannedEntry& entry : BuiltInBannedWords()) {
    categories.insert(GbkToUtf8(entry.category));
    EXPECT_FALSE(entry.reason.empty()) << GbkToUtf8(entry.word);
  }
  for (const char* category :
       {"广告法极限用语", "权威宣称", "功效宣称", "虚假紧迫", "虚假承诺", "封建迷信", "例外"}) {
    EXPECT_TRUE(categories.count(category)) << category;
  }
}

// 最强 occurs twice: three hits, two distinct words, and a description that names each word once, in
// order of first appearance.
TEST(BannedWordsList, DescribesDistinctWordsInOrder) {
  const Text title = Utf8ToGbk("最强特供最强");
  const auto hits = Matcher().FindAll(title);
  EXPECT_EQ(hits.size(), 3u);
  EXPECT_EQ(DistinctWords(hits), 2u);
  EXPECT_EQ(GbkToUtf8(DescribeHits(Matcher(), hits)), "最强（广告法极限用语）、特供（权威宣称）");
}

struct CustomCase {
  const char* name;
  std::string text;
  std::vector<std::string> words;
  std::string problem;
};

class CustomList : public ::testing::TestWithParam<CustomCase> {};

// A bad line is left out but does not stop the reading: in empty_line, ABC after the blank second
// line is still returned. The problem text is compared as UTF-8 directly, while the words come
// back in GBK.
TEST_P(CustomList, ReadsGoodLinesAndNamesTheFirstBadOne) {
  const CustomCase& c = GetParam();
  const CustomWords parsed = ParseCustomWords(c.text);
  std::vector<std::string> words;
  for (const Text& word : parsed.words) words.push_back(GbkToUtf8(word));
  EXPECT_EQ(words, c.words) << c.text;
  EXPECT_EQ(parsed.problem, c.problem) << c.text;
}

// Duplicates are found regardless of ASCII case and full-width form, and the first spelling is
// kept. The length limit counts GBK bytes, two for each of these characters: 30 characters make 60
// bytes and pass, 31 make 62 and are refused. Line numbers start at 1.
const CustomCase kCustomCases[] = {
    {"empty_text", "", {}, ""},
    {"words", "某品牌\nABC\n", {"某品牌", "ABC"}, ""},
    {"no_final_line_end", "某品牌\r\nABC", {"某品牌", "ABC"}, ""},
    {"trimmed", "  某品牌 \n", {"某品牌"}, ""},
    {"empty_line", "某品牌\n\nABC\n", {"某品牌", "ABC"}, "第 2 行是空行：每行写一个词"},
    {"duplicate", "ABC\n某品牌\nabc\n", {"ABC", "某品牌"}, "第 3 行“abc”与第 1 行重复"},
    {"duplicate_fullwidth", "ABC\nＡＢＣ\n", {"ABC"}, "第 2 行“ＡＢＣ”与第 1 行重复"},
    {"too_long",
     "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十\n"
     "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一\n",
     {"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十"},
     "第 2 行“一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一”超过 60 字节"},
};

INSTANTIATE_TEST_SUITE_P(BannedWords, CustomList, ::testing::ValuesIn(kCustomCases),
                         test::CaseName());

TEST(CustomWordsFile, SavesAndReadsBack) {
  // The process id keeps test processes running at the same time out of each other's folder.
  const auto folder =
      std::filesystem::temp_directory_path() / ("kwq-banned-" + std::to_string(::getpid()));
  const auto path = folder / "kwquery" / "banned-words.txt";
  EXPECT_TRUE(LoadCustomWords(path).words.empty());  // no file yet: an empty list
  // A false result means success. Neither the scratch folder nor kwquery exists yet, so saving has
  // to create both.
  ASSERT_FALSE(SaveCustomWords(path, {Utf8ToGbk("某品牌"), Utf8ToGbk("ABC")}));
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // The file holds UTF-8 with one LF after each word, although the words were passed in as GBK.
  EXPECT_EQ(bytes, "某品牌\nABC\n");
  const CustomWords read = LoadCustomWords(path);
  EXPECT_EQ(read.words.size(), 2u);
  EXPECT_TRUE(read.problem.empty());
  std::filesystem::remove_all(folder);
}

TEST(CustomWordsFile, PathFollowsXdgConfigHome) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  // Copied because setenv may invalidate the pointer getenv returned.
  const std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", "/tmp/kwq-xdg", 1);
  EXPECT_EQ(CustomWordsPath(), std::filesystem::path("/tmp/kwq-xdg/kwquery/banned-words.txt"));
  setenv("XDG_CONFIG_HOME", "relative", 1);  // ignored: not absolute
  EXPECT_NE(CustomWordsPath(), std::filesystem::path("relative/kwquery/banned-words.txt"));
  // An unset variable is put back as unset, not as an empty string, so later tests in this process
  // see the original environment.
  if (old) {
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}

TEST(BannedRows, ChecksRowsWithBannedWordsAndLeavesOthers) {
  KeywordTable list;
  const std::vector<std::pair<std::string, int>> rows = {
      {"连衣裙女", 1},        // checked, clean: stays checked
      {"最强连衣裙", 0},      // banned: gets checked
      {"最近流行连衣裙", 0},  // allowed compound only: stays unchecked
      {"特供茶叶", 1},        // banned and checked already: counted, stays checked
      {"保温杯", 0},
  };
  for (const auto& [keyword, checked] : rows) {
    const int row = list.AppendFullRow(KeywordRow{"1", Utf8ToGbk(keyword)});
    list.SetCheckState(row, checked);
  }
  // An empty custom list leaves just the built-in words. Rows 1 and 3 contain one, so the count is
  // 2 although only row 1 changes state.
  const int count = CheckRowsWithBannedWords(list, MakeBannedWordMatcher({}));
  EXPECT_EQ(count, 2);
  std::vector<int> states;
  for (int row = 0; row < list.RowCount(); ++row) states.push_back(list.GetCheckState(row));
  EXPECT_EQ(states, (std::vector<int>{1, 1, 0, 1, 0}));
}

TEST(BannedRows, CategoryOfARoot) {
  const BannedWordMatcher matcher = MakeBannedWordMatcher({Utf8ToGbk("某牌")});
  EXPECT_EQ(GbkToUtf8(BannedCategoryOf(matcher, Utf8ToGbk("顶级"))), "广告法极限用语");
  EXPECT_EQ(GbkToUtf8(BannedCategoryOf(matcher, Utf8ToGbk("某牌"))), "自定义");
  // Text without a banned word gives an empty category.
  EXPECT_EQ(BannedCategoryOf(matcher, Utf8ToGbk("连衣裙")), "");
}

}  // namespace
}  // namespace kwq
