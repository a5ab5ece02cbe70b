/*
 * Reads, checks and writes the user's word list and works out where it is kept. Loading hands the
 * whole file to the parser, which returns the good words together with a message about the first
 * bad line, so one mistake does not lose the rest. Saving writes the line format the parser reads.
 */
#include "banned/CustomWords.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "banned/BannedWords.h"
#include "listtools/ReplaceFile.h"
#include "text/Codepage.h"

namespace kwq {
namespace {

// An unset, empty or relative variable gives an empty path, which CustomWordsPath takes as no
// folder.
std::filesystem::path FromEnvironment(const char* name) {
  const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe): read at start only
  if (value == nullptr || *value == '\0') return {};
  std::filesystem::path path(value);
  // The XDG rules ignore relative paths.
  return path.is_absolute() ? path : std::filesystem::path();
}

std::string LineProblem(int line, const std::string& what) {
  return "第 " + std::to_string(line) + " 行" + what;
}

}  // namespace

CustomWords ParseCustomWords(std::string_view utf8) {
  CustomWords result;
  std::unordered_map<std::string, int> seen;  // normalised word -> its line
  std::vector<std::string_view> lines;
  for (std::size_t pos = 0; pos <= utf8.size();) {
    std::size_t end = utf8.find('\n', pos);
    if (end == std::string_view::npos) end = utf8.size();
    lines.push_back(utf8.substr(pos, end - pos));
    pos = end + 1;
  }
  if (!lines.empty() && lines.back().empty()) lines.pop_back();  // the final line end
  // Keeps the first problem only; later bad lines are still left out of the words.
  const auto refuse = [&](int line, const std::string& what) {
    if (result.problemLine == 0) {
      result.problemLine = line;
      result.problem = LineProblem(line, what);
    }
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int line = static_cast<int>(i) + 1;
    std::string_view raw = lines[i];
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    const Text word = TrimSpaces(Utf8ToGbk(raw));
    const std::string shown = GbkToUtf8(word);
    if (word.empty()) {
      refuse(line, "是空行：每行写一个词");
      continue;
    }
    if (word.size() > kMaxCustomWordBytes) {
      refuse(line, "“" + shown + "”超过 60 字节");
      continue;
    }
    // A repeated word leaves the map unchanged, so the message names the line that first held it.
    const auto [it, added] = seen.try_emplace(NormaliseForMatching(word), line);
    if (!added) {
      refuse(line, "“" + shown + "”与第 " + std::to_string(it->second) + " 行重复");
      continue;
    }
    result.words.push_back(word);
  }
  return result;
}

std::filesystem::path CustomWordsPath() {
#ifdef _WIN32
  std::filesystem::path base = FromEnvironment("APPDATA");
#else
  std::filesystem::path base = FromEnvironment("XDG_CONFIG_HOME");
  if (base.empty()) {
    const std::filesystem::path home = FromEnvironment("HOME");
    if (!home.empty()) base = home / ".config";
  }
#endif
  // An empty base stays empty; appending to it would give a path relative to the working
  // directory.
  return base.empty() ? base : base / "kwquery" / "banned-words.txt";
}

CustomWords LoadCustomWords(const std::filesystem::path& path) {
  std::error_code error;
  if (path.empty() || !std::filesystem::exists(path, error)) return {};
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // An empty file sets the fail bit on `bytes`, not on `in`, so it still loads as an empty list.
  if (!in) {
    CustomWords unreadable;
    unreadable.problem = "无法读取自定义违禁词表 " + path.string();
    return unreadable;
  }
  return ParseCustomWords(bytes.str());
}

std::error_code SaveCustomWords(const std::filesystem::path& path, const std::vector<Text>& words) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) return error;
  std::string text;
  for (const Text& word : words) {
    text += GbkToUtf8(word);
    text += '\n';
  }
  return ReplaceFileContent(path, text);
}

}  // namespace kwq
