#pragma once
// A word-frequency dictionary: one "word frequency [tag]" line per word, UTF-8, as the
// word lists of Chinese segmenters ship it. Held as GBK with ASCII letters folded to lower
// case, so keywords from the list look words up without converting.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/Text.h"

namespace kwq {

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept {
    return std::hash<std::string_view>{}(text);
  }
};

class WordDictionary {
 public:
  // The frequency of a word; 0 for a text that only starts some word; no entry at all
  // for a text that is neither (so a caller extending a candidate can stop).
  // Keys point into the dictionary's own copy of the file text, so reading it allocates
  // no string per word.
  using Map = std::unordered_map<std::string_view, std::uint32_t, TextHash>;

  // Reads the dictionary text (UTF-8). Words GBK cannot hold are left out.
  static WordDictionary FromUtf8(std::string_view utf8);

  const std::uint32_t* Find(std::string_view key) const {
    const auto it = words_.find(key);
    return it == words_.end() ? nullptr : &it->second;
  }
  double TotalFrequency() const { return total_; }
  std::size_t WordCount() const { return wordCount_; }

 private:
  std::unique_ptr<std::string> text_;  // the file as folded GBK
  Map words_;
  double total_ = 0;
  std::size_t wordCount_ = 0;
};

// The key a text is looked up by: ASCII letters folded to lower case, GBK trail bytes kept.
void AppendLookupKey(std::string& key, std::string_view gbk);

// Where the dictionary is looked for, first match wins: a copy installed with the program
// (<program dir>/../share/kwquery/dict.txt, or beside the program), then the copy the
// system's segmenter package ships.
std::vector<std::filesystem::path> DictionaryCandidates(const std::filesystem::path& programDir);

struct DictionaryLoad {
  std::shared_ptr<const WordDictionary> dictionary;  // null when none could be read
  std::filesystem::path path;                        // the file read
  std::string problem;                               // UTF-8, for the seller, when null
  double seconds = 0;                                // time spent reading
};

DictionaryLoad LoadDictionary(const std::vector<std::filesystem::path>& candidates);

// Loads on first Get() and hands the same result to every later caller; a program pays
// for reading ~350k lines only when an analysis first needs them.
class LazyDictionary {
 public:
  explicit LazyDictionary(std::vector<std::filesystem::path> candidates)
      : candidates_(std::move(candidates)) {}
  const DictionaryLoad& Get();

 private:
  std::vector<std::filesystem::path> candidates_;
  std::once_flag once_;
  DictionaryLoad load_;
};

}  // namespace kwq
