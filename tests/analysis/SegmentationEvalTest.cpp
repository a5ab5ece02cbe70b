// How well keywords of categories the other tests never use are split, one keyword at a time
// (no list to learn from): word-boundary F1 and the share split exactly as a seller would.
// Prints both; fails only when they fall below the floor measured when the vocabulary grew.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "AnalysisFixtures.h"
#include "analysis/Lexicon.h"
#include "analysis/Segmenter.h"

namespace kwq {
namespace {

using test::JoinUtf8;
using test::SystemDictionary;

// Keyword with its roots as a seller reads them, space-separated (UTF-8).
const char* const kGold[] = {
    // beauty
    "防晒霜 女 清爽",
    "洗面奶 男士 控油",
    "口红 哑光 小众",
    "眼影盘 大地色",
    "卸妆水 温和",
    "面膜 补水 保湿",
    "粉底液 持妆",
    "香水 女士 淡香",
    // mother and baby
    "纸尿裤 新生儿",
    "奶瓶 宽口径",
    "婴儿车 轻便 折叠",
    "手口湿巾 婴儿",
    "儿童 安全座椅",
    "孕妇装 夏季",
    "吸奶器 电动",
    // furniture and home
    "电脑椅 人体工学",
    "书桌 简约 家用",
    "床垫 乳胶",
    "衣柜 实木",
    "懒人沙发 卧室",
    "四件套 纯棉",
    "晾衣架 落地",
    "垃圾桶 带盖",
    // digital
    "蓝牙耳机 降噪",
    "充电宝 大容量",
    "机械键盘 青轴",
    "无线鼠标 静音",
    "数据线 快充",
    "平板电脑 保护套",
    "移动硬盘 1t",
    // sports
    "瑜伽垫 加厚",
    "跑步鞋 男",
    "哑铃 家用",
    "跳绳 计数",
    "羽毛球拍 碳素",
    "泳衣 女 保守",
    // pets
    "猫粮 幼猫",
    "狗粮 成犬",
    "猫砂 豆腐",
    "宠物 牵引绳",
    "猫抓板 耐磨",
    // car
    "行车记录仪 高清",
    "车载 手机支架",
    "汽车 坐垫 四季",
    "脚垫 全包围",
    "车衣 防晒",
    // food
    "坚果 礼盒",
    "牛肉干 手撕",
    "螺蛳粉 正宗",
    "茶叶 绿茶 明前",
    "蜂蜜 土蜂蜜",
};

// Floors: the goal for unseen categories (the grown vocabulary measured F1 0.975, 94.1 % exact
// on this table; the vocabulary before it 0.764 and 41.2 %).
constexpr double kF1Floor = 0.95;
constexpr double kExactFloor = 0.80;

// Boundaries inside the keyword: byte offsets where one root ends and the next begins.
std::set<std::size_t> Boundaries(const std::vector<Text>& roots) {
  std::set<std::size_t> cuts;
  std::size_t at = 0;
  for (std::size_t i = 0; i + 1 < roots.size(); ++i) cuts.insert(at += roots[i].size());
  return cuts;
}

TEST(SegmentationEval, UnseenCategoriesOneKeywordAtATime) {
  const Segmenter segmenter(SystemDictionary(), BuiltInLexicon());
  double truePositives = 0;
  double predicted = 0;
  double expected = 0;
  int exact = 0;
  for (const char* line : kGold) {
    const std::vector<Text> gold = SplitText(Utf8ToGbk(std::string(line) + " "), " ");
    Text keyword;
    for (const Text& root : gold) keyword += root;
    const std::vector<Text> roots = segmenter.Split(keyword);
    const std::set<std::size_t> goldCuts = Boundaries(gold);
    const std::set<std::size_t> cuts = Boundaries(roots);
    for (std::size_t cut : cuts) truePositives += goldCuts.count(cut);
    predicted += static_cast<double>(cuts.size());
    expected += static_cast<double>(goldCuts.size());
    if (roots == gold) {
      ++exact;
    } else {
      std::printf("  %-24s -> %s\n", line, JoinUtf8(roots).c_str());
    }
  }
  const double precision = predicted > 0 ? truePositives / predicted : 1;
  const double recall = expected > 0 ? truePositives / expected : 1;
  const double f1 = precision + recall > 0 ? 2 * precision * recall / (precision + recall) : 0;
  const double exactShare = static_cast<double>(exact) / std::size(kGold);
  std::printf(
      "segmentation of %zu unseen keywords: boundary F1 %.3f (P %.3f, R %.3f), exact %.1f %%\n",
      std::size(kGold), f1, precision, recall, 100 * exactShare);
  EXPECT_GE(f1, kF1Floor);
  EXPECT_GE(exactShare, kExactFloor);
}

}  // namespace
}  // namespace kwq
