// The tab-separated reader of 打开表格 on any bytes: it reads the list or says why not, and a
// cell it reads never holds a TAB or a line feed (they end cells and rows).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fileformats/TabText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const kwq::TableRows read =
      kwq::ReadTabText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!read.error.empty() && !read.rows.empty()) std::abort();
  for (const kwq::KeywordRow& row : read.rows) {
    for (const kwq::Text& cell : row) {
      if (cell.find_first_of("\t\n") != kwq::Text::npos) std::abort();
    }
  }
  return 0;
}
