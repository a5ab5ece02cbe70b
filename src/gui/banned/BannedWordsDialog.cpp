/*
 * Lets the seller edit the custom banned words, one per line, and saves them to the shared store
 * at each change of the text. There is no confirm step: the Close button only closes the dialog.
 * The label under the box reports either the number of saved words or the store's problem in red.
 */
#include "gui/banned/BannedWordsDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "banned/BannedWords.h"
#include "gui/GuiText.h"
#include "gui/analysis/AnalysisWidgets.h"
#include "gui/banned/BannedWordsStore.h"

namespace kwq::gui {

BannedWordsDialog::BannedWordsDialog(BannedWordsStore& store, QWidget* parent)
    : QDialog(parent), store_(store) {
  Named(this, "违禁词表窗口");
  setWindowTitle(QStringLiteral("违禁词表"));
  resize(360, 420);
  auto* intro = new QLabel(QStringLiteral("自定义违禁词（每行一个，例如其他品牌的名称）。\n"
                                          "内置的广告法极限用语、功效宣称等词无需填写。"),
                           this);
  intro->setWordWrap(true);
  words_ = Named(new QPlainTextEdit(this), "自定义违禁词", QStringLiteral("自定义违禁词"));
  QString text;
  for (const Text& word : store.Words()) text += ToQString(word) + QLatin1Char('\n');
  words_->setPlainText(text);
  message_ = Named(new QLabel(this), "违禁词表提示");
  message_->setWordWrap(true);
  if (!store.LoadProblem().isEmpty()) {
    message_->setStyleSheet(QStringLiteral("color: red;"));
    message_->setText(store.LoadProblem());
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  // Connected only after the box has been filled; otherwise opening the dialog would itself
  // trigger a save and replace a load problem shown in the label.
  connect(words_, &QPlainTextEdit::textChanged, this, &BannedWordsDialog::Save);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addWidget(words_, 1);
  layout->addWidget(message_);
  layout->addWidget(buttons);
}

void BannedWordsDialog::Save() {
  // Replace gets the whole text, not the single edit, and returns an empty string on success.
  const QString problem = store_.Replace(words_->toPlainText());
  message_->setStyleSheet(problem.isEmpty() ? QString() : QStringLiteral("color: red;"));
  // The count is read back from the store after the replacement, so it tells what the store holds,
  // not how many lines the box has.
  message_->setText(problem.isEmpty()
                        ? QStringLiteral("已保存 %1 个自定义违禁词").arg(store_.Words().size())
                        : problem);
}

}  // namespace kwq::gui
