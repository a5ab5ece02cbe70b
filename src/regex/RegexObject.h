#pragma once
// Pattern search over GBK texts, backed by PCRE2 in UTF mode.
//
// Subjects and patterns are converted to UTF-8, so matching works on characters: "."
// takes one Chinese character. Defaults: letter case ignored, multi-line, all matches;
// "." never matches a line feed (newline convention LF), and \w stays ASCII. Ignoring case
// folds every letter GBK holds (Σ/σ, Ａ/ａ), not only ASCII ones.
// No operation reports an error: an invalid pattern makes SearchText return false and
// leaves every read empty.

#include <memory>
#include <vector>

#include "text/Text.h"

namespace kwq {

class RegexObject {
 public:
  RegexObject();
  ~RegexObject();
  RegexObject(RegexObject&&) noexcept;
  RegexObject& operator=(RegexObject&&) noexcept;
  RegexObject(const RegexObject&) = delete;
  RegexObject& operator=(const RegexObject&) = delete;

  // Runs the pattern over the subject; true when the search ran (matched or not).
  // quoteMarker: every "#引号" in the pattern stands for a double quote.
  bool SearchText(std::string_view pattern, std::string_view subject, bool caseSensitive = false,
                  bool multiLine = true, bool globalMatch = true, bool quoteMarker = false);

  int MatchCount() const;
  // Match n (1-based); empty when out of range. position: 0-based byte offset in the subject,
  // -1 when there is no such match or group.
  Text MatchText(int n, int* position = nullptr) const;
  Text SubMatchText(int n, int g, int* position = nullptr) const;

  // All match texts of the last search, in order (the bulk form of MatchText 1..n).
  std::vector<Text> AllMatchTexts() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace kwq
