#pragma once
// The find bar over the bottom edge of the list: typing narrows the view to the rows whose
// keyword holds the text, and the bar tells how many of the list's rows are shown. Esc
// closes it and shows every row again.

#include <QFrame>

class QLabel;
class QLineEdit;

namespace kwq::gui {

class KeywordFindModel;

class FindBar : public QFrame {
  Q_OBJECT

 public:
  FindBar(KeywordFindModel& rows, QWidget* parent);

  // Shows the bar with the focus in its box, the text there selected.
  void Open();
  // Hides the bar and shows every row again.
  void Close();
  QLineEdit* Box() const { return box_; }
  QString CountText() const;

 signals:
  void closed();

 private:
  void UpdateCount();

  KeywordFindModel& rows_;
  QLineEdit* box_ = nullptr;
  QLabel* count_ = nullptr;
};

}  // namespace kwq::gui
