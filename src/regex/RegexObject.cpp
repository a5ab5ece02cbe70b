#include "regex/RegexObject.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <string>
#include <unordered_map>

#include "text/Codepage.h"

namespace kwq {
namespace {

struct CodeFree {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct CompileContextFree {
  void operator()(pcre2_compile_context* context) const { pcre2_compile_context_free(context); }
};
struct MatchContextFree {
  void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};
struct JitStackFree {
  void operator()(pcre2_jit_stack* stack) const { pcre2_jit_stack_free(stack); }
};
struct MatchDataFree {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
using CodePtr = std::unique_ptr<pcre2_code, CodeFree>;
using MatchDataPtr = std::unique_ptr<pcre2_match_data, MatchDataFree>;

struct CompiledPattern {
  CodePtr code;
  std::uint32_t groups = 0;
};

// The pattern language is the ECMAScript flavour: \uhhhh escapes, a back reference to
// a group that did not take part matches empty, "[]" and "[^]" are classes. The newline is
// LF alone, so "." takes a carriage return; \w stays ASCII (no PCRE2_UCP).
constexpr std::uint32_t kBaseOptions =
    PCRE2_UTF | PCRE2_ALT_BSUX | PCRE2_MATCH_UNSET_BACKREF | PCRE2_ALLOW_EMPTY_CLASS;

std::shared_ptr<const CompiledPattern> Compile(const std::string& utf8Pattern,
                                               std::uint32_t options) {
  std::unique_ptr<pcre2_compile_context, CompileContextFree> context(
      pcre2_compile_context_create(nullptr));
  if (context == nullptr) return nullptr;
  pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  CodePtr code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(utf8Pattern.data()), utf8Pattern.size(),
                             options, &error, &errorOffset, context.get()));
  if (code == nullptr) return nullptr;
  pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE);  // the interpreter serves when JIT is absent
  auto compiled = std::make_shared<CompiledPattern>();
  pcre2_pattern_info(code.get(), PCRE2_INFO_CAPTURECOUNT, &compiled->groups);
  compiled->code = std::move(code);
  return compiled;
}

// Compiled patterns of this thread, invalid ones included (as null), keyed by options and
// pattern: the query worker runs the same eight patterns over every answer.
std::shared_ptr<const CompiledPattern> CompiledFor(const std::string& utf8Pattern,
                                                   std::uint32_t options) {
  thread_local std::unordered_map<std::string, std::shared_ptr<const CompiledPattern>> cache;
  std::string key = std::to_string(options) + ':' + utf8Pattern;
  if (auto found = cache.find(key); found != cache.end()) return found->second;
  if (cache.size() >= 256) cache.clear();  // a bound for programs that build patterns freely
  auto compiled = Compile(utf8Pattern, options);
  cache.emplace(std::move(key), compiled);
  return compiled;
}

// A match context with a JIT stack larger than the default 32 KB, for lazy quantifiers over
// long answers. One per thread: a JIT stack serves one match at a time.
pcre2_match_context* MatchContext() {
  struct Owner {
    std::unique_ptr<pcre2_match_context, MatchContextFree> context{
        pcre2_match_context_create(nullptr)};
    std::unique_ptr<pcre2_jit_stack, JitStackFree> stack{
        pcre2_jit_stack_create(std::size_t{32} * 1024, std::size_t{4} * 1024 * 1024, nullptr)};
    Owner() {
      if (context != nullptr && stack != nullptr) {
        pcre2_jit_stack_assign(context.get(), nullptr, stack.get());
      }
    }
  };
  thread_local Owner owner;
  return owner.context.get();
}

// A subject in both forms. Several objects searching the same answer share one conversion,
// and its UTF-8 is validated by the first match only.
struct Subject {
  Text gbk;
  std::string utf8;
  mutable std::atomic<bool> utfChecked{false};
};

std::shared_ptr<const Subject> SubjectFor(std::string_view gbk) {
  gbk = gbk.substr(0, gbk.find('\0'));
  thread_local std::weak_ptr<const Subject> last;
  if (auto subject = last.lock(); subject != nullptr && subject->gbk == gbk) return subject;
  auto subject = std::make_shared<Subject>();
  subject->gbk = Text(gbk);
  subject->utf8 = GbkToUtf8(gbk);
  last = subject;
  return subject;
}

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Bytes of the GBK character at `pos`, as the converter reads it: a lead byte takes the next
// byte only when that can be a second byte (40..7E, 80..FE).
std::size_t GbkCharLength(std::string_view gbk, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(gbk[pos]);
  if (lead < 0x81 || lead > 0xFE || pos + 1 >= gbk.size()) return 1;
  const auto trail = static_cast<unsigned char>(gbk[pos + 1]);
  return (trail >= 0x40 && trail <= 0xFE && trail != 0x7F) ? 2 : 1;
}

Text QuoteMarkerReplaced(std::string_view pattern) {
  static const Text marker = Gbk("#引号");
  return ReplaceAll(pattern, marker, "\"");
}

}  // namespace

struct RegexObject::State {
  bool ran = false;  // the search ran (valid pattern, no match failure)
  std::shared_ptr<const CompiledPattern> compiled;
  std::shared_ptr<const Subject> subject;
  std::uint32_t groups = 0;
  std::vector<PCRE2_SIZE> offsets;  // (groups + 1) start/end pairs per match, UTF-8 offsets
  std::size_t matchCount = 0;
  // The last offset pair mapped from UTF-8 to GBK: positions are mostly asked in order.
  std::size_t mappedUtf8 = 0;
  std::size_t mappedGbk = 0;

