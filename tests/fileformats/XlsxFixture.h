#pragma once
// Workbooks made part by part, for the reader's cases that no spreadsheet program writes.

#include <zip.h>

#include <map>
#include <stdexcept>
#include <string>

namespace kwq::test {

inline const std::string kWorkbookXml =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="s" sheetId="1" r:id="rId1"/></sheets></workbook>)";

inline const std::string kWorkbookRelsXml =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(</Relationships>)";

// `<sheetData>` content in a worksheet part.
inline std::string SheetXml(const std::string& sheetData) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>)"
         R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
         "<sheetData>" +
         sheetData + "</sheetData></worksheet>";
}

// An inline-string cell, and a row of them from column A on.
inline std::string InlineCell(const std::string& utf8) {
  return "<c t=\"inlineStr\"><is><t>" + utf8 + "</t></is></c>";
}

// The bytes of a zip archive holding the named parts (stored uncompressed).
inline std::string ZipBytes(const std::map<std::string, std::string>& parts) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error("zip_open_from_source");
  zip_source_keep(buffer);
  for (const auto& [name, bytes] : parts) {
    zip_source_t* part = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    if (zip_file_add(archive, name.c_str(), part, ZIP_FL_ENC_UTF_8) < 0) {
      throw std::runtime_error("zip_file_add");
    }
  }
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close");
  std::string out;
  zip_stat_t stat;
  if (zip_source_stat(buffer, &stat) != 0 || zip_source_open(buffer) != 0) {
    throw std::runtime_error("zip_source_open");
  }
  out.resize(stat.size);
  const zip_int64_t read = zip_source_read(buffer, out.data(), out.size());
  zip_source_close(buffer);
  zip_source_free(buffer);
  if (read != static_cast<zip_int64_t>(out.size())) throw std::runtime_error("zip_source_read");
  return out;
}

// A workbook whose first sheet is `sheet` (a whole worksheet part), with optional shared
// strings.
inline std::string WorkbookBytes(const std::string& sheet, const std::string& sharedStrings = "") {
  std::map<std::string, std::string> parts = {{"xl/workbook.xml", kWorkbookXml},
                                              {"xl/_rels/workbook.xml.rels", kWorkbookRelsXml},
                                              {"xl/worksheets/sheet1.xml", sheet}};
  if (!sharedStrings.empty()) parts["xl/sharedStrings.xml"] = sharedStrings;
  return ZipBytes(parts);
}

}  // namespace kwq::test
