#include "gui/ResultListModel.h"

#include <QScopedValueRollback>
#include <algorithm>

#include "gui/GuiText.h"

namespace kwq::gui {

ResultListModel::ResultListModel(UiThread& ui, QObject* parent)
    : QAbstractTableModel(parent), ui_(ui) {
  batchTimer_.setSingleShot(true);
  batchTimer_.setInterval(kAppendBatchMs);
  connect(&batchTimer_, &QTimer::timeout, this, &ResultListModel::FlushAppends);
}

int ResultListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : announced_;
}

int ResultListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
    return {};
  }
  auto& rows = rows_;
  switch (role) {
    case Qt::DisplayRole:
      return ToQString(rows.GetCellText(index.row(), index.column()));
    case Qt::CheckStateRole:
      if (index.column() != kColNumber) return {};
      return rows.GetCheckState(index.row()) == 1 ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
      return {};
  }
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) return {};
  if (role == Qt::DisplayRole) {
    return ToQString(rows_.GetColumnTitle(section));
  }
  if (role == Qt::TextAlignmentRole) {
    return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
  }
  return {};
}

Qt::ItemFlags ResultListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  if (index.column() == kColNumber) result |= Qt::ItemIsUserCheckable;
  return result;
}

bool ResultListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || index.column() != kColNumber ||
      !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
    return false;
  }
  SetCheckStateByUser(index.row(), value.value<Qt::CheckState>() == Qt::Checked ? 1 : 0);
  return true;
}

void ResultListModel::ToggleCheckByUser(int row) {
  if (row < 0 || row >= announced_) return;
  SetCheckStateByUser(row, rows_.GetCheckState(row) == 1 ? 0 : 1);
}

void ResultListModel::ReportCheckClicked(int row) {
  if (row < 0 || row >= announced_) return;
  emit checkToggled(row, rows_.GetCheckState(row));
}

void ResultListModel::NoteSelectionByUser(int row) {
  if (!removingRows_) rows_.SetCurrentSelection(row);
}

void ResultListModel::SetCheckStateByUser(int row, int state) {
  rows_.SetCheckState(row, state);
  NotifyRowsChanged(row, row, kColNumber, kColNumber, {Qt::CheckStateRole});
  emit checkToggled(row, rows_.GetCheckState(row));
}

void ResultListModel::FlushAppends() {
  const int total = rows_.RowCount();
  if (total <= announced_) return;
  beginInsertRows({}, announced_, total - 1);
  announced_ = total;
  endInsertRows();
}

void ResultListModel::NoteAppended(int row) {
  if (row >= 0 && !batchTimer_.isActive()) batchTimer_.start();
}

void ResultListModel::NotifyRowsChanged(int first, int last, int firstColumn, int lastColumn,
                                        const QList<int>& roles) {
  last = std::min(last, announced_ - 1);
  if (first < 0 || first > last) return;
  emit dataChanged(index(first, firstColumn), index(last, lastColumn), roles);
}

// ResultList. Reads need no flush: they see the rows, announced or not.

int ResultListModel::RowCount() {
  return ui_.Call([this] { return rows_.RowCount(); }, 0);
}

int ResultListModel::ColumnCount() { return kColumnCount; }

int ResultListModel::AppendRow(const Text& numberText) {
  return ui_.Call(
      [&] {
        const int row = rows_.AppendRow(numberText);
        NoteAppended(row);
        return row;
      },
      -1);
}

Text ResultListModel::GetCellText(int row, int column) {
  return ui_.Call([&] { return rows_.GetCellText(row, column); }, Text());
}

void ResultListModel::SetCellText(int row, int column, const Text& text) {
  ui_.Call([&] {
    if (column < 0 || column >= kColumnCount || row < 0 || row >= rows_.RowCount()) return;
    rows_.SetCellText(row, column, text);
    // A row still waiting for its batch is drawn with its cells when the batch comes.
    NotifyRowsChanged(row, row, column, column, {Qt::DisplayRole});
  });
}

int ResultListModel::GetCheckState(int row) {
  return ui_.Call([&] { return rows_.GetCheckState(row); }, -1);
}

void ResultListModel::SetCheckState(int row, int state) {
  ui_.Call([&] {
    rows_.SetCheckState(row, state);
    NotifyRowsChanged(row, row, kColNumber, kColNumber, {Qt::CheckStateRole});
  });
}

int ResultListModel::GetItemValue(int row) {
  return ui_.Call([&] { return rows_.GetItemValue(row); }, 0);
}

