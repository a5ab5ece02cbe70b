// The .xlsx reader of 打开表格 on any bytes. Input that starts as a zip archive is read as a
// workbook whole; any other is the first sheet's XML and, after a zero byte, the shared
// strings, packed into a workbook here, so that the fuzzer works on the XML the reader parses
// rather than on compressed bytes.
#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fileformats/XlsxFile.h"

namespace {

const std::string_view kWorkbook =
    R"(<workbook xmlns:r="r"><sheets><sheet name="s" sheetId="1" r:id="rId1"/></sheets>)"
    R"(</workbook>)";
const std::string_view kRelations =
    R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>)";

bool AddPart(zip_t* archive, const char* name, std::string_view bytes) {
  zip_source_t* part = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
  if (part == nullptr) return false;
  if (zip_file_add(archive, name, part, 0) < 0) {
    zip_source_free(part);
    return false;
  }
  return zip_set_file_compression(archive, zip_get_num_entries(archive, 0) - 1, ZIP_CM_STORE, 0) ==
         0;
}

// The parts stored in a zip archive in memory.
std::string Workbook(std::string_view sheet, std::string_view shared) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* archive = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
  zip_error_fini(&error);
  if (archive == nullptr) std::abort();
  zip_source_keep(buffer);
  bool ok = AddPart(archive, "xl/workbook.xml", kWorkbook) &&
            AddPart(archive, "xl/_rels/workbook.xml.rels", kRelations) &&
            AddPart(archive, "xl/worksheets/sheet1.xml", sheet);
  if (ok && !shared.empty()) ok = AddPart(archive, "xl/sharedStrings.xml", shared);
  if (!ok || zip_close(archive) != 0) std::abort();
  std::string bytes;
  zip_stat_t stat;
  if (zip_source_stat(buffer, &stat) == 0 && zip_source_open(buffer) == 0) {
    bytes.resize(stat.size);
    if (zip_source_read(buffer, bytes.data(), bytes.size()) !=
        static_cast<zip_int64_t>(bytes.size())) {
      std::abort();
    }
    zip_source_close(buffer);
  }
  zip_source_free(buffer);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  kwq::TableRows read;
  if (input.starts_with("PK")) {
    read = kwq::ReadXlsxBytes(input);
  } else {
    const std::size_t zero = std::min(input.find('\0'), input.size());
    const std::string_view shared = zero < input.size() ? input.substr(zero + 1) : "";
    read = kwq::ReadXlsxBytes(Workbook(input.substr(0, zero), shared));
  }
  if (!read.error.empty() && !read.rows.empty()) std::abort();
  return 0;
}
