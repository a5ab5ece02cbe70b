#include "gui/find/KeywordFindModel.h"

#include "app/KeywordRow.h"
#include "gui/GuiText.h"
#include "gui/ResultListModel.h"

namespace kwq::gui {

KeywordFindModel::KeywordFindModel(ResultListModel& source, QObject* parent)
    : QSortFilterProxyModel(parent), source_(source) {
  // Connected before the proxy's own handlers, so these run first: the matches are
  // marked stale before the proxy judges rows by their new indexes.
  const auto stale = [this] {
    matchesCurrent_ = false;
    keywordsCurrent_ = false;
  };
  connect(&source, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int) {
            keywordsCurrent_ = false;
            if (static_cast<std::size_t>(first) < matches_.size()) matchesCurrent_ = false;
          });
  connect(&source, &QAbstractItemModel::rowsRemoved, this, stale);
  connect(&source, &QAbstractItemModel::rowsMoved, this, stale);
  connect(&source, &QAbstractItemModel::layoutChanged, this, stale);
  connect(&source, &QAbstractItemModel::modelReset, this, stale);
  // A check box ticked changes no keyword. Rows that moved (a sort: every role of the rows
  // changed) take the rows shown with them, so the rows are judged again at once; a cell
  // edited in place does not hide its row.
  connect(&source, &QAbstractItemModel::dataChanged, this,
          [this, stale](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
            if (roles.size() == 1 && roles.front() == Qt::CheckStateRole) return;
            stale();
            if (roles.isEmpty() && finding_) invalidate();
          });
  setSourceModel(&source);
  // Rows are filtered when the text changes, when they arrive and when a sort moves them;
  // a change to a row's cells does not hide it while it is in view.
  setDynamicSortFilter(false);
}

void KeywordFindModel::SetFindText(const QString& text) {
  const Text previous = std::move(needle_);
  const bool matchedPrevious = matchesCurrent_ && keywordsCurrent_ && finder_.has_value();
  needle_ = ToText(text);
  finding_ = !text.isEmpty();
  // Keywords are GBK: a text that does not survive the trip cannot be in any of them.
  matchNone_ = finding_ && ToQString(needle_) != text;
  finder_.reset();
  if (finding_ && !matchNone_) finder_.emplace(needle_, true);
  narrowing_ = matchedPrevious && finder_ && ContainsText(needle_, previous, true);
  matchesCurrent_ = false;
  if (!finding_) {  // the bar closed or emptied: the copy is not worth keeping
    keywords_ = PackedColumn();
    keywordsCurrent_ = false;
  }
  // One layout change for the whole view, rather than a notice per run of hidden rows.
  invalidate();
}

int KeywordFindModel::SourceRow(const QModelIndex& viewIndex) const {
  const QModelIndex source = mapToSource(viewIndex);
  return source.isValid() ? source.row() : -1;
}

QModelIndex KeywordFindModel::ViewIndex(int sourceRow, int column) const {
  return mapFromSource(source_.index(sourceRow, column));
}

void KeywordFindModel::MatchWholeList() const {
  if (matchesCurrent_) return;
  const bool narrowing = narrowing_ && keywordsCurrent_ && matches_.size() == keywords_.size();
  if (!keywordsCurrent_) {
    keywords_ = source_.Table().ReadPackedColumn(kColKeyword);
    keywordsCurrent_ = true;
  }
  if (!narrowing) matches_.assign(keywords_.size(), 1);
  for (std::size_t row = 0; row < keywords_.size(); ++row) {
    if (matches_[row]) matches_[row] = finder_->Find(keywords_[row], 0) != kNotFound;
  }
  matchesCurrent_ = true;
}

bool KeywordFindModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
  if (!finding_) return true;
  if (matchNone_ || !finder_) return false;
  MatchWholeList();
  if (sourceRow >= 0 && static_cast<std::size_t>(sourceRow) < matches_.size()) {
    return matches_[sourceRow] != 0;
  }
  return finder_->Find(source_.Table().GetCellText(sourceRow, kColKeyword), 0) != kNotFound;
}

}  // namespace kwq::gui
