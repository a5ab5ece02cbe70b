#pragma once
// A needle prepared once for many GBK-aware searches (counting, replacing, splitting).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/Text.h"

namespace kwq {

class TextFinder {
 public:
  // `ignoreCase` folds ASCII letters only.
  TextFinder(std::string_view needle, bool ignoreCase);

  // Same contract as FindText: the first occurrence at or after `from` that starts on a
  // character boundary, `from` itself counting as one.
  std::size_t Find(std::string_view text, std::size_t from) const;

  std::size_t size() const { return needle_.size(); }

 private:
  // Raw byte search (Horspool), boundaries not considered.
  std::size_t FindBytes(std::string_view text, std::size_t from) const;

  std::string needle_;  // folded to lower case when ignoring case
  bool ignoreCase_;
  std::array<std::size_t, 256> shift_{};
};

// Non-overlapping occurrences, starting only on character boundaries; without
// caseSensitive ASCII letters fold. An empty substring counts 0.
std::int32_t CountOccurrences(std::string_view text, std::string_view substring,
                              bool caseSensitive = false);

}  // namespace kwq
