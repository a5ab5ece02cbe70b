// The compound file and BIFF reading behind the saved values of a binary workbook's formula
// cells, in this process (the FreeXL target runs its reading in a child, where a fault of
// ours would go unseen): the sanitizers catch any read outside the bytes, and any bytes give
// a set of values or none.
#include <cstdint>
#include <string_view>

#include "fileformats/XlsFormulas.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kwq::ReadFormulaValues(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
