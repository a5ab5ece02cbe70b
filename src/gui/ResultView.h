#pragma once
// The report-style view of the result table: eleven fixed columns, a check box per row,
// clickable headers, one full row selected at a time, grid lines, nothing edited in place.

#include <QTableView>

namespace kwq::gui {

class KeywordFindModel;
class ResultListModel;

// Rows are the list's rows in every call; the view may show only some (see KeywordFindModel).
class ResultView : public QTableView {
  Q_OBJECT

 public:
  explicit ResultView(ResultListModel& model, QWidget* parent = nullptr);

  // Where a row's check box is drawn, in viewport coordinates (empty when not shown).
  QRect CheckBoxRect(int row) const;
  // The rows shown: all of them, or those the find bar's text matches.
  KeywordFindModel& ShownRows() const { return *shown_; }

 signals:
  void columnClicked(int column);
  // A right click anywhere on the rows area, on a row or not; global position.
  void rightClicked(const QPoint& globalPos);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ApplyRequestedSelection(int row, bool scroll);

  ResultListModel& model_;
  KeywordFindModel* shown_ = nullptr;
};

}  // namespace kwq::gui
