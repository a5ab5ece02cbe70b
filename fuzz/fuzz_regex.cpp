// The program's own patterns over arbitrary subjects (GBK bytes, valid or not).
#include <cstdint>
#include <cstdlib>

#include "regex/RegexObject.h"

using namespace kwq;

namespace {
const char* const kPatterns[] = {
    "keyword\":\".*?\"",  "suv\":.*?,",          "shv\":.*?,",
    "\"clickRate\":.*?,", "tmClickRatio\":.*?,", "onlineGoodsCnt\":.*?,",
    "\"p4pAmt\":.*?,",    "payConvRate\":.*?,",  "<meta.+?charset=[^\\w]?([-\\w]+)",
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view subject(reinterpret_cast<const char*>(data), size);
  RegexObject regex;
  for (const char* pattern : kPatterns) {
    if (!regex.SearchText(pattern, subject)) std::abort();  // valid patterns always run
    const int count = regex.MatchCount();
    if (static_cast<int>(regex.AllMatchTexts().size()) != count) std::abort();
    int position = -1;
    if (count > 0) {
      regex.MatchText(count, &position);
      if (position < 0 || static_cast<std::size_t>(position) > size) std::abort();
    }
    regex.SubMatchText(1, 1);
    regex.ReplaceMatches("$1");
  }
  return 0;
}
