// The CSV reader of 打开表格 on any bytes: it reads the list or says why not, never both.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fileformats/CsvText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const kwq::TableRows read =
      kwq::ReadCsvText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!read.error.empty() && !read.rows.empty()) std::abort();
  return 0;
}
