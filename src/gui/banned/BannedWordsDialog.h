#pragma once
// 违禁词表: the seller's own banned words (自定义违禁词), one a line, saved as they are typed
// whenever every line is good; a bad line is named under the box and nothing is saved.

#include <QDialog>

class QLabel;
class QPlainTextEdit;

namespace kwq::gui {

class BannedWordsStore;

class BannedWordsDialog : public QDialog {
  Q_OBJECT
 public:
  BannedWordsDialog(BannedWordsStore& store, QWidget* parent);

  QPlainTextEdit* Words() const { return words_; }
  QLabel* Message() const { return message_; }

 private:
  void Save();

  BannedWordsStore& store_;
  QPlainTextEdit* words_;
  QLabel* message_;
};

}  // namespace kwq::gui
