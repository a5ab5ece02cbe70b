#include "gui/ResultListModel.h"

#include <algorithm>

#include "gui/GuiText.h"

namespace kwq::gui {

ResultListModel::ResultListModel(KeywordTable& table, UiThread& ui, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {
  batchTimer_.setSingleShot(true);
  batchTimer_.setInterval(kAppendBatchMs);
  connect(&batchTimer_, &QTimer::timeout, this, &ResultListModel::FlushAppends);
  announced_ = table_.RowCount();
  itemValues_.assign(announced_, 0);
  table_.SetCarrier([&ui](const std::function<void()>& work) {
    bool ran = false;
    ui.Call([&] {
      work();
      ran = true;
    });
    return ran;
  });
  table_.SetListener(this);
}

ResultListModel::~ResultListModel() {
  table_.SetListener(nullptr);
  table_.SetCarrier({});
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
  switch (role) {
    case Qt::DisplayRole:
      return ToQString(table_.GetCellText(index.row(), index.column()));
    case Qt::CheckStateRole:
      if (index.column() != kColNumber) return {};
      return table_.GetCheckState(index.row()) == 1 ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
      return {};
  }
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) return {};
  if (role == Qt::DisplayRole) {
    return ToQString(table_.GetColumnTitle(section));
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
  SetCheckStateByUser(row, table_.GetCheckState(row) == 1 ? 0 : 1);
}

void ResultListModel::ReportCheckClicked(int row) {
  if (row < 0 || row >= announced_) return;
  emit checkToggled(row, table_.GetCheckState(row));
}

void ResultListModel::NoteSelectionByUser(int row) {
  if (removingRows_) return;
  if (row < 0) {
    selection_ = -1;
  } else if (row < table_.RowCount()) {
    selection_ = row;
  }
}

void ResultListModel::SelectRow(int row) {
  FlushAppends();
  NoteSelectionByUser(row);
  emit selectionRequested(selection_, false);
}

void ResultListModel::ScrollToRow(int row) {
  FlushAppends();
  if (row >= 0 && row < announced_) emit scrollRequested(row);
}

int ResultListModel::ItemValue(int row) const {
  return row >= 0 && row < static_cast<int>(itemValues_.size()) ? itemValues_[row] : 0;
}

void ResultListModel::SetCheckStateByUser(int row, int state) {
  table_.SetCheckState(row, state);  // the view hears of it through ChecksChanged
  emit checkToggled(row, table_.GetCheckState(row));
}

void ResultListModel::FlushAppends() {
  const int total = table_.RowCount();
  if (total <= announced_) return;
  beginInsertRows({}, announced_, total - 1);
  announced_ = total;
  endInsertRows();
}

void ResultListModel::NotifyRowsChanged(int first, int last, int firstColumn, int lastColumn,
                                        const QList<int>& roles) {
  last = std::min(last, announced_ - 1);
  if (first < 0 || first > last) return;
  emit dataChanged(index(first, firstColumn), index(last, lastColumn), roles);
}

// The table's notices.

void ResultListModel::RowsAppended(int /*first*/, int last) {
  itemValues_.resize(static_cast<std::size_t>(last) + 1, 0);
  if (!batchTimer_.isActive()) batchTimer_.start();
}

void ResultListModel::RowsAboutToBeRemoved(const std::vector<int>& rows) {
  FlushAppends();
  removingRows_ = true;
  const int first = rows.front();
  oneBlock_ = rows.back() - first + 1 == static_cast<int>(rows.size());
  // One block: the view can keep everything around it. Scattered rows: the view drops
  // everything from the first deleted row on and then hears of the rows that remain there,
  // two notifications in all.
  beginRemoveRows({}, first, oneBlock_ ? rows.back() : announced_ - 1);
}

void ResultListModel::RowsRemoved(const std::vector<int>& rows) {
  const int first = rows.front();
  const int selection = selection_;
  // The selection and the item values follow their rows.
  std::vector<int> kept;
  kept.reserve(itemValues_.size() - std::min(itemValues_.size(), rows.size()));
  std::size_t next = 0;
  int newSelection = selection_ < first ? selection_ : -1;
  for (std::size_t row = 0; row < itemValues_.size(); ++row) {
    if (next < rows.size() && static_cast<std::size_t>(rows[next]) == row) {
      ++next;
      continue;
    }
    if (static_cast<int>(row) == selection_) newSelection = static_cast<int>(kept.size());
    kept.push_back(itemValues_[row]);
  }
  itemValues_.swap(kept);
  selection_ = newSelection;
  if (oneBlock_) {
    announced_ = table_.RowCount();
    endRemoveRows();
    removingRows_ = false;
    return;
  }
  announced_ = first;
  endRemoveRows();
  removingRows_ = false;
  FlushAppends();
  if (selection >= first && selection_ >= 0) emit selectionRequested(selection_, false);
}

void ResultListModel::AllRowsAboutToBeRemoved() {
  batchTimer_.stop();
  removingRows_ = true;
  // Removing rather than resetting keeps the header's column widths.
  oneBlock_ = announced_ > 0;
  if (oneBlock_) beginRemoveRows({}, 0, announced_ - 1);
}

void ResultListModel::AllRowsRemoved() {
  announced_ = 0;
  selection_ = -1;
  itemValues_.clear();
  if (oneBlock_) endRemoveRows();
  removingRows_ = false;
}

void ResultListModel::RowsAboutToBeInserted(const std::vector<int>& at) {
  FlushAppends();
  const int first = at.front();
  const int last = at.back();
  oneBlock_ = last - first + 1 == static_cast<int>(at.size());
  if (oneBlock_) {
    beginInsertRows({}, first, last);
  } else if (first < announced_) {
    // Scattered rows: as for a scattered deletion, the view drops the rows from the first
    // returning one on and hears of the whole new tail, two notifications in all.
    removingRows_ = true;
    beginRemoveRows({}, first, announced_ - 1);
    announced_ = first;
    endRemoveRows();
    removingRows_ = false;
  }
}

void ResultListModel::RowsInserted(const std::vector<int>& at) {
  // The selection follows its row down as rows go back above it.
  for (int row : at) {
    if (selection_ >= 0 && row <= selection_) ++selection_;
  }
  // Returning rows carry no item value. In one merge: inserting one by one would move the
  // values below once per returning row.
  std::vector<int> merged;
  merged.reserve(itemValues_.size() + at.size());
  std::size_t old = 0;
  for (int row : at) {
    const std::size_t place =
        std::min<std::size_t>(row, itemValues_.size() + (merged.size() - old));
    while (merged.size() < place) merged.push_back(itemValues_[old++]);
    merged.push_back(0);
  }
  merged.insert(merged.end(), itemValues_.begin() + static_cast<std::ptrdiff_t>(old),
                itemValues_.end());
  itemValues_.swap(merged);
  if (oneBlock_) {
    announced_ = table_.RowCount();
    endInsertRows();
  } else {
    FlushAppends();
  }
  if (selection_ >= at.front()) emit selectionRequested(selection_, false);
}

void ResultListModel::RowsMoved(const std::vector<int>& order) {
  FlushAppends();
  const int n = static_cast<int>(order.size());
  const bool moved = selection_ >= 0 && selection_ < n;
  // The selected row is marked with item value 1, as it always was, but it is found again
  // by where it moves rather than by that mark: a mark left by an earlier sort on another
  // row must not take the selection.
  if (moved && itemValues_[selection_] == 0) itemValues_[selection_] = 1;
  std::vector<int> values(itemValues_.begin(), itemValues_.begin() + n);
  for (int t = 0; t < n; ++t) itemValues_[t] = values[order[t]];
  // The rows keep their places and take new contents, as when every cell is rewritten.
  NotifyRowsChanged(0, n - 1, 0, kColumnCount - 1);
  if (!moved) return;
  selection_ = static_cast<int>(std::find(order.begin(), order.end(), selection_) - order.begin());
  emit selectionRequested(selection_, false);
  if (selection_ < announced_) emit scrollRequested(selection_);
}

void ResultListModel::CellsChanged(int first, int last, int firstColumn, int lastColumn) {
  FlushAppends();
  NotifyRowsChanged(first, last, firstColumn, lastColumn, {Qt::DisplayRole});
}

void ResultListModel::ChecksChanged(int first, int last) {
  NotifyRowsChanged(first, last, kColNumber, kColNumber, {Qt::CheckStateRole});
}

void ResultListModel::TitleChanged(int column) {
  emit headerDataChanged(Qt::Horizontal, column, column);
}

}  // namespace kwq::gui
