/*
 * Parses a word-frequency text into a lookup map and finds the file to read it from. FromUtf8
 * converts and folds the whole text once, then fills the map with views into it, adding
 * zero-frequency entries for the beginnings of words. LoadDictionary takes the first candidate
 * file that yields words, and LazyDictionary runs it once and keeps the outcome, even a failed
 * one.
 */
#include "analysis/WordDictionary.h"

#include <chrono>
#include <fstream>
#include <sstream>

#include "text/Codepage.h"

namespace kwq {

// Appends without clearing `key`. Trail bytes are copied untouched, because some lie in the range
// A to Z and folding them would change the character.
void AppendLookupKey(std::string& key, std::string_view gbk) {
  for (std::size_t i = 0; i < gbk.size(); ++i) {
    const char c = gbk[i];
    if (IsLeadByteAt(gbk, i)) {
      key.push_back(c);
      key.push_back(gbk[++i]);
    } else {
      key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
  }
}

WordDictionary WordDictionary::FromUtf8(std::string_view utf8) {
  WordDictionary dictionary;
  // One conversion for the whole file is far cheaper than one per line.
  dictionary.text_ = std::make_unique<std::string>();
  // The string sits behind a pointer so that its bytes stay put when the dictionary is moved. It
  // must not change once words_ holds views into it.
  std::string& text = *dictionary.text_;
  AppendLookupKey(text, Utf8ToGbk(utf8));
  dictionary.words_.reserve(text.size() / 6);
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + pos, end - pos);
    pos = end + 1;
    const std::size_t space = line.find(' ');
    if (space == 0 || space == std::string_view::npos) continue;
    const std::string_view word = line.substr(0, space);
    if (word.find('?') != std::string_view::npos) continue;  // not in GBK
    std::uint32_t frequency = 0;
    // Stops at the first non-digit, so "连衣裙 316 n" gives 316 and the tag is ignored.
    for (std::size_t i = space + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
      frequency = frequency * 10 + static_cast<std::uint32_t>(line[i] - '0');
    }
    if (frequency == 0) continue;
    auto [it, added] = dictionary.words_.try_emplace(word, frequency);
    if (!added) {
      // A word listed twice (upper and lower case, or as a prefix first): keep the larger.
      if (it->second >= frequency) continue;
      // An entry of 0 was only a prefix until now, so it becomes a counted word here.
      if (it->second == 0) ++dictionary.wordCount_;
      // Taking out the old value keeps one frequency per word in the total: 5 followed by 8 leaves
      // 8, not 13.
      dictionary.total_ -= it->second;
      it->second = frequency;
    } else {
      ++dictionary.wordCount_;
    }
    dictionary.total_ += frequency;
    // Every shorter prefix that ends on a character boundary, so that a lookup can stop
    // extending a candidate as soon as no word starts with it.
    for (std::size_t i = 0; i + 1 < word.size();) {
      i += IsLeadByteAt(word, i) ? 2 : 1;
      // 连衣裙 adds 连 and 连衣. try_emplace leaves an existing entry alone, so a prefix that is itself
      // a word keeps its frequency.
      if (i < word.size()) dictionary.words_.try_emplace(word.substr(0, i), 0);
    }
  }
  return dictionary;
}

std::vector<std::filesystem::path> DictionaryCandidates(const std::filesystem::path& programDir) {
  std::vector<std::filesystem::path> candidates;
  // With an empty directory these paths would be resolved against the current directory.
  if (!programDir.empty()) {
    candidates.push_back(programDir / ".." / "share" / "kwquery" / "dict.txt");
    candidates.push_back(programDir / "dict.txt");
  }
  candidates.emplace_back("/usr/lib/python3/dist-packages/jieba/dict.txt");
  return candidates;
}

DictionaryLoad LoadDictionary(const std::vector<std::filesystem::path>& candidates) {
  const auto start = std::chrono::steady_clock::now();
  DictionaryLoad load;
  for (const auto& path : candidates) {
    std::ifstream file(path, std::ios::binary);
    if (!file) continue;
    std::ostringstream content;
    content << file.rdbuf();
    auto dictionary = std::make_shared<WordDictionary>(WordDictionary::FromUtf8(content.str()));
    // A file that opens but holds no usable word does not end the search.
    if (dictionary->WordCount() == 0) continue;
    load.dictionary = std::move(dictionary);
    load.path = path;
    break;
  }
  if (!load.dictionary) {
    load.problem =
        "找不到词典文件 dict.txt（请安装 python3-jieba），只用内置词表和列表中学到的词根分词";
  }
  load.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return load;
}

const DictionaryLoad& LazyDictionary::Get() {
  // Concurrent first callers wait for the one load. Afterwards load_ is not written again, so the
  // reference can be read without a lock.
  std::call_once(once_, [this] { load_ = LoadDictionary(candidates_); });
  return load_;
}

}  // namespace kwq
