/*
 * Shared helpers for the readers and writers of saved lists: row reservation, failure results,
 * column snapshots and header matching. Each failure helper ends in ReadFailure, which turns the
 * UTF-8 reason into GBK and leaves the rows empty. Laying out columns takes two steps, and only
 * the first, TakeTableSnapshot, touches the live list. Header matching looks up each title's list
 * column, then either accepts the order strictly or maps columns wherever they stand.
 */
#include "fileformats/TableRows.h"

#include <algorithm>
#include <array>
#include <string>

#include "app/LargePages.h"
#include "text/Codepage.h"

namespace kwq {

// The cap keeps a huge count claimed by a file from reserving unbounded memory. The advice is
// given only while the vector is empty, before any row has been written into the block.
void ReserveTableRows(std::vector<KeywordRow>& rows, std::size_t count) {
  rows.reserve(std::min(count, kMaxTableRows));
  if (rows.empty()) AdviseLargePages(rows.data(), rows.capacity() * sizeof(KeywordRow));
}

TableRows ReadFailure(std::string_view utf8Reason) { return {{}, Utf8ToGbk(utf8Reason), {}}; }

TableRows LineFailure(std::size_t line, std::string_view utf8Reason) {
  return ReadFailure("第 " + std::to_string(line) + " 行：" + std::string(utf8Reason));
}

TableRows WrongColumnCount(std::size_t line, std::size_t columns, std::size_t expected) {
  return LineFailure(
      line, "应有 " + std::to_string(expected) + " 列，实有 " + std::to_string(columns) + " 列");
}

ListColumns ReadListColumns(KeywordTable& list) { return ReadListColumns(TakeTableSnapshot(list)); }

TableSnapshot TakeTableSnapshot(KeywordTable& list) {
  TableSnapshot snapshot;
  snapshot.rows = list.ReadCells();
  for (int column = 0; column < kColumnCount; ++column) {
    snapshot.titles.push_back(list.GetColumnTitle(column));
  }
  return snapshot;
}

ListColumns ReadListColumns(const TableSnapshot& snapshot) {
  ListColumns table;
  table.titles = snapshot.titles;
  table.cells = PackColumns(snapshot.rows);
  table.rowCount = snapshot.rows.size();
  return table;
}

namespace {

// The list column a title names, with or without the sort arrow, or -1.
int ListColumnOfTitle(std::string_view title) {
  static const Text up = Gbk("↑");
  static const Text down = Gbk("↓");
  static const std::array<Text, kColumnCount> titles = [] {
    std::array<Text, kColumnCount> gbk;
    for (int column = 0; column < kColumnCount; ++column)
      gbk[column] = Gbk(kColumnTitlesUtf8[column]);
    return gbk;
  }();
  // Both arrows take two bytes in GBK, so the size of one serves to strip either.
  if (title.ends_with(up) || title.ends_with(down)) title.remove_suffix(up.size());
  const auto found = std::find(titles.begin(), titles.end(), title);
  return found == titles.end() ? -1 : static_cast<int>(found - titles.begin());
}

// At most `bytes` bytes of a GBK text, ending on a whole character, "…" after a cut.
Text GbkPrefix(std::string_view gbk, std::size_t bytes) {
  if (gbk.size() <= bytes) return Text(gbk);
  // `end` trails `next` at the last character boundary within the limit. With a limit of 40 and a
  // two-byte character at offset 39, `next` jumps to 41, the loop stops and the cut falls at 39.
  // The "…" comes on top of the limit.
  std::size_t end = 0;
  for (std::size_t next = 0; next <= bytes;
       next += static_cast<unsigned char>(gbk[next]) >= 0x81 ? 2 : 1) {
    end = next;
    if (next >= gbk.size()) break;
  }
  return Text(gbk.substr(0, end)) + Gbk("…");
}

}  // namespace

bool IsListHeader(const std::vector<Text>& titles) {
  if (titles.size() != kColumnCount) return false;
  for (int column = 0; column < kColumnCount; ++column) {
    if (ListColumnOfTitle(titles[column]) != column) return false;
  }
  return true;
}

HeaderMatch FindListColumns(const std::vector<Text>& titles) {
  HeaderMatch match;
  HeaderColumns& header = match.columns;
  header.listColumnOf.assign(titles.size(), -1);
  std::array<bool, kColumnCount> found{};
  std::string twice;
  for (std::size_t column = 0; column < titles.size(); ++column) {
    const int listColumn = ListColumnOfTitle(titles[column]);
    if (listColumn < 0) {
      header.ignoredTitles.push_back(titles[column].empty()
                                         ? Utf8ToGbk("第 " + std::to_string(column + 1) + " 列")
                                         : GbkPrefix(titles[column], kNamedTitleBytes));
    } else if (found[listColumn]) {
      // The repeated column keeps -1 in listColumnOf, and a later repeat replaces this name, so
      // the error names the last one.
      twice = kColumnTitlesUtf8[listColumn];
    } else {
      found[listColumn] = true;
      header.listColumnOf[column] = listColumn;
    }
  }
  if (std::none_of(found.begin(), found.end(), [](bool seen) { return seen; })) {
    match.error = "第一行不是关键词列表的表头";
  } else if (!twice.empty()) {
    match.error = "列重复：" + twice;
  } else if (std::find(found.begin(), found.end(), false) != found.end()) {
    match.error = "缺少列：";
    for (int column = 0; column < kColumnCount; ++column) {
      if (found[column]) continue;
      // The message still ends with "：" only before the first missing title, so "、" goes between
      // titles: two missing ones read "缺少列：A、B".
      if (!match.error.ends_with("：")) match.error += "、";
      match.error += kColumnTitlesUtf8[column];
    }
  }
  // The size test comes first because the loop below indexes listColumnOf up to kColumnCount. A
  // repeated title fails there, through its -1.
  header.inListOrder = titles.size() == kColumnCount && header.ignoredTitles.empty();
  for (int column = 0; column < kColumnCount && header.inListOrder; ++column) {
    header.inListOrder = header.listColumnOf[column] == column;
  }
  return match;
}

}  // namespace kwq
