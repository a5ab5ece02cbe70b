// Banned-word checks: 100,000 keywords against the built-in list plus 2,000 of the seller's
// words, and one edited title, as the title builder checks it after a keystroke. Prints its
// figures (processor time).

#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "banned/BannedWords.h"
#include "text/Codepage.h"

namespace {

// Counting starts at construction, so declaring one inside a loop body times that pass alone.
struct Stopwatch {
  std::clock_t start = std::clock();
  double Ms() const { return 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC; }
};

// Seller's words as brand-like names: two to five characters from a common pool, some with
// ASCII letters.
std::vector<kwq::Text> MakeCustomWords(int count, std::mt19937& random) {
  // Each character in the pool takes three bytes in UTF-8, which is why the loop below can cut it
  // in steps of three. An ASCII letter added here would shift the later cuts into the middle of
  // characters.
  const std::string pool =
      "安百宝贝彩晨达德帝东菲丰福高光海豪红华嘉杰金凯康蓝乐丽美米明"
      "南诺鹏奇瑞森尚圣盛泰天通维欣星亚雅艺永优宇元悦泽臻志";
  std::vector<std::string> chars;
  for (std::size_t i = 0; i < pool.size(); i += 3) chars.push_back(pool.substr(i, 3));
  std::uniform_int_distribution<int> pick(0, static_cast<int>(chars.size()) - 1);
  std::uniform_int_distribution<int> length(2, 5);
  std::vector<kwq::Text> words;
  for (int i = 0; i < count; ++i) {
    // Words 0, 5, 10 and so on start with "K" and their index, as in "K1995"; the others start
    // empty.
    std::string word = i % 5 == 0 ? "K" + std::to_string(i) : "";
    // The length is drawn once, in the loop's initialiser, and counted down; characters may repeat
    // within a word.
    for (int n = length(random); n > 0; --n) word += chars[pick(random)];
    words.push_back(kwq::Utf8ToGbk(word));
  }
  return words;
}

std::vector<kwq::Text> MakeKeywords(int count, std::mt19937& random) {
  const char* parts[] = {"连衣裙", "女",       "夏季",   "韩版", "宽松", "显瘦",
                         "最新款", "纯棉",     "T恤",    "大码", "胖mm", "ins风",
                         "网红",   "保温杯",   "便携",   "学生", "顶级", "特供",
                         "减肥",   "2024新款", "手机壳", "碎花", "高腰", "百搭"};
  std::uniform_int_distribution<int> part(0, std::size(parts) - 1);
  std::uniform_int_distribution<int> length(2, 6);
  std::vector<kwq::Text> keywords;
  for (int i = 0; i < count; ++i) {
    std::string keyword;
    // Two to six parts are joined without a separator, and the same part may come twice.
    for (int n = length(random); n > 0; --n) keyword += parts[part(random)];
    keywords.push_back(kwq::Utf8ToGbk(keyword));
  }
  return keywords;
}

}  // namespace

int main() {
  // Both lists draw from this one generator, so changing the number of custom words or the order
  // of the two calls also changes the keywords.
  std::mt19937 random(7);
  const std::vector<kwq::Text> custom = MakeCustomWords(2000, random);
  const std::vector<kwq::Text> keywords = MakeKeywords(100000, random);

  Stopwatch build;
  const kwq::BannedWordMatcher matcher = kwq::MakeBannedWordMatcher(custom);
  const double buildMs = build.Ms();

  std::size_t bytes = 0;
  for (const kwq::Text& keyword : keywords) bytes += keyword.size();
  // Larger than a round can plausibly take, so the first round replaces it.
  double best = 1e9;
  std::size_t flagged = 0;
  for (int round = 0; round < 5; ++round) {
    Stopwatch check;
    // Reset in each round, so that the printed count is for one pass and not the sum of five.
    flagged = 0;
    for (const kwq::Text& keyword : keywords) flagged += matcher.ContainsAny(keyword) ? 1 : 0;
    // The fastest round is the one least disturbed by cold caches and other work.
    best = std::min(best, check.Ms());
  }
  std::printf("matcher over %zu entries built in %.2f ms\n", matcher.EntryCount(), buildMs);
  std::printf("100,000 keywords (%.1f MB) checked in %.2f ms (best of 5), %zu flagged\n",
              static_cast<double>(bytes) / 1e6, best, flagged);

  // A 60-byte title with two banned words, checked 10,000 times.
  const kwq::Text title = kwq::Utf8ToGbk("最新款连衣裙女夏季韩版宽松显瘦纯棉T恤大码胖mm顶级");
  constexpr int kTitles = 10000;
  std::size_t hits = 0;
  Stopwatch titles;
  for (int i = 0; i < kTitles; ++i) {
    const auto found = matcher.FindAll(title);
    // Adding up the sizes and printing the sum keeps the results in use, so the compiler cannot
    // drop the calls. The sum mixes hits with the size of their description and is no count of
    // banned words.
    hits += found.size() + kwq::DescribeHits(matcher, found).size();
  }
  std::printf("one title (%zu bytes) checked and described in %.4f ms (mean of %d; %zu)\n",
              title.size(), titles.Ms() / kTitles, kTitles, hits);
  return 0;
}
