// kwroots: prints the roots of keywords read from standard input.
//
//   kwroots [--dict FILE] < keywords.txt
//
// Reads UTF-8 keywords, one per line, takes the whole input as the list (so roots learned
// from the list apply), and prints each keyword's roots separated by spaces, one line per
// keyword, in input order. Without --dict the dictionary is looked for where the program
// looks for it.

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "analysis/Lexicon.h"
#include "analysis/Segmenter.h"
#include "analysis/WordDictionary.h"
#include "text/Codepage.h"

namespace {

std::filesystem::path ProgramDir(const char* argv0) {
  std::error_code error;
  auto self = std::filesystem::canonical("/proc/self/exe", error);
  if (error) self = std::filesystem::absolute(argv0, error);
  return self.parent_path();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> candidates;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--dict" && i + 1 < argc) {
      candidates.emplace_back(argv[++i]);
    } else {
      std::cerr << "usage: kwroots [--dict FILE] < keywords.txt\n";
      return 2;
    }
  }
  if (candidates.empty()) candidates = kwq::DictionaryCandidates(ProgramDir(argv[0]));
  const kwq::DictionaryLoad load = kwq::LoadDictionary(candidates);
  if (!load.dictionary) std::cerr << load.problem << '\n';

  std::vector<kwq::Text> keywords;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    keywords.push_back(kwq::Utf8ToGbk(line));
  }
  kwq::Segmenter segmenter(load.dictionary.get(), kwq::BuiltInLexicon());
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
