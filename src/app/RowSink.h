#pragma once
// Where a search run puts the rows it makes: the keyword table, for the program.

#include <vector>

#include "app/KeywordRow.h"
#include "app/PackedCells.h"

namespace kwq {

class RowSink {
 public:
  virtual ~RowSink() = default;
  // Appends a row with all its cells; returns its index.
  virtual int AppendFullRow(const KeywordRow& cells) = 0;
  // Appends each row whose keyword (column 1), trimmed of spaces, no row holds yet (those
  // appended before it in the same call included), numbered (column 0) firstNumber,
  // firstNumber + 1, ... in order. Returns each row's new index, or -1 for a duplicate.
  virtual std::vector<int> AppendPackedRowsIfNewKeyword(std::vector<PackedCells> rows,
                                                        int firstNumber) = 0;
};

}  // namespace kwq
