#include "gui/find/KeywordFindModel.h"

#include "app/KeywordRow.h"
#include "gui/GuiText.h"
#include "gui/ResultListModel.h"

namespace kwq::gui {

KeywordFindModel::KeywordFindModel(ResultListModel& source, QObject* parent)
    : QSortFilterProxyModel(parent), source_(source) {
  setSourceModel(&source);
  // Rows are filtered when the text changes and when they arrive; a change to a row's
  // cells does not hide it while it is in view.
  setDynamicSortFilter(false);
}

void KeywordFindModel::SetFindText(const QString& text) {
  needle_ = ToText(text);
  finding_ = !text.isEmpty();
  // Keywords are GBK: a text that does not survive the trip cannot be in any of them.
  matchNone_ = finding_ && ToQString(needle_) != text;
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

bool KeywordFindModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
  if (!finding_) return true;
  if (matchNone_) return false;
  return ContainsText(source_.Table().GetCellText(sourceRow, kColKeyword), needle_, true);
}

}  // namespace kwq::gui
