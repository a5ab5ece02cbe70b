#pragma once
// A one-line edit that shows marked stretches of its text in red, wavy-underlined, with a
// tooltip each (the title field's banned words).

#include <QLineEdit>
#include <vector>

namespace kwq::gui {

class MarkedLineEdit : public QLineEdit {
  Q_OBJECT
 public:
  struct Mark {
    int start = 0;  // in characters of text()
    int length = 0;
    QString tip;
  };

  using QLineEdit::QLineEdit;

  // Replaces the marks; they describe the text as it is now.
  void SetMarks(std::vector<Mark> marks);
  const std::vector<Mark>& Marks() const { return marks_; }
  // The tip of the mark holding the character at `position`, "" when none.
  QString TipAt(int position) const;

 protected:
  bool event(QEvent* event) override;

 private:
  std::vector<Mark> marks_;
};

}  // namespace kwq::gui