void ResultListModel::SetItemValue(int row, int value) {
  ui_.Call([&] { rows_.SetItemValue(row, value); });
}

int ResultListModel::GetCellPicture(int row, int column) {
  return ui_.Call([&] { return rows_.GetCellPicture(row, column); }, 0);
}

void ResultListModel::SetCellPicture(int row, int column, int picture) {
  ui_.Call([&] { rows_.SetCellPicture(row, column, picture); });
}

void ResultListModel::DeleteRow(int row) {
  ui_.Call([&] {
    if (row < 0 || row >= rows_.RowCount()) return;
    FlushAppends();
    const QScopedValueRollback removing(removingRows_, true);
    beginRemoveRows({}, row, row);
    rows_.DeleteRow(row);
    --announced_;
    endRemoveRows();
  });
}

void ResultListModel::DeleteAllRows() {
  ui_.Call([&] {
    batchTimer_.stop();
    const QScopedValueRollback removing(removingRows_, true);
    // Removing rather than resetting keeps the header's column widths.
    if (announced_ > 0) beginRemoveRows({}, 0, announced_ - 1);
    const bool notify = announced_ > 0;
    rows_.DeleteAllRows();
    announced_ = 0;
    if (notify) endRemoveRows();
  });
}

void ResultListModel::ScrollIntoView(int row) {
  ui_.Call([&] {
    FlushAppends();
    rows_.ScrollIntoView(row);
    if (row >= 0 && row < announced_) emit scrollRequested(row);
  });
}

Text ResultListModel::GetColumnTitle(int column) {
  return ui_.Call([&] { return rows_.GetColumnTitle(column); }, Text());
}

void ResultListModel::SetColumnTitle(int column, const Text& title) {
  ui_.Call([&] {
    if (column < 0 || column >= kColumnCount) return;
    rows_.SetColumnTitle(column, title);
    emit headerDataChanged(Qt::Horizontal, column, column);
  });
}

int ResultListModel::GetCurrentSelection() {
  return ui_.Call([this] { return rows_.GetCurrentSelection(); }, -1);
}

void ResultListModel::SetCurrentSelection(int row) {
  ui_.Call([&] {
    FlushAppends();
    rows_.SetCurrentSelection(row);
    emit selectionRequested(rows_.GetCurrentSelection(), false);
  });
}

int ResultListModel::AppendFullRow(const KeywordRow& cells) {
  return ui_.Call(
      [&] {
        const int row = rows_.AppendFullRow(cells);
        NoteAppended(row);
        return row;
      },
      -1);
}

int ResultListModel::AppendRowIfNewKeyword(const KeywordRow& cells) {
  return ui_.Call(
      [&] {
        const int row = rows_.AppendRowIfNewKeyword(cells);
        NoteAppended(row);
        return row;
      },
      -1);
}

std::vector<int> ResultListModel::AppendRowsIfNewKeyword(std::vector<KeywordRow> rows,
                                                         int firstNumber) {
  // Closing first: no row was added, and no index is given.
  return ui_.Call(
      [&] {
        std::vector<int> added = rows_.AppendRowsIfNewKeyword(std::move(rows), firstNumber);
        for (int row : added) NoteAppended(row);
        return added;
      },
      std::vector<int>{});
}

std::vector<int> ResultListModel::AppendPackedRowsIfNewKeyword(std::vector<PackedCells> rows,
                                                               int firstNumber) {
  return ui_.Call(
      [&] {
        std::vector<int> added = rows_.AppendPackedRowsIfNewKeyword(std::move(rows), firstNumber);
        for (int row : added) NoteAppended(row);
        return added;
      },
      std::vector<int>{});
}

int ResultListModel::FindKeyword(std::string_view trimmedKeyword) {
  return ui_.Call([&] { return rows_.FindKeyword(trimmedKeyword); }, -1);
}

std::vector<Text> ResultListModel::ReadColumn(int column) {
  return ui_.Call([&] { return rows_.ReadColumn(column); }, std::vector<Text>());
}

std::vector<PackedColumn> ResultListModel::ReadPackedColumns() {
  return ui_.Call([&] { return rows_.ReadPackedColumns(); }, std::vector<PackedColumn>());
}

void ResultListModel::WriteColumn(int column, const std::vector<Text>& texts) {
  ui_.Call([&] {
    FlushAppends();
    rows_.WriteColumn(column, texts);
    if (column >= 0 && column < kColumnCount) {
      NotifyRowsChanged(0, static_cast<int>(texts.size()) - 1, column, column, {Qt::DisplayRole});
    }
  });
}

