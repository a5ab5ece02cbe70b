// Keyword analysis on a large list: reading the dictionary, segmenting 100,000 keywords
// with the root table, and the title builder on 1,000 checked rows. Prints its figures.

#include <cstdio>
#include <ctime>
#include <random>

#include "analysis/ListAnalysis.h"
#include "analysis/TitleBuilder.h"
#include "analysis/WordDictionary.h"
#include "text/Codepage.h"

namespace {

// Processor time of this process: the figures stay meaningful on a busy machine.
struct Stopwatch {
  std::clock_t start = std::clock();
  double Ms() const { return 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC; }
};

// Keywords as a related-word search returns them: a product noun with modifiers around it,
// some of them words the dictionary does not know, with popularity falling off steeply.
std::vector<kwq::ListRow> MakeList(int count) {
  const char* nouns[] = {"连衣裙", "雪纺衫", "T恤",    "衬衫",   "阔腿裤", "半身裙",
                         "拖鞋",   "凉鞋",   "冲锋衣", "保温杯", "手机壳", "双肩包",
                         "卫衣",   "牛仔裤", "茶歇裙", "睡衣"};
  const char* modifiers[] = {"女",    "男",       "夏季", "韩版",  "宽松", "显瘦", "短袖",
                             "长款",  "泡泡袖",   "法式", "胖mm",  "大码", "冰丝", "网红",
                             "ins风", "2024新款", "学生", "高腰",  "碎花", "纯棉", "外穿",
                             "百搭",  "小个子",   "复古", "一字肩"};
  // The seed is fixed, so repeated runs of one build analyse the same list and their figures can
  // be compared.
  std::mt19937 random(42);
  std::uniform_int_distribution<int> noun(0, std::size(nouns) - 1);
  std::uniform_int_distribution<int> modifier(0, std::size(modifiers) - 1);
  std::uniform_int_distribution<int> extra(0, 4);
  std::vector<kwq::ListRow> rows(count);
  for (int i = 0; i < count; ++i) {
    std::string keyword;
    // Integer division turns a draw of 0 to 4 into 0, 0, 1, 1 or 2, so at most two modifiers stand
    // before the noun, while up to four follow it.
    const int before = extra(random) / 2;
    for (int m = 0; m < before; ++m) keyword += modifiers[modifier(random)];
    keyword += nouns[noun(random)];
    const int after = extra(random);
    for (int m = 0; m < after; ++m) keyword += modifiers[modifier(random)];
    auto& cells = rows[i].cells;
    cells[kwq::kColKeyword] = kwq::Utf8ToGbk(keyword);
    // Integer division gives the steep fall: row 0 starts from 200000, row 999 from 200 and row
    // 99,999 from 2. The random 0 to 99 added on top therefore decides the order far down the
    // list.
    cells[kwq::kColPopularity] = std::to_string(200000 / (i + 1) + random() % 100);
    // The remainder is taken first, so prices run from 0.00 to 2.99; to_string then writes six
    // decimals, as in "1.250000".
    cells[kwq::kColClickPrice] = std::to_string(random() % 300 / 100.0);
    cells[kwq::kColConversion] = std::to_string(random() % 1000 / 100.0) + "%";
  }
  return rows;
}

}  // namespace

int main() {
  std::printf("(milliseconds of processor time)\n");
  Stopwatch watch;
  const kwq::DictionaryLoad load = kwq::LoadDictionary(kwq::DictionaryCandidates({}));
  if (!load.dictionary) {
    std::printf("%s\n", load.problem.c_str());
    return 1;
  }
  std::printf("dictionary: %zu words read in %.0f ms (%s)\n", load.dictionary->WordCount(),
              watch.Ms(), load.path.c_str());

  const auto rows = MakeList(100000);
  // Assigning a new Stopwatch restarts the count, which keeps the making of the list out of the
  // segmenting time.
  watch = Stopwatch();
  // The raw pointer is lent: load keeps the dictionary and lives until main returns.
  const auto analysed = kwq::AnalyseRows(rows, load.dictionary.get());
  const double segmenting = watch.Ms();
  watch = Stopwatch();
  const auto table = kwq::BuildRootTable(analysed);
  const double tabling = watch.Ms();
  std::printf(
      "100,000 rows: segmenting %.0f ms, root table %.0f ms (%zu roots), together %.0f ms\n",
      segmenting, tabling, table.size(), segmenting + tabling);

  // The slice goes by position, so analysed must hold at least 6,000 entries.
  std::vector<kwq::AnalysedKeyword> checked(analysed.begin() + 5000, analysed.begin() + 6000);
  watch = Stopwatch();
  const auto proposal = kwq::ProposeTitle(checked);
  std::printf("title builder, 1,000 checked rows: %.1f ms; %zu bytes, %zu keywords covered: %s\n",
              watch.Ms(), proposal.title.size(), proposal.coverage.covered.size(),
              kwq::GbkToUtf8(proposal.title).c_str());
  watch = Stopwatch();
  // The title is passed just as the builder returned it, over the same rows, so both ways of
  // counting coverage must agree.
  const auto coverage = kwq::EvaluateTitle(proposal.title, checked);
  std::printf("coverage of an edited title over 1,000 rows: %.2f ms\n", watch.Ms());
  watch = Stopwatch();
  const auto all = kwq::ProposeTitle(analysed);
  std::printf("title builder, all 100,000 rows: %.0f ms\n", watch.Ms());
  // The exit status doubles as a check: 0 needs equal coverage counts from builder and evaluation
  // and a title that is not empty for the full list.
  return coverage.covered.size() == proposal.coverage.covered.size() && !all.title.empty() ? 0 : 1;
}
