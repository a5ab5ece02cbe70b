#pragma once
// What changed in a result list since the last look: enough to bring a copy of it (the
// crash-safe store) up to date without reading the whole table each time.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/ListRows.h"

namespace kwq {

struct ListChanges {
  std::uint64_t revision = 0;  // the list's change count when taken
  int rowCount = 0;
  int firstChangedRow = 0;  // rows from here to the end are in `rows`
  std::vector<ListRow> rows;
  std::optional<std::array<Text, kColumnCount>> titles;  // when any title changed
};

class ListChangeSource {
 public:
  virtual ~ListChangeSource() = default;
  // The changes since the previous call (the first call: everything), and forgets them.
  virtual ListChanges TakeChanges() = 0;
  virtual std::uint64_t Revision() = 0;
  // The next TakeChanges returns the whole list (after a copy of it was lost).
  virtual void MarkAllChanged() = 0;
};

}  // namespace kwq