std::vector<ListRow> ResultListModel::ReadRows() {
  return ui_.Call([this] { return rows_.ReadRows(); }, std::vector<ListRow>());
}

void ResultListModel::DeleteRows(std::vector<int> rows) {
  ui_.Call([&] { TakeRowsNow(std::move(rows)); });
}

std::vector<PlacedRow> ResultListModel::TakeRows(std::vector<int> rows) {
  return ui_.Call([&] { return TakeRowsNow(std::move(rows)); }, std::vector<PlacedRow>());
}

std::vector<PlacedRow> ResultListModel::DeleteRowsWhere(const RowTest& doomed) {
  return ui_.Call(
      [&] {
        FlushAppends();
        return TakeRowsNow(rows_.RowsWhere(doomed));
      },
      std::vector<PlacedRow>());
}

std::vector<PlacedRow> ResultListModel::TakeRowsNow(std::vector<int> rows) {
  FlushAppends();
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  rows.erase(std::remove_if(rows.begin(), rows.end(),
                            [this](int row) { return row < 0 || row >= announced_; }),
             rows.end());
  if (rows.empty()) return {};
  const int first = rows.front();
  const int last = rows.back();
  const int selection = rows_.GetCurrentSelection();
  const QScopedValueRollback removing(removingRows_, true);
  if (last - first + 1 == static_cast<int>(rows.size())) {
    // One block: the view can keep everything around it.
    beginRemoveRows({}, first, last);
    std::vector<PlacedRow> taken = rows_.TakeRows(std::move(rows));
    announced_ = rows_.RowCount();
    endRemoveRows();
    return taken;
  }
  // Scattered rows: the view drops everything from the first deleted row on and
  // then hears of the rows that remain there, two notifications in all.
  beginRemoveRows({}, first, announced_ - 1);
  std::vector<PlacedRow> taken = rows_.TakeRows(std::move(rows));
  announced_ = first;
  endRemoveRows();
  FlushAppends();
  const int kept = rows_.GetCurrentSelection();
  if (selection >= first && kept >= 0) emit selectionRequested(kept, false);
  return taken;
}

void ResultListModel::InsertRows(std::vector<PlacedRow> rows) {
  ui_.Call([&] {
    FlushAppends();
    // Only what the list will take: ascending indexes, each at most the count by then.
    std::vector<PlacedRow> accepted;
    accepted.reserve(rows.size());
    int count = announced_;
    for (PlacedRow& placed : rows) {
      if (!accepted.empty() && placed.index <= accepted.back().index) continue;
      placed.index = std::min(placed.index, count++);
      accepted.push_back(std::move(placed));
    }
    if (accepted.empty()) return;
    const int first = accepted.front().index;
    const int last = accepted.back().index;
    if (last - first + 1 == static_cast<int>(accepted.size())) {
      beginInsertRows({}, first, last);
      rows_.InsertRows(std::move(accepted));
      announced_ = rows_.RowCount();
      endInsertRows();
    } else {
      // Scattered rows: as for a scattered deletion, the view drops the rows from the first
      // returning one on and hears of the whole new tail, two notifications in all.
      if (first < announced_) {
        const QScopedValueRollback removing(removingRows_, true);
        beginRemoveRows({}, first, announced_ - 1);
        announced_ = first;
        endRemoveRows();
      }
      rows_.InsertRows(std::move(accepted));
      FlushAppends();
    }
    const int selection = rows_.GetCurrentSelection();
    if (selection >= first) emit selectionRequested(selection, false);
  });
}

void ResultListModel::PermuteRows(const std::vector<int>& order) {
  ui_.Call([&] {
    FlushAppends();
    rows_.PermuteRows(order);
    // The rows keep their places and take new contents, as when every cell is rewritten.
    NotifyRowsChanged(0, static_cast<int>(order.size()) - 1, 0, kColumnCount - 1);
  });
}

void ResultListModel::SetCheckStates(const std::vector<int>& states) {
  ui_.Call([&] {
    FlushAppends();
    rows_.SetCheckStates(states);
    NotifyRowsChanged(0, static_cast<int>(states.size()) - 1, kColNumber, kColNumber,
                      {Qt::CheckStateRole});
  });
}

void ResultListModel::RenumberRows() {
  ui_.Call([&] {
    FlushAppends();
    rows_.RenumberRows();
    NotifyRowsChanged(0, announced_ - 1, kColNumber, kColNumber, {Qt::DisplayRole});
  });
}

}  // namespace kwq::gui
