/*
 * Builds the find bar and ties its box to the filtering model. Typed text goes to the model first
 * and the count is then read back from it; the model's own signals refresh the count when rows
 * change by other means. Closing works through the same path, by emptying the box.
 */
#include "gui/find/FindBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QShortcut>
#include <QToolButton>

#include "gui/Icons.h"
#include "gui/find/KeywordFindModel.h"

namespace kwq::gui {
namespace {

template <class Widget>
Widget* Named(Widget* widget, const QString& name, const QString& spoken) {
  widget->setObjectName(name);
  widget->setAccessibleDescription(name);
  widget->setAccessibleName(spoken);
  return widget;
}

}  // namespace

FindBar::FindBar(KeywordFindModel& rows, QWidget* parent) : QFrame(parent), rows_(rows) {
  Named(this, QStringLiteral("查找栏"), QStringLiteral("查找关键词"));
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setAutoFillBackground(true);

  auto* caption = new QLabel(QStringLiteral("查找："), this);
  box_ = Named(new QLineEdit(this), QStringLiteral("查找框"), QStringLiteral("查找关键词"));
  count_ = Named(new QLabel(this), QStringLiteral("查找计数"), QStringLiteral("显示的行数"));
  auto* close =
      Named(new QToolButton(this), QStringLiteral("关闭查找"), QStringLiteral("关闭查找"));
  close->setIcon(SvgIcon(QStringLiteral(":/icons/close.svg")));
  close->setToolTip(QStringLiteral("关闭查找 (Esc)"));
  close->setAutoRaise(true);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 2, 2, 2);
  layout->addWidget(caption);
  layout->addWidget(box_, 1);
  layout->addWidget(count_);
  layout->addWidget(close);

  // The filter is set before the count is read, since the count is the filtered model's row count.
  connect(box_, &QLineEdit::textChanged, this, [this](const QString& text) {
    rows_.SetFindText(text);
    UpdateCount();
  });
  connect(close, &QToolButton::clicked, this, &FindBar::Close);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  // Esc closes the bar only while the focus is in it or its children.
  escape->setContext(Qt::WidgetWithChildrenShortcut);
  connect(escape, &QShortcut::activated, this, &FindBar::Close);
  // Rows that arrive or go while the bar is open change the count.
  for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
    connect(&rows_, signal, this, &FindBar::UpdateCount);
  }
  connect(&rows_, &QAbstractItemModel::layoutChanged, this, &FindBar::UpdateCount);
  connect(&rows_, &QAbstractItemModel::modelReset, this, &FindBar::UpdateCount);
  hide();
}

void FindBar::Open() {
  show();
  raise();
  // Must follow show(): UpdateCount does nothing while the bar is hidden, so the count may be
  // stale.
  UpdateCount();
  box_->setFocus(Qt::ShortcutFocusReason);
  box_->selectAll();
}

void FindBar::Close() {
  // Clearing fires textChanged, which lifts the filter; an already empty box has none to lift.
  box_->clear();
  hide();
  emit closed();
}

QString FindBar::CountText() const { return count_->text(); }

void FindBar::UpdateCount() {
  if (!isVisible()) return;
  // A fixed locale groups digits alike on each system: 12 of 1234 rows reads "12 / 1,234".
  const QLocale numbers(QLocale::English, QLocale::UnitedStates);
  count_->setText(QStringLiteral("已显示 %1 / %2 行")
                      .arg(numbers.toString(rows_.rowCount()),
                           numbers.toString(rows_.sourceModel()->rowCount())));
}

}  // namespace kwq::gui