  const PCRE2_SIZE* Match(int n) const {
    if (!ran || n < 1 || static_cast<std::size_t>(n) > matchCount) return nullptr;
    return offsets.data() + static_cast<std::size_t>(n - 1) * (groups + 1) * 2;
  }

  Text Piece(PCRE2_SIZE start, PCRE2_SIZE end, int* position) {
    if (start == PCRE2_UNSET || end == PCRE2_UNSET || end < start) {
      if (position != nullptr) *position = -1;
      return {};
    }
    if (position != nullptr) *position = GbkOffset(start);
    return Utf8ToGbk(std::string_view(subject->utf8).substr(start, end - start));
  }

  // Same number of characters in both forms: count UTF-8 characters, step GBK characters.
  int GbkOffset(std::size_t utf8Offset) {
    if (utf8Offset < mappedUtf8) mappedUtf8 = mappedGbk = 0;
    const std::string_view utf8 = subject->utf8;
    const std::string_view gbk = subject->gbk;
    for (; mappedUtf8 < utf8Offset; ++mappedUtf8) {
      if (IsContinuationByte(utf8[mappedUtf8])) continue;
      if (mappedGbk < gbk.size()) mappedGbk += GbkCharLength(gbk, mappedGbk);
    }
    return static_cast<int>(std::min<std::size_t>(mappedGbk, INT_MAX));
  }
};

RegexObject::RegexObject() : state_(std::make_unique<State>()) {}
RegexObject::~RegexObject() = default;
RegexObject::RegexObject(RegexObject&&) noexcept = default;
RegexObject& RegexObject::operator=(RegexObject&&) noexcept = default;

bool RegexObject::SearchText(std::string_view pattern, std::string_view subject, bool caseSensitive,
                             bool multiLine, bool globalMatch, bool quoteMarker) {
  state_ = std::make_unique<State>();
  State& state = *state_;

  const std::uint32_t options =
      kBaseOptions | (caseSensitive ? 0 : PCRE2_CASELESS) | (multiLine ? PCRE2_MULTILINE : 0);
  state.compiled =
      CompiledFor(GbkToUtf8(quoteMarker ? QuoteMarkerReplaced(pattern) : Text(pattern)), options);
  if (state.compiled == nullptr) return false;
  state.groups = state.compiled->groups;
  state.subject = SubjectFor(subject);

  pcre2_code* code = state.compiled->code.get();
  MatchDataPtr matchData(pcre2_match_data_create_from_pattern(code, nullptr));
  if (matchData == nullptr) return false;
  const auto* utf8 = reinterpret_cast<PCRE2_SPTR>(state.subject->utf8.data());
  const PCRE2_SIZE length = state.subject->utf8.size();
  const std::size_t pairs = state.groups + 1;
  PCRE2_SIZE start = 0;
  while (start <= length) {
    const std::uint32_t matchOptions = state.subject->utfChecked ? PCRE2_NO_UTF_CHECK : 0;
    const int rc =
        pcre2_match(code, utf8, length, start, matchOptions, matchData.get(), MatchContext());
    if (rc == PCRE2_ERROR_NOMATCH) break;
    if (rc < 0) {  // a limit was hit (or the subject was not UTF-8): the search did not run
      state.offsets.clear();
      state.matchCount = 0;
      return false;
    }
    state.subject->utfChecked = true;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(matchData.get());
    state.offsets.insert(state.offsets.end(), ovector, ovector + pairs * 2);
    ++state.matchCount;
    if (!globalMatch) break;
    // Go on after the match; after an empty one, one character further, so that every
    // search ends and matches never overlap.
    PCRE2_SIZE next = std::max(ovector[1], start);
    if (next == start || ovector[1] == ovector[0]) {
      if (next >= length) break;
      ++next;
      while (next < length && IsContinuationByte(state.subject->utf8[next])) ++next;
    }
    start = next;
  }
  state.ran = true;
  return true;
}

int RegexObject::MatchCount() const {
  return state_ != nullptr && state_->ran ? static_cast<int>(state_->matchCount) : 0;
}

Text RegexObject::MatchText(int n, int* position) const {
  const PCRE2_SIZE* match = state_ != nullptr ? state_->Match(n) : nullptr;
  if (match == nullptr) {
    if (position != nullptr) *position = -1;
    return {};
  }
  return state_->Piece(match[0], match[1], position);
}

Text RegexObject::SubMatchText(int n, int g, int* position) const {
  const PCRE2_SIZE* match = state_ != nullptr ? state_->Match(n) : nullptr;
  if (match == nullptr || g < 1 || static_cast<std::uint32_t>(g) > state_->groups) {
    if (position != nullptr) *position = -1;
    return {};
  }
  const auto at = static_cast<std::size_t>(2) * static_cast<std::size_t>(g);
  return state_->Piece(match[at], match[at + 1], position);
}

std::vector<Text> RegexObject::AllMatchTexts() const {
  std::vector<Text> texts;
  const int count = MatchCount();
  texts.reserve(count);
  for (int n = 1; n <= count; ++n) texts.push_back(MatchText(n));
  return texts;
}

}  // namespace kwq
