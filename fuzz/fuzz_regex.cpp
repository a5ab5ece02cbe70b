// The program's own patterns over arbitrary subjects (GBK bytes, valid or not).
#include <cstdint>
#include <cstdlib>

#include "query/ResponseParser.h"
#include "regex/RegexObject.h"
#include "text/Codepage.h"

using namespace kwq;

namespace {

// The answer fields' patterns, and the page charset declaration that fetched pages are
// decoded by.
std::vector<std::string_view> Patterns() {
  std::vector<std::string_view> patterns;
  for (const FieldRule& rule : kFieldRules) patterns.push_back(rule.pattern);
  patterns.push_back(R"(<meta.+?charset=[^\w]?([-\w]+))");
  return patterns;
}

// A match read back from the subject at its position.
void CheckAt(std::string_view subject, const Text& text, int position) {
  if (position < 0 || static_cast<std::size_t>(position) > subject.size()) std::abort();
  if (subject.substr(static_cast<std::size_t>(position), text.size()) != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // Byte 0 picks the options; the rest is the subject.
  const bool caseSensitive = data[0] & 1;
  const bool multiLine = data[0] & 2;
  const bool globalMatch = !(data[0] & 4);
  const std::string_view subject(reinterpret_cast<const char*>(data) + 1, size - 1);
  // Positions are checked against the subject's bytes only where the subject is valid GBK
  // without zero bytes: other bytes reach the matches as substitutes.
  const bool exact =
      subject.find('\0') == std::string_view::npos && Utf8ToGbk(GbkToUtf8(subject)) == subject;

  static const std::vector<std::string_view> patterns = Patterns();
  RegexObject regex;
  for (std::string_view pattern : patterns) {
    // Valid patterns always run.
    if (!regex.SearchText(pattern, subject, caseSensitive, multiLine, globalMatch)) std::abort();
    const int count = regex.MatchCount();
    if (!globalMatch && count > 1) std::abort();
    const std::vector<Text> all = regex.AllMatchTexts();
    if (static_cast<int>(all.size()) != count) std::abort();
    for (int n = 1; n <= count; ++n) {
      int position = -1;
      const Text text = regex.MatchText(n, &position);
      if (text != all[n - 1]) std::abort();
      if (exact) CheckAt(subject, text, position);
      const Text group = regex.SubMatchText(n, 1, &position);
      if (exact && position >= 0) CheckAt(subject, group, position);
    }
    int position = 0;
    if (!regex.MatchText(count + 1, &position).empty() || position != -1) std::abort();
  }
  return 0;
}
