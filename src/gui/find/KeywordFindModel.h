#pragma once
// The list as the view shows it while the find bar holds text: only the rows whose keyword
// contains that text (ASCII letters in either case). A view only: the list, its row
// numbers and every command still work on all the rows.

#include <QSortFilterProxyModel>

#include "text/Text.h"

namespace kwq::gui {

class ResultListModel;

class KeywordFindModel : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  explicit KeywordFindModel(ResultListModel& source, QObject* parent = nullptr);

  // Shows the rows matching `text`; the empty text shows every row.
  void SetFindText(const QString& text);
  bool Finding() const { return finding_; }

  // Rows of the list and of the view, and back; -1 or an invalid index when not shown.
  int SourceRow(const QModelIndex& viewIndex) const;
  QModelIndex ViewIndex(int sourceRow, int column = 0) const;

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  ResultListModel& source_;
  Text needle_;             // GBK
  bool finding_ = false;    // some text is set
  bool matchNone_ = false;  // the text has a character no keyword can hold
};

}  // namespace kwq::gui
