#pragma once
// The list as the view shows it while the find bar holds text: only the rows whose keyword
// contains that text (ASCII letters in either case). A view only: the list, its row
// numbers and every command still work on all the rows.

#include <QSortFilterProxyModel>
#include <optional>
#include <vector>

#include "app/ListRows.h"
#include "text/Text.h"
#include "text/TextFinder.h"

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
  // Judges every row's keyword at once, when the matches are not those of the list as it
  // stands.
  void MatchWholeList() const;

  ResultListModel& source_;
  Text needle_;             // GBK
  bool finding_ = false;    // some text is set
  bool matchNone_ = false;  // the text has a character no keyword can hold
  std::optional<TextFinder> finder_;
  // Whether each row's keyword holds the text, judged over the whole keyword column at once:
  // a keystroke reads the list once instead of once a row. Rows past its end (arrived since)
  // are judged one by one; any other change of the list has it judged again when next asked.
  mutable std::vector<char> matches_;
  mutable bool matchesCurrent_ = false;
  // The keyword column as last read, kept while the text is typed and the list does not
  // change, so that the next keystroke need not read it again.
  mutable PackedColumn keywords_;
  mutable bool keywordsCurrent_ = false;
  // The new text holds the one the matches were made for: only the rows that matched it
  // can match, and only they are judged again.
  bool narrowing_ = false;
};

}  // namespace kwq::gui
