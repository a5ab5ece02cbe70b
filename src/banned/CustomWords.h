#pragma once
// The seller's own banned words (自定义违禁词): one word a line, UTF-8, in the user's config
// folder. Read at start; the dialog that edits them saves at once.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "text/Text.h"

namespace kwq {

inline constexpr std::size_t kMaxCustomWordBytes = 60;  // GBK bytes, as a title counts them

struct CustomWords {
  std::vector<Text> words;  // GBK, in file order
  // What is wrong with the text, naming its first bad line (UTF-8, shown as it is); empty
  // when every line is good. Bad lines are left out of `words`.
  std::string problem;
  int problemLine = 0;  // 1-based, 0 when none
};

// Checks and reads the list: each line one word (spaces around it trimmed); an empty line,
// a word listed twice (letters compared without case) and a word over 60 GBK bytes are
// refused. One empty last line (the file's final line end) is fine; so is an empty text.
CustomWords ParseCustomWords(std::string_view utf8);

// $XDG_CONFIG_HOME/kwquery/banned-words.txt when that is an absolute path, else
// ~/.config/kwquery/banned-words.txt (on Windows %APPDATA%\kwquery). Empty when no home
// folder is known.
std::filesystem::path CustomWordsPath();

// The list in `path`: no file is an empty list; an unreadable file says so in `problem`.
CustomWords LoadCustomWords(const std::filesystem::path& path);

// Writes the words (GBK) as UTF-8 lines, creating the folder when needed; replaces the file
// whole or leaves it as it was.
std::error_code SaveCustomWords(const std::filesystem::path& path, const std::vector<Text>& words);

}  // namespace kwq
