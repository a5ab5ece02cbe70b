/*
 * Finds banned words in GBK text with an Aho-Corasick automaton. List lines are parsed from UTF-8
 * into GBK entries, and the matcher's constructor builds a trie with fail and output links from
 * their normalised words. FindAll puts the searched text through the same normalisation, so ASCII
 * case and full-width forms make no difference, then maps matches back to byte offsets in the
 * original text. Entries of the allowed category are matched too, but only to suppress the hits
 * that lie inside them.
 */
#include "banned/BannedWords.h"

#include <algorithm>
#include <map>
#include <queue>
#include <unordered_set>

#include "text/Codepage.h"

namespace kwq {
namespace {

bool IsLead(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

// Calls emit(byte, originOffset, startsCharacter) for each normalised byte of `gbk`.
template <class Emit>
void Normalise(std::string_view gbk, Emit&& emit) {
  const std::size_t n = gbk.size();
  for (std::size_t i = 0; i < n;) {
    const auto b0 = static_cast<unsigned char>(gbk[i]);
    // A lead byte that ends the text has no partner and falls through to the single-byte branch.
    if (IsLead(b0) && i + 1 < n) {
      const auto b1 = static_cast<unsigned char>(gbk[i + 1]);
      // GBK row A3 holds the full-width ASCII forms: A3 B0..B9 digits, C1..DA and E1..FA
      // letters, A5 the per-cent sign.
      if (b0 == 0xA3 && b1 >= 0xB0 && b1 <= 0xB9) {
        // For example A3 B5 gives '0' + 5, the plain digit 5: two bytes shrink to one, both
        // covered by origin offset i.
        emit(static_cast<unsigned char>('0' + (b1 - 0xB0)), i, true);
      } else if (b0 == 0xA3 && b1 >= 0xC1 && b1 <= 0xDA) {
        emit(static_cast<unsigned char>('a' + (b1 - 0xC1)), i, true);
      } else if (b0 == 0xA3 && b1 >= 0xE1 && b1 <= 0xFA) {
        emit(static_cast<unsigned char>('a' + (b1 - 0xE1)), i, true);
      } else if (b0 == 0xA3 && b1 == 0xA5) {
        emit(static_cast<unsigned char>('%'), i, true);
      } else {
        // Both bytes pass unchanged. A trail byte can have the value of an ASCII capital, and
        // lowercasing it would turn the character into another one.
        emit(b0, i, true);
        emit(b1, i, false);
      }
      i += 2;
    } else {
      const unsigned char lower =
          (b0 >= 'A' && b0 <= 'Z') ? static_cast<unsigned char>(b0 + 32) : b0;
      emit(lower, i, true);
      i += 1;
    }
  }
}

}  // namespace

Text NormaliseForMatching(std::string_view gbk) {
  Text out;
  // Normalising never lengthens a text, so this reservation is enough.
  out.reserve(gbk.size());
  Normalise(gbk, [&](unsigned char byte, std::size_t, bool) { out += static_cast<char>(byte); });
  return out;
}

std::vector<BannedEntry> ParseBannedList(std::string_view utf8) {
  std::vector<BannedEntry> entries;
  const Text allowed = Utf8ToGbk(kAllowedCategoryUtf8);
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    std::size_t end = utf8.find('\n', pos);
    if (end == std::string_view::npos) end = utf8.size();
    std::string_view line = utf8.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::vector<Text> fields = SplitBytes(Text(line) + '\t', "\t");
    // A line needs a word and a category; the reason is optional.
    if (fields.size() < 2 || fields[0].empty() || fields[1].empty()) continue;
    BannedEntry entry;
    entry.word = Utf8ToGbk(fields[0]);
    entry.category = Utf8ToGbk(fields[1]);
    if (fields.size() > 2) entry.reason = Utf8ToGbk(fields[2]);
    entry.allowed = entry.category == allowed;
    entries.push_back(std::move(entry));
  }
  return entries;
}

BannedWordMatcher::BannedWordMatcher(std::vector<BannedEntry> entries)
    : entries_(std::move(entries)) {
  // The trie, built with ordered child maps, then flattened into sorted edge runs.
  std::vector<std::map<unsigned char, std::uint32_t>> children(1);
  // State 0 is the root. children and states grow together, so states.size() is the index of the
  // state about to be added.
  std::vector<State> states(1);
  for (std::size_t e = 0; e < entries_.size(); ++e) {
    const Text key = NormaliseForMatching(entries_[e].word);
    if (key.empty()) continue;
    std::uint32_t state = 0;
    for (char c : key) {
      const auto byte = static_cast<unsigned char>(c);
      const auto [it, added] =
          children[state].try_emplace(byte, static_cast<std::uint32_t>(states.size()));
      if (added) {
        children.emplace_back();
        states.emplace_back();
      }
      state = it->second;
    }
    // When two words normalise alike, the first entry keeps the state and the later one never
    // matches.
    if (states[state].entry < 0) {
      states[state].entry = static_cast<std::int32_t>(e);
      states[state].length = static_cast<std::uint32_t>(key.size());
    }
  }
  // Each state's edges become one contiguous run in edges_, given by firstEdge and edgeCount.
  for (std::size_t s = 0; s < states.size(); ++s) {
    states[s].firstEdge = static_cast<std::uint32_t>(edges_.size());
    states[s].edgeCount = static_cast<std::uint32_t>(children[s].size());
    for (const auto& [byte, next] : children[s]) edges_.push_back({byte, next});
  }
  states_ = std::move(states);
  for (const auto& [byte, next] : children[0]) rootNext_[byte] = next;

  // Fail and output links, breadth first.
  std::queue<std::uint32_t> queue;
  // First-level states keep the root as their fail state. Breadth-first order ensures that the
  // shallower states a fail link leads through are finished before they are needed.
  for (const auto& [byte, next] : children[0]) queue.push(next);
  while (!queue.empty()) {
    const std::uint32_t state = queue.front();
    queue.pop();
    for (const auto& [byte, next] : children[state]) {
      // Looks for the longest proper suffix that is also a path in the trie. With the words abc
      // and bcd, state ab fails to b, b has a child for c, so abc fails to bc.
      std::uint32_t fail = states_[state].fail;
      while (fail != 0 && Next(fail, byte) == 0) fail = states_[fail].fail;
      const std::uint32_t target = Next(fail, byte);
      states_[next].fail = target == next ? 0 : target;
      const State& f = states_[states_[next].fail];
      // Links to the nearest suffix state that ends a word, so FindAll can list shorter words
      // ending at the same byte without visiting every fail state.
      states_[next].outputLink = f.entry >= 0 ? states_[next].fail : f.outputLink;
      queue.push(next);
    }
  }
}

// The child of `state` for `byte`, 0 when there is none (the root is never a child).
std::uint32_t BannedWordMatcher::Next(std::uint32_t state, unsigned char byte) const {
  if (state == 0) return rootNext_[byte];
  const State& s = states_[state];
  const Edge* first = edges_.data() + s.firstEdge;
  for (const Edge* edge = first; edge != first + s.edgeCount; ++edge) {
    if (edge->byte == byte) return edge->next;
  }
  return 0;
}

std::vector<BannedHit> BannedWordMatcher::FindAll(std::string_view gbk) const {
  std::vector<BannedHit> found;
  std::vector<BannedHit> allowedSpans;
  // Per normalised byte: where its character starts in `gbk`, and whether it starts one.
  constexpr std::size_t kStackBytes = 256;
  std::uint32_t originStack[kStackBytes];
  std::vector<std::uint32_t> originHeap;
  std::uint32_t* origin = originStack;
  // One slot more than the bytes, for the end marker written after the scan. Texts of up to 255
  // bytes need no heap block.
  if (gbk.size() + 1 > kStackBytes) {
    originHeap.resize(gbk.size() + 1);
    origin = originHeap.data();
  }
  // The top bit flags a character start, leaving 31 bits for the offset.
  constexpr std::uint32_t kStartsCharacter = 0x80000000u;
  std::size_t pos = 0;
  std::uint32_t state = 0;
  Normalise(gbk, [&](unsigned char byte, std::size_t at, bool starts) {
    origin[pos] = static_cast<std::uint32_t>(at) | (starts ? kStartsCharacter : 0u);
    std::uint32_t next = Next(state, byte);
    // On a mismatch, falls back to ever shorter suffixes until one accepts the byte or the root is
    // reached.
    while (next == 0 && state != 0) {
      state = states_[state].fail;
      next = Next(state, byte);
    }
    state = next;
    for (std::uint32_t s = states_[state].entry >= 0 ? state : states_[state].outputLink; s != 0;
         s = states_[s].outputLink) {
      const State& hit = states_[s];
      const std::size_t start = pos + 1 - hit.length;
      // Drops a match that begins on the second byte of a two-byte character, where the bytes
      // agree only by chance.
      if ((origin[start] & kStartsCharacter) == 0) continue;
      BannedHit h{origin[start] & ~kStartsCharacter, 0, hit.entry};
      h.end = pos + 1;  // normalised for now
      (entries_[static_cast<std::size_t>(hit.entry)].allowed ? allowedSpans : found).push_back(h);
    }
    ++pos;
  });
  // Allowed spans only cancel hits, so with none found there is nothing left to do.
  if (found.empty()) return found;
  // Ends were kept as normalised positions: the original end is where the next normalised
  // byte's character starts.
  origin[pos] = static_cast<std::uint32_t>(gbk.size());
  // For A3 C1 62 the normalised text is ab with origins 0 and 2; a hit on a ends at normalised 1,
  // which maps to original offset 2.
  const auto originEnd = [&](std::size_t normEnd) {
    return static_cast<std::size_t>(origin[normEnd] & ~kStartsCharacter);
  };
  for (BannedHit& h : found) h.end = originEnd(h.end);
  for (BannedHit& h : allowedSpans) h.end = originEnd(h.end);

  const auto inside = [](const BannedHit& inner, const BannedHit& outer) {
    return outer.begin <= inner.begin && inner.end <= outer.end;
  };
  std::vector<BannedHit> reported;
  for (const BannedHit& h : found) {
    const bool allowed = std::any_of(allowedSpans.begin(), allowedSpans.end(),
                                     [&](const BannedHit& a) { return inside(h, a); });
    // Only a strictly longer hit swallows another. Partial overlaps such as 0 to 4 and 2 to 6 are
    // both reported.
    const bool inLonger = std::any_of(found.begin(), found.end(), [&](const BannedHit& o) {
      return &o != &h && inside(h, o) && (o.end - o.begin) > (h.end - h.begin);
    });
    if (!allowed && !inLonger) reported.push_back(h);
  }
  std::stable_sort(reported.begin(), reported.end(),
                   [](const BannedHit& a, const BannedHit& b) { return a.begin < b.begin; });
  return reported;
}

BannedWordMatcher MakeBannedWordMatcher(const std::vector<Text>& customWords) {
  std::vector<BannedEntry> entries = BuiltInBannedWords();
  const Text category = Utf8ToGbk(kCustomCategoryUtf8);
  const Text reason = Utf8ToGbk("自定义违禁词");
  // Custom words follow the built-in ones, so a custom word that normalises like a built-in one
  // leaves the built-in entry, with its category, in force.
  for (const Text& word : customWords) entries.push_back({word, category, reason, false});
  return BannedWordMatcher(std::move(entries));
}

std::size_t DistinctWords(const std::vector<BannedHit>& hits) {
  std::unordered_set<int> seen;
  for (const BannedHit& h : hits) seen.insert(h.entry);
  return seen.size();
}

Text DescribeHits(const BannedWordMatcher& matcher, const std::vector<BannedHit>& hits) {
  Text described;
  std::unordered_set<int> seen;
  for (const BannedHit& h : hits) {
    // A repeated entry is described once, at its first hit.
    if (!seen.insert(h.entry).second) continue;
    const BannedEntry& entry = matcher.Entry(h.entry);
    if (!described.empty()) described += Gbk("、");
    described += entry.word + Gbk("（") + entry.category + Gbk("）");
  }
  return described;
}

}  // namespace kwq
