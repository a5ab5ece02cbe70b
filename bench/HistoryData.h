#pragma once
// The benchmarks' keyword history: 100,000 generated keywords, each recorded on 30 weekly
// dates (3,000,000 records), shared by the store's benchmark and the window's.

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "history/HistoryStore.h"
#include "text/Codepage.h"

namespace kwq_bench {

constexpr int kKeywords = 100000;
constexpr int kDates = 30;
constexpr int kAnswerWords = 10000;
constexpr int kFirstDay = 19700;  // 2023-12-09; a week apart from there

// Keywords as a search lists them: a product noun with modifiers, each keyword distinct; its
// roots are the pieces it was made of.
struct Keyword {
  kwq::Text text;
  std::vector<kwq::Text> roots;
};

std::vector<Keyword> MakeKeywords() {
  const char* nouns[] = {"连衣裙", "雪纺衫", "T恤",    "衬衫",   "阔腿裤", "半身裙",
                         "拖鞋",   "凉鞋",   "冲锋衣", "保温杯", "手机壳", "双肩包",
                         "卫衣",   "牛仔裤", "茶歇裙", "睡衣"};
  const char* modifiers[] = {"女",   "男",   "夏季", "韩版", "宽松", "显瘦",  "短袖",
                             "长款", "法式", "大码", "冰丝", "网红", "学生",  "高腰",
                             "碎花", "纯棉", "外穿", "百搭", "复古", "一字肩"};
  std::mt19937 random(7);
  std::vector<Keyword> keywords(kKeywords);
  for (int i = 0; i < kKeywords; ++i) {
    Keyword& k = keywords[static_cast<std::size_t>(i)];
    const char* a = modifiers[random() % std::size(modifiers)];
    const char* b = modifiers[random() % std::size(modifiers)];
    const char* noun = nouns[random() % std::size(nouns)];
    k.text = kwq::Utf8ToGbk(std::string(a) + b + noun + std::to_string(i));
    k.roots = {kwq::Utf8ToGbk(a), kwq::Utf8ToGbk(b), kwq::Utf8ToGbk(noun)};
  }
  return keywords;
}

// The metrics an answer gives, varying from date to date as the service's do.
kwq::AnsweredWord MakeWord(const kwq::Text& keyword, std::mt19937& random) {
  kwq::AnsweredWord word;
  word.keyword = keyword;
  word.metrics = {
      static_cast<double>(random() % 50000),       static_cast<double>(random() % 90000),
      static_cast<double>(random() % 10000) / 100, static_cast<double>(random() % 10000) / 100,
      static_cast<double>(random() % 2000000),     static_cast<double>(random() % 500) / 100,
      static_cast<double>(random() % 2000) / 100,  static_cast<double>(random() % 3000)};
  return word;
}

// Fills `store` with the dates from `first` up to 30, each 10 answers of 10,000 words (all 30:
// 3,000,000 records), unless it holds them already (a folder kept from an earlier run). False
// when recording failed.
inline bool FillHistory(kwq::HistoryStore& store, const std::vector<Keyword>& keywords,
                        int first = 0, int end = kDates) {
  if (store.RecordCount() >= std::int64_t{kKeywords} * end) return true;
  std::mt19937 random(11 + static_cast<unsigned>(first));
  for (int date = first; date < end; ++date) {
    const kwq::AnsweredRequest request{kwq::Utf8ToGbk("种子"), 1, 0,
                                       kwq::DateOfDay(kFirstDay + 7 * date)};
    for (int from = 0; from < kKeywords; from += kAnswerWords) {
      std::vector<kwq::AnsweredWord> words;
      words.reserve(kAnswerWords);
      for (int i = from; i < from + kAnswerWords; ++i) {
        kwq::AnsweredWord& word =
            words.emplace_back(MakeWord(keywords[static_cast<std::size_t>(i)].text, random));
        // Each keyword's popularity and conversion follow a course of their own (from -3 % to
        // +5 % a week) with some noise, as a market's do.
        const double base = 200 + (i * 7919) % 40000;
        const double growth = ((i * 104729) % 81 - 30) / 1000.0;
        const double noise = 0.9 + static_cast<double>(random() % 2000) / 10000.0;
        word.metrics[kwq::kMetricPopularity] =
            std::round(base * std::pow(1 + growth, date) * noise);
        word.metrics[kwq::kMetricConversion] =
            std::round((1 + (i * 31) % 1400 / 100.0) * (1 + growth * date / 2) * noise * 100) / 100;
      }
      if (const std::string failure = store.Record(request, words); !failure.empty()) {
        std::fprintf(stderr, "recording failed: %s\n", failure.c_str());
        return false;
      }
    }
  }
  return true;
}

}  // namespace kwq_bench
