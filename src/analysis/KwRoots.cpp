// kwroots: prints the roots of keywords read from standard input.
//
//   kwroots [--dict FILE] [--seeds FILE] < keywords.txt
//   kwroots --check [--custom FILE] < titles.txt
//
// Reads UTF-8 keywords, one per line, takes the whole input as the list (so roots learned
// from the list apply), and prints each keyword's roots separated by spaces, one line per
// keyword, in input order. Without --dict the dictionary is looked for where the program
// looks for it. --seeds names a file of the seeds that built the list (UTF-8, one a line):
// each of 2-6 characters is kept whole as a root.
//
// With --check it prints, for each input line (a keyword or a title), the banned words found
// in it as word/category separated by tabs, or an empty line when there are none. --custom
// adds the seller's own words (one a line); without it the seller's list in the config folder
// is used when there is one.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "analysis/Lexicon.h"
#include "analysis/Segmenter.h"
#include "analysis/WordDictionary.h"
#include "banned/BannedWords.h"
#include "banned/CustomWords.h"
#include "text/Codepage.h"

namespace {

std::filesystem::path ProgramDir(const char* argv0) {
  std::error_code error;
  auto self = std::filesystem::canonical("/proc/self/exe", error);
  if (error) self = std::filesystem::absolute(argv0, error);
  return self.parent_path();
}

std::vector<kwq::Text> ReadLines() {
  std::vector<kwq::Text> lines;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(kwq::Utf8ToGbk(line));
  }
  return lines;
}

int Check(const std::filesystem::path& customPath) {
  const kwq::CustomWords custom = kwq::LoadCustomWords(customPath);
  if (!custom.problem.empty()) std::cerr << custom.problem << '\n';
  const kwq::BannedWordMatcher matcher = kwq::MakeBannedWordMatcher(custom.words);
  std::string out;
  for (const kwq::Text& line : ReadLines()) {
    kwq::Text found;
    for (const kwq::BannedHit& hit : matcher.FindAll(line)) {
      if (!found.empty()) found += '\t';
      found += line.substr(hit.begin, hit.end - hit.begin);
      found += '/';
      found += matcher.Entry(hit.entry).category;
    }
    out += kwq::GbkToUtf8(found);
    out += '\n';
  }
  std::cout << out;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> candidates;
  bool check = false;
  std::vector<kwq::Text> seeds;
  std::filesystem::path customPath = kwq::CustomWordsPath();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--dict" && i + 1 < argc) {
      candidates.emplace_back(argv[++i]);
    } else if (arg == "--seeds" && i + 1 < argc) {
      std::ifstream in(argv[++i], std::ios::binary);
      if (!in) {
        std::cerr << "kwroots: cannot read " << argv[i] << '\n';
        return 2;
      }
      std::string line;
      while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        seeds.push_back(kwq::Utf8ToGbk(line));
      }
    } else if (arg == "--check") {
      check = true;
    } else if (arg == "--custom" && i + 1 < argc) {
      customPath = argv[++i];
    } else {
      std::cerr << "usage: kwroots [--dict FILE] [--seeds FILE] < keywords.txt\n"
                   "       kwroots --check [--custom FILE] < titles.txt\n";
      return 2;
    }
  }
  if (check) return Check(customPath);
  if (candidates.empty()) candidates = kwq::DictionaryCandidates(ProgramDir(argv[0]));
  const kwq::DictionaryLoad load = kwq::LoadDictionary(candidates);
  if (!load.dictionary) std::cerr << load.problem << '\n';

  const std::vector<kwq::Text> keywords = ReadLines();
  kwq::Segmenter segmenter(load.dictionary.get(),
                           kwq::LexiconWithSeeds(kwq::BuiltInLexicon(), seeds));
  segmenter.LearnFrom(keywords, {});
  std::string out;
  for (const kwq::Text& keyword : keywords) {
    kwq::Text joined;
    for (const kwq::Text& root : segmenter.Split(keyword)) {
      if (!joined.empty()) joined += ' ';
      joined += root;
    }
    out += kwq::GbkToUtf8(joined);
    out += '\n';
  }
  std::cout << out;
  return 0;
}
