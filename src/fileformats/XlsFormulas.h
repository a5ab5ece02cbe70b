#pragma once
// The values a binary workbook saved with the formula cells of its first worksheet, read
// from the BIFF records of its "Workbook" stream (FreeXL, which reads the other cells, gives
// formula cells as empty).

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace kwq {

struct FormulaValue {
  enum class Kind : std::uint8_t {
    kNumber,
    kText,        // also a truth value ("TRUE"/"FALSE") and an error ("#DIV/0!")
    kUnreadable,  // a text the record does not hold whole, or one in an older BIFF
  };
  Kind kind = Kind::kNumber;
  double number = 0;
  std::string utf8;
};

// Keyed by (row, column), both 0-based.
using FormulaValues = std::map<std::pair<unsigned, unsigned>, FormulaValue>;

// The formula values of the first worksheet of the compound file `file`; empty when it
// holds none or cannot be read (the cells then stay as FreeXL gives them).
FormulaValues ReadFormulaValues(std::string_view file);

}  // namespace kwq
