/*
 * Walks GBK text by whole characters, so that no space or separator is taken from the second byte
 * of a two-byte character. Trimming and removing spaces step by the lengths of SpaceLengthAt and
 * CharLengthAt; searching, replacing and splitting go through TextFinder. SplitBytes is the
 * exception and searches raw bytes.
 */
#include "text/Text.h"

#include "text/Codepage.h"
#include "text/TextFinder.h"

namespace kwq {
namespace {

// Both bytes are the same, so TrimSpacesView can test either end of a text against the first one.
constexpr std::string_view kFullWidthSpace = "\xA1\xA1";

// Length of the space character at `pos` (ASCII or full-width), 0 when there is none.
std::size_t SpaceLengthAt(std::string_view text, std::size_t pos) {
  if (text[pos] == ' ') return 1;
  if (text.substr(pos, 2) == kFullWidthSpace) return 2;
  return 0;
}

std::size_t CharLengthAt(std::string_view text, std::size_t pos) {
  return IsLeadByteAt(text, pos) ? 2 : 1;
}

}  // namespace

bool IsLeadByteAt(std::string_view text, std::size_t pos) {
  // A lead byte cut off at the end of the text counts as a single byte, so a walk never steps past
  // the end.
  if (pos + 1 >= text.size()) return false;
  const auto byte = static_cast<unsigned char>(text[pos]);
  return byte >= 0x81 && byte <= 0xFE;
}

std::size_t FindText(std::string_view text, std::string_view needle, std::size_t from,
                     bool ignoreCase) {
  return TextFinder(needle, ignoreCase).Find(text, from);
}

bool ContainsText(std::string_view text, std::string_view needle, bool ignoreCase) {
  return FindText(text, needle, 0, ignoreCase) != kNotFound;
}

Text ReplaceAll(std::string_view text, std::string_view from, std::string_view to,
                bool ignoreCase) {
  // An empty needle is found at the search start itself, so done would never advance and the loop
  // would not end.
  if (from.empty()) return Text(text);
  const TextFinder finder(from, ignoreCase);
  Text result;
  std::size_t done = 0;
  for (std::size_t pos = finder.Find(text, 0); pos != kNotFound; pos = finder.Find(text, done)) {
    result.append(text.substr(done, pos - done));
    result.append(to);
    // Resuming after the match keeps the inserted text out of the search: "aaa" with "aa" -> "b"
    // gives "ba".
    done = pos + from.size();
  }
  result.append(text.substr(done));
  return result;
}

Text TrimSpaces(std::string_view text) { return Text(TrimSpacesView(text)); }

std::string_view TrimSpacesView(std::string_view text) {
  // Most texts neither start nor end with a space. A space character ends in ' ' or A1 (the
  // full-width one), so when neither end byte is one of those, neither end is a space.
  const auto isSpaceByte = [](char c) { return c == ' ' || c == kFullWidthSpace[0]; };
  if (!text.empty() && !isSpaceByte(text.front()) && !isSpaceByte(text.back())) return text;
  // Walk characters forward so that a full-width space is never taken from the second byte
  // of another character.
  std::size_t begin = text.size();
  // While begin is size(), only spaces have been seen; a text of nothing else ends with begin >=
  // end and gives an empty view. B0 A1 A1 A1 keeps B0 A1: the walk takes those two as one
  // character and the next A1 A1 as a space.
  std::size_t end = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t space = SpaceLengthAt(text, pos);
    const std::size_t length = space != 0 ? space : CharLengthAt(text, pos);
    if (space == 0) {
      if (begin == text.size()) begin = pos;
      end = pos + length;
    }
    pos += length;
  }
  if (begin >= end) return {};
  return text.substr(begin, end - begin);
}

Text RemoveSpaces(std::string_view text) {
  Text result;
  result.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t space = SpaceLengthAt(text, pos);
    if (space != 0) {
      pos += space;
      continue;
    }
    const std::size_t length = CharLengthAt(text, pos);
    result.append(text.substr(pos, length));
    pos += length;
  }
  return result;
}

std::vector<Text> SplitText(std::string_view text, std::string_view separator) {
  std::vector<Text> pieces;
  if (text.empty()) return pieces;
  if (separator.empty()) {
    pieces.emplace_back(text);
    return pieces;
  }
  const TextFinder finder(separator, false);
  std::size_t begin = 0;
  for (std::size_t pos = finder.Find(text, 0); pos != kNotFound; pos = finder.Find(text, begin)) {
    pieces.emplace_back(text.substr(begin, pos - begin));
    begin = pos + separator.size();
  }
  // For "a;" begin is 2 after the match, equal to the size, so no empty last piece is added.
  if (begin < text.size()) pieces.emplace_back(text.substr(begin));
  return pieces;
}

std::vector<Text> SplitBytes(std::string_view bytes, std::string_view separator) {
  std::vector<Text> pieces;
  if (bytes.empty()) return pieces;
  if (separator.empty()) {
    pieces.emplace_back(bytes);
    return pieces;
  }
  std::size_t begin = 0;
  // In the bytes E9 3B the ";" (3B) is found here, whereas SplitText would step over both as one
  // character.
  for (std::size_t pos = bytes.find(separator); pos != kNotFound;
       pos = bytes.find(separator, begin)) {
    pieces.emplace_back(bytes.substr(begin, pos - begin));
    begin = pos + separator.size();
  }
  if (begin < bytes.size()) pieces.emplace_back(bytes.substr(begin));
  return pieces;
}

Text Gbk(std::string_view utf8) { return Utf8ToGbk(utf8); }

}  // namespace kwq
