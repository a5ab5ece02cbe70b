/*
 * Finds a needle in GBK text with a Horspool byte search whose matches are checked against
 * character boundaries. The constructor prepares the needle and its shift table once; FindBytes
 * then proposes candidates and Find rejects those that begin on a second byte. Searching changes
 * no member, so one finder serves many searches.
 */
#include "text/TextFinder.h"

#include <limits>

namespace kwq {
namespace {

unsigned char FoldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

}  // namespace

TextFinder::TextFinder(std::string_view needle, bool ignoreCase)
    : needle_(needle), ignoreCase_(ignoreCase) {
  if (ignoreCase_) {
    for (char& c : needle_) c = static_cast<char>(FoldAscii(static_cast<unsigned char>(c)));
  }
  shift_.fill(needle_.size());
  // The last byte is left out, since its distance of 0 would keep the search from advancing.
  // "abcb" gives a 3, b 2, c 1 and every other byte 4.
  for (std::size_t i = 0; i + 1 < needle_.size(); ++i) {
    shift_[static_cast<unsigned char>(needle_[i])] = needle_.size() - 1 - i;
  }
  if (ignoreCase_) {
    // The table is looked up with the unfolded text byte, so capitals need the shifts of their
    // small letters.
    for (unsigned c = 'A'; c <= 'Z'; ++c) shift_[c] = shift_[c + ('a' - 'A')];
  }
}

std::size_t TextFinder::FindBytes(std::string_view text, std::size_t from) const {
  const std::size_t m = needle_.size();
  // Testing from first keeps the subtraction from wrapping.
  if (from > text.size() || text.size() - from < m) return kNotFound;
  if (m == 0) return from;
  if (!ignoreCase_ && m == 1) return text.find(needle_[0], from);
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  const auto* needle = reinterpret_cast<const unsigned char*>(needle_.data());
  const std::size_t last = text.size() - m;
  for (std::size_t pos = from; pos <= last;) {
    const unsigned char tail = data[pos + m - 1];
    std::size_t i = m;
    if (ignoreCase_) {
      while (i > 0 && FoldAscii(data[pos + i - 1]) == needle[i - 1]) --i;
    } else {
      while (i > 0 && data[pos + i - 1] == needle[i - 1]) --i;
    }
    if (i == 0) return pos;
    pos += shift_[tail];
  }
  return kNotFound;
}

std::size_t TextFinder::Find(std::string_view text, std::size_t from) const {
  // Candidates come from the byte search; `boundary` only ever walks forward, so a whole
  // text costs one pass however many candidates land on a second byte.
  std::size_t boundary = from;
  std::size_t pos = from;
  for (;;) {
    // For the needle A1 B0 in B0 A1 B0 A1 the candidate is 1, but boundary goes from 0 to 2, so
    // the search resumes at 2.
    const std::size_t candidate = FindBytes(text, pos);
    if (candidate == kNotFound) return kNotFound;
    while (boundary < candidate) boundary += IsLeadByteAt(text, boundary) ? 2 : 1;
    if (boundary == candidate) return candidate;
    pos = boundary;  // the candidate was the second byte of a character
  }
}

std::int32_t CountOccurrences(std::string_view text, std::string_view substring,
                              bool caseSensitive) {
  if (substring.empty()) return 0;
  const TextFinder finder(substring, !caseSensitive);
  std::int32_t count = 0;
  for (std::size_t pos = finder.Find(text, 0); pos != kNotFound;
       pos = finder.Find(text, pos + substring.size())) {
    // The count stays at the int32 maximum instead of overflowing.
    if (count == std::numeric_limits<std::int32_t>::max()) break;
    ++count;
  }
  return count;
}

}  // namespace kwq
