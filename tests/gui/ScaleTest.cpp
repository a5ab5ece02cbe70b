// The main window at the display scale of the run (QT_SCALE_FACTOR 1, 1.5 and 2): the layout
// scales as a whole, every text fits its control and the pictures are drawn at full resolution.

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QStyleOptionComboBox>
#include <QToolButton>

#include "ProgramFixture.h"

namespace kwq::gui {
namespace {

class ScaleTest : public ProgramFixture {
 protected:
  static qreal Scale() {
    // Qt itself reads this variable at start-up, so the run's scale is fixed before any test.
    // Unset counts as 1.
    return qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
  }

  // The search is recursive and also returns hidden widgets, so controls not on view at the moment
  // are measured too.
  QList<QWidget*> Controls() { return window().findChildren<QWidget*>(); }
};

TEST_F(ScaleTest, LayoutScalesAsAWhole) {
  EXPECT_DOUBLE_EQ(window().devicePixelRatioF(), Scale());
  // Sizes are in device-independent pixels and therefore the same at every scale: at 2 the window
  // covers 2356 x 1362 physical pixels.
  EXPECT_EQ(window().size(), QSize(1178, 681));
  EXPECT_EQ(control("按钮2")->geometry(), QRect(1032, 24, 136, 40));
  EXPECT_EQ(control("编辑框8")->geometry(), QRect(8, 29, 289, 208));
}

TEST_F(ScaleTest, EveryTextStaysInsideItsControl) {
  // Counts the controls really measured, so that the loop cannot pass by finding nothing.
  int checked = 0;
  for (QWidget* widget : Controls()) {
    const std::string name = widget->objectName().toStdString();
    const QFontMetrics metrics = widget->fontMetrics();
    if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty()) {
      // The label's own alignment and wrapping go into the measurement, so wrapped captions are
      // measured over their several lines. Without the wrap flag they would count as one long
      // line.
      const int flags = label->alignment() | (label->wordWrap() ? Qt::TextWordWrap : 0);
      const QRect inside = label->contentsRect();
      // Two-line captions fill their 32-pixel labels: the last line's descent may run past
      // the bottom, its characters may not.
      const QRect text = metrics.boundingRect(inside, flags, label->text());
      EXPECT_TRUE(inside.contains(text.adjusted(0, 0, 0, -metrics.descent())))
          << name << ": " << text.width() << " x " << text.height() << " in " << inside.width()
          << " x " << inside.height();
      ++checked;
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget);
               button && !button->text().isEmpty()) {
      // The size hint holds the style's margins as well as the text, which makes this stricter
      // than comparing text widths.
      EXPECT_LE(button->sizeHint().width(), button->width()) << name;
      EXPECT_LE(button->sizeHint().height(), button->height()) << name;
      ++checked;
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      QStyleOptionComboBox option;
      option.initFrom(combo);
      // Only the part of the drop-down that shows text, without its arrow and frame.
      const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                         QStyle::SC_ComboBoxEditField, combo);
      // Every item is measured, not just the current one, since each can end up in the field.
      for (int item = 0; item < combo->count(); ++item) {
        EXPECT_LE(metrics.horizontalAdvance(combo->itemText(item)), field.width())
            << name << " item " << item;
      }
      ++checked;
    } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
      EXPECT_LT(metrics.horizontalAdvance(box->title()), box->width()) << name;
      ++checked;
    }
  }
  EXPECT_GE(checked, 20);  // the labels, buttons, drop-downs and group boxes of both layouts
}

TEST_F(ScaleTest, PicturesAreDrawnForTheDisplayScale) {
  const qreal scale = window().devicePixelRatioF();
  int pictures = 0;
  for (auto* button : window().findChildren<QToolButton*>()) {
    // QIcon may return a smaller pixmap than asked for but does not enlarge one, so an icon that
    // exists only at its plain size fails here at scales above 1.
    const QPixmap pixmap = button->icon().pixmap(button->iconSize(), scale);
    EXPECT_EQ(pixmap.size(), button->iconSize() * scale)
        << button->objectName().toStdString() << ": draw it with SvgIcon (gui/Icons.h)";
    ++pictures;
  }
  EXPECT_GE(pictures, 2);
  const QPixmap arrow = control<QLabel>("图片框1")->pixmap();
  // At 1.5 the pixmap has 36 x 27 pixels. Its device pixel ratio must be set too, or the next
  // check would see 36 x 27 instead of 24 x 18.
  EXPECT_EQ(arrow.size(), QSize(24, 18) * scale);
  EXPECT_EQ(arrow.deviceIndependentSize(), QSizeF(24, 18));
  EXPECT_FALSE(window().windowIcon().isNull());
}

}  // namespace
}  // namespace kwq::gui
