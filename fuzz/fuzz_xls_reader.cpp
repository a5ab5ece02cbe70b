// The reader of Excel 97-2003 workbooks on any bytes. FreeXL reads only files, so each input
// is written to one temporary file first.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fileformats/XlsFile.h"

namespace {

const std::string& ScratchFile() {
  static const std::string path = [] {
    std::string pattern = "/tmp/kwq-fuzz-xls-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) std::abort();
    ::close(fd);
    return pattern;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = ScratchFile();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
  const kwq::TableRows read =
      kwq::ReadXlsFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
  if (!read.error.empty() && !read.rows.empty()) std::abort();
  return 0;
}
