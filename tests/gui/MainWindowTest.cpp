// The main window as the seller first sees it, the filter panel, the number boxes and the
// list menu, on the real window offscreen.

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRawFont>
#include <QScreen>
#include <QToolButton>

#include "CaseName.h"
#include "ProgramFixture.h"
#include "gui/NumberEdit.h"
#include "gui/ResultView.h"

namespace kwq::gui {
namespace {

// Checks the main window through its real widgets: a control is looked up by its Chinese layout
// name, and its place, text, font or spoken name is read back and compared with literal values.
// The layout, group box, number box and converter checks run from tables of cases, where one test
// body serves many rows. Tests that type into a box first open the filter panel, activate the
// window and wait for focus, because the text is rewritten when the box loses it. The converter
// check needs no window and works on fake dialogs alone.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

struct ControlCase {
  // A plain ASCII label beside the Chinese layout name: GoogleTest allows just ASCII letters,
  // digits and underscores in the name of a parameterised test, and the names in one suite must
  // differ.
  std::string name;
  const char* layoutName;
  const char* parent;  // layout name of the group box it sits in, or "" for the window
  // x, y, width and height relative to the parent, as QWidget::geometry() gives them, so moving a
  // group box leaves the rows of its children unchanged.
  QRect geometry;
  const char* text;  // caption, label text or selected item; "" for empty boxes
};

class MainWindowLayoutTest : public ProgramFixture,
                             public ::testing::WithParamInterface<ControlCase> {};

// Works for different kinds of widget by trying casts in turn. A widget that matches no branch
// leaves the text empty, so its row must expect "".
TEST_P(MainWindowLayoutTest, ControlStartsAtItsPlaceWithItsText) {
  const ControlCase& c = GetParam();
  QWidget* widget = control(c.layoutName);
  // Stops here on a layout name that finds nothing, since the lines below dereference the widget.
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->geometry(), c.geometry);
  EXPECT_EQ(widget->accessibleDescription(), U(c.layoutName));
  // An empty parent string has the terminator as its first character, which tests false and
  // selects the window itself.
  const QWidget* expectedParent = *c.parent ? control(c.parent) : &window();
  EXPECT_EQ(widget->parentWidget(), expectedParent);

  QString text;
  // QPushButton, QToolButton and QCheckBox all derive from QAbstractButton, so this one branch
  // reads the caption of each. The unchecked test matters for a checkable one such as 选择框1, which
  // must start off.
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    text = button->text();
    EXPECT_FALSE(button->isChecked());
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    text = label->text();
  } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
    text = line->text();
  } else if (auto* lines = qobject_cast<QPlainTextEdit*>(widget)) {
    text = lines->toPlainText();
  } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    // The text of the selected item, so the row also fixes the default choice, and a changed
    // default fails here even if the items stay the same.
    text = combo->currentText();
    EXPECT_FALSE(combo->isEditable());
  } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
    text = box->title();
  }
  EXPECT_EQ(text, U(c.text));

  // Screen readers say the caption, never the layout name.
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  ASSERT_NE(accessible, nullptr);
  EXPECT_NE(accessible->text(QAccessible::Name), U(c.layoutName));
  EXPECT_EQ(accessible->text(QAccessible::Description), U(c.layoutName));
}

// Positions add up through the parents: 编辑框8 at (8, 29) in 分组框2 at (10, 226) in 分组框1 at (1173, 81)
// lies at (1191, 336) in the window. The status line ends at x 720 (8 + 712), which leaves the
// space to its right for the progress bar at 730.
INSTANTIATE_TEST_SUITE_P(
    Controls, MainWindowLayoutTest,
    ::testing::Values(
        ControlCase{"seeds", "编辑框2", "", {8, 13, 240, 32}, ""},
        ControlCase{"search", "按钮1", "", {269, 11, 104, 39}, "搜索"},
        ControlCase{"seedOnly", "选择框1", "", {12, 59, 160, 24}, "仅获取单词数据"},
        ControlCase{"delay", "组合框11", "", {141, 60, 120, 20}, "50-120秒极慢"},
        ControlCase{"period", "组合框9", "", {273, 60, 86, 20}, "最近1天"},
        ControlCase{"device", "组合框10", "", {369, 60, 86, 20}, "所有终端"},
        ControlCase{"showPanel", "图形按钮10", "", {491, 8, 55, 55}, ""},
        ControlCase{"showPanelCaption", "透明标签12", "", {485, 68, 73, 16}, "筛选商品数据"},
        ControlCase{"export", "图形按钮6", "", {628, 8, 55, 55}, ""},
        ControlCase{"exportCaption", "透明标签8", "", {626, 68, 64, 16}, "导出到表格"},
        ControlCase{"signIn", "按钮2", "", {1032, 24, 136, 40}, "点击登录淘宝账号"},
        ControlCase{"list", "超级列表框2", "", {9, 85, 1159, 523}, ""},
        ControlCase{
            "status", "透明标签5", "", {8, 612, 712, 32}, "关键词处理工具已准备好为您工作。。。"},
        ControlCase{"panel", "分组框1", "", {1173, 81, 339, 528}, "筛选配置"},
        ControlCase{
            "minConversionLabel", "透明标签23", "分组框1", {28, 38, 64, 32}, "最低转化率："},
        ControlCase{"minConversion", "编辑框3", "分组框1", {103, 40, 72, 32}, ""},
        ControlCase{"percent", "透明标签3", "分组框1", {180, 38, 24, 32}, "%"},
        ControlCase{
            "minPopularityLabel", "透明标签24", "分组框1", {15, 79, 80, 32}, "最低搜索人气："},
        ControlCase{"minPopularity", "编辑框4", "分组框1", {103, 81, 72, 32}, ""},
        ControlCase{"priceLabel", "透明标签1", "分组框1", {7, 123, 88, 32}, "直通车价格区间："},
        ControlCase{"minPrice", "编辑框1", "分组框1", {103, 124, 72, 32}, ""},
        ControlCase{"priceDash", "透明标签2", "分组框1", {183, 123, 27, 32}, "----"},
        ControlCase{"maxPrice", "编辑框5", "分组框1", {223, 123, 72, 32}, ""},
        ControlCase{"lengthLabel", "透明标签4", "分组框1", {41, 163, 53, 32}, "字符区间："},
        ControlCase{"minLength", "编辑框6", "分组框1", {103, 164, 72, 32}, ""},
        ControlCase{"lengthDash", "透明标签6", "分组框1", {183, 163, 27, 32}, "----"},
        ControlCase{"maxLength", "编辑框7", "分组框1", {223, 163, 72, 32}, ""},
        ControlCase{"howCounted",
                    "透明标签7",
                    "分组框1",
                    {11, 196, 324, 24},
                    "字符计算 汉字：2个字符 空格：1个字符 英文字母：1个字符"},
        ControlCase{"startFilter", "按钮3", "分组框1", {208, 48, 107, 39}, "启动筛选"},
        ControlCase{"wordsBox", "分组框2", "分组框1", {10, 226, 313, 261}, "删除词表"},
        ControlCase{"words", "编辑框8", "分组框2", {8, 29, 289, 208}, ""},
        ControlCase{"hide", "透明标签9", "分组框1", {19, 488, 84, 32}, "    点击隐藏"},
        ControlCase{"hidePicture", "图片框1", "分组框1", {11, 495, 24, 18}, ""}),
    test::CaseName{});

// Screen readers call each group box by its own title (left to Qt, the inner box took the
// outer one's); the layout name stays in the description.
struct GroupBoxCase {
  std::string name;
  const char* layoutName;
  // The title a screen reader should say; it differs from the layout name, so a mix-up of name and
  // description fails the test.
  const char* spoken;
};

class GroupBoxNameTest : public ProgramFixture,
                         public ::testing::WithParamInterface<GroupBoxCase> {};

TEST_P(GroupBoxNameTest, IsAnnouncedByItsOwnTitle) {
  // Both boxes belong to the panel, 分组框2 inside 分组框1, so the panel is opened before their names
  // are read.
  window().ShowFilterPanel();
  QAccessibleInterface* accessible =
      QAccessible::queryAccessibleInterface(control(GetParam().layoutName));
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->text(QAccessible::Name), U(GetParam().spoken));
  EXPECT_EQ(accessible->text(QAccessible::Description), U(GetParam().layoutName));
}

INSTANTIATE_TEST_SUITE_P(Boxes, GroupBoxNameTest,
                         ::testing::Values(GroupBoxCase{"panel", "分组框1", "筛选配置"},
                                           GroupBoxCase{"words", "分组框2", "删除词表"}),
                         test::CaseName{});

using MainWindowTest = ProgramFixture;

// Collects the entries by index, so one comparison with a literal list checks their number, order
// and wording together. An empty combo gives an empty list.
QStringList Items(QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

TEST_F(MainWindowTest, WindowIsFixedNarrowCentredWithoutMaximiseBox) {
  EXPECT_EQ(window().windowTitle(), U("市场行情关键词查询"));
  EXPECT_EQ(window().size(), QSize(1178, 681));
  // Equal minimum and maximum sizes are what keep the user from resizing the window.
  EXPECT_EQ(window().minimumSize(), window().maximumSize());
  const Qt::WindowFlags flags = window().windowFlags();
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(window().FilterPanelShown());

  // Centred where it fits; never pushed off the top left of the screen.
  const QRect screen = window().screen()->availableGeometry();
  const QRect frame = window().frameGeometry();
  // The frame counts the title bar and borders too. QRect::center() works in whole pixels, hence
  // the tolerance of 1. On a screen 1024 wide, centring even the bare 1178 would put the left edge
  // 77 pixels off the screen, so the left edges must meet instead.
  if (screen.width() >= frame.width()) {
    EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 1);
  } else {
    EXPECT_EQ(frame.left(), screen.left());
  }
  if (screen.height() >= frame.height()) {
    EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 1);
  } else {
    EXPECT_EQ(frame.top(), screen.top());
  }

  // Every control of the narrow layout lies inside the client area.
  for (QWidget* child : window().findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // Child windows are skipped because their geometry is in screen coordinates. Hidden controls
    // are skipped too: the panel 分组框1 reaches x 1512 (1173 + 339), past the narrow width of 1178,
    // so it has to be hidden for this loop to pass.
    if (child->isWindow() || !child->isVisibleTo(&window())) continue;
    EXPECT_TRUE(window().rect().contains(child->geometry())) << child->objectName().toStdString();
  }
}

TEST_F(MainWindowTest, DropDownsListTheirItemsInOrder) {
  EXPECT_EQ(Items(control<QComboBox>("组合框11")),
            (QStringList{U("3秒延时"), U("5秒延时"), U("8秒延时"), U("50-120秒极慢")}));
  // Indexes count from 0, so 3 is the last entry, 50-120秒极慢: the slowest delay is the default.
  EXPECT_EQ(control<QComboBox>("组合框11")->currentIndex(), 3);
  EXPECT_EQ(Items(control<QComboBox>("组合框9")),
            (QStringList{U("最近1天"), U("最近7天"), U("最近30天")}));
  EXPECT_EQ(Items(control<QComboBox>("组合框10")),
            (QStringList{U("所有终端"), U("PC端"), U("无线端")}));
}

TEST_F(MainWindowTest, StatusLineIsOrangeRedAtTwentyPixelsInAChineseFont) {
  auto* status = control<QLabel>("透明标签5");
  const QFont font = status->font();
  // value(0) gives an empty string if no family is set, so the check fails cleanly where an index
  // would be out of range.
  EXPECT_EQ(font.families().value(0), U("幼圆"));
  // pixelSize() is -1 for a font sized in points, so this also requires the size to be set in
  // pixels.
  EXPECT_EQ(font.pixelSize(), 20);
  EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(236, 63, 19));
  // Where 幼圆 is missing, the font that is used still draws the text.
  const QRawFont raw = QRawFont::fromFont(font);
  // Goes by single UTF-16 units, which is enough because the starting text has no character that
  // needs a surrogate pair.
  for (QChar c : status->text()) {
    EXPECT_TRUE(raw.supportsCharacter(c))
        << QString(c).toStdString() << " in " << raw.familyName().toStdString();
  }
}

TEST_F(MainWindowTest, FilterPanelShowsAndHidesWhateverTheWindowWas) {
  auto* showButton = control<QToolButton>("图形按钮10");
  auto* hideLabel = control<QLabel>("透明标签9");
  // Taken before the panel opens; hiding it has to bring the window back to exactly this point.
  const QPoint position = window().pos();
  // Typed in while the panel is still hidden, then read again at the end: showing and hiding must
  // not reset the filter boxes.
  control<QLineEdit>("编辑框5")->setText(QStringLiteral("88"));

  // Where the wide window goes on screens of each size is the screens test's matter; here a
  // second click leaves it where the first put it.
  QPoint widePosition;
  // The second click finds the panel already open, which shows that the button opens it and does
  // not toggle it.
  for (int click = 0; click < 2; ++click) {
    QTest::mouseClick(showButton, Qt::LeftButton);
    // The wide window gains 346 pixels (1524 - 1178). The panel ends at x 1512, so it fits with 12
    // to spare.
    EXPECT_EQ(window().size(), QSize(1524, 681)) << "click " << click;
    EXPECT_TRUE(window().FilterPanelShown());
    EXPECT_TRUE(window().rect().contains(control("分组框1")->geometry()));
    if (click == 0) widePosition = window().pos();
    EXPECT_EQ(window().pos(), widePosition);
  }
  // The second round presses the label when the panel is already hidden; size and position must
  // stay as they are.
  for (int press = 0; press < 2; ++press) {
    QTest::mousePress(hideLabel, Qt::LeftButton);
    QTest::mouseRelease(hideLabel, Qt::LeftButton);
    EXPECT_EQ(window().size(), QSize(1178, 681)) << "press " << press;
    EXPECT_FALSE(window().FilterPanelShown());
    EXPECT_EQ(window().pos(), position);
  }
  EXPECT_EQ(control<QLineEdit>("编辑框5")->text(), QStringLiteral("88"));
  EXPECT_EQ(hideLabel->cursor().shape(), Qt::PointingHandCursor);
}

struct NumberCase {
  std::string name;
  const char* layoutName;
  const char* typed;
  // What the box holds while it still has the focus: unwanted characters are already dropped, but
  // the number is not yet tidied.
  const char* shown;    // after typing
  // What is left once the focus has gone, when the text is rewritten as a number or emptied.
  const char* leaving;  // after the box lost the focus
};

class NumberBoxTest : public ProgramFixture, public ::testing::WithParamInterface<NumberCase> {};

// Checks the two stages apart: characters are filtered as they are typed, and the whole text is
// rewritten on leaving.
TEST_P(NumberBoxTest, TypingAndLeavingTheBox) {
  const NumberCase& c = GetParam();
  window().ShowFilterPanel();
  window().activateWindow();
  // A widget gets keyboard focus only in an active window, so without this wait the focus checks
  // below could fail by timing.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  auto* box = control<QLineEdit>(c.layoutName);
  box->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }));
  QTest::keyClicks(box, U(c.typed));
  EXPECT_EQ(box->text(), U(c.shown));
  // Any other focusable control would do; this one is in the same open panel, so it can take the
  // focus.
  control("编辑框8")->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !box->hasFocus(); }));
  EXPECT_EQ(box->text(), U(c.leaving));
}

// Traced by example: "a1b2.5c" loses its letters while typing and stays 12.5. "1.5.7-" is kept as
// typed, since each character is allowed, and is cut to its leading number 1.5 on leaving.
// Fourteen decimals are cut to thirteen, while 0 and a lone minus leave the box empty. 编辑框1 has no
// such rules and keeps "abc2.50".
INSTANTIATE_TEST_SUITE_P(
    Boxes, NumberBoxTest,
    ::testing::Values(NumberCase{"lettersIgnored", "编辑框3", "a1b2.5c", "12.5", "12.5"},
                      NumberCase{"trailingZeros", "编辑框3", "2.50", "2.50", "2.5"},
                      NumberCase{"zeroEmpties", "编辑框4", "0", "0", ""},
                      NumberCase{"loneMinusEmpties", "编辑框4", "-", "-", ""},
                      NumberCase{"negative", "编辑框4", "-3.0", "-3.0", "-3"},
                      NumberCase{"leadingNumberKept", "编辑框3", "1.5.7-", "1.5.7-", "1.5"},
                      NumberCase{"thirteenDigits", "编辑框3", "0.12345678901234",
                                 "0.12345678901234", "0.1234567890123"},
                      NumberCase{"otherBoxKeepsLetters", "编辑框1", "abc2.50", "abc2.50",
                                 "abc2.50"}),
    test::CaseName{});

// Uses 2.50 because leaving the box would turn it into 2.5, so a rewrite at the wrong moment shows
// in the text.
TEST_F(MainWindowTest, NumberBoxKeepsItsTextWhileItsContextMenuIsOpen) {
  window().ShowFilterPanel();
  window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  auto* box = control<QLineEdit>("编辑框3");
  box->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }));
  QTest::keyClicks(box, U("2.50"));

  // The box's own menu tells it that it lost the focus to a popup; the seller has not left
  // the box.
  std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
  menu->popup(box->mapToGlobal(QPoint(4, 4)));
  // The text is compared after the menu is really up; checked sooner, it could pass before the box
  // had lost the focus.
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
  EXPECT_EQ(box->text(), U("2.50"));
  menu->close();

  control("编辑框8")->setFocus();  // a real departure rewrites it
  ASSERT_TRUE(QTest::qWaitFor([&] { return !box->hasFocus(); }));
  EXPECT_EQ(box->text(), U("2.5"));
}

struct CodePageCase {
  std::string name;
  const char* converter;
  // True if the program may start with this converter; false if a message must be shown instead.
  bool usable;
};

// Needs no window fixture, since the check takes just the dialogs and a converter name.
class CodePageCheckTest : public ::testing::TestWithParam<CodePageCase> {};

// Without the GBK converter every text would come out blank: the start is refused with a
// message instead.
TEST_P(CodePageCheckTest, RefusesToStartWithoutTheConverter) {
  FakeDialogs dialogs;
  EXPECT_EQ(CheckCodePageSupport(dialogs, GetParam().converter), GetParam().usable);
  if (GetParam().usable) {
    EXPECT_TRUE(dialogs.messages.isEmpty());
  } else {
    // Stops the test unless there is exactly one message, because the next line indexes the list.
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains(U(GetParam().converter)))
        << dialogs.messages[0].toStdString();
  }
}

// The second name is made up so that no converter matches it, which gives the failing path without
// changing the machine's setup.
INSTANTIATE_TEST_SUITE_P(Converters, CodePageCheckTest,
                         ::testing::Values(CodePageCase{"gbk", kGbkConverterName, true},
                                           CodePageCase{"missing", "no-such-converter-936", false}),
                         test::CaseName{});

TEST_F(MainWindowTest, ListMenuHoldsItsTenItemsInOrder) {
  QMenu* menu = window().ListMenu();
  EXPECT_EQ(menu->title(), U("列表操作"));
  QStringList texts;
  const QList<QAction*> actions = menu->actions();
  // first(10) requires at least ten actions, so a shorter menu must stop the test here.
  ASSERT_GE(actions.size(), 10);
  for (QAction* action : actions.first(10)) {
    texts << action->text();
    EXPECT_TRUE(action->isEnabled());
    EXPECT_FALSE(action->isCheckable());
    EXPECT_TRUE(action->shortcut().isEmpty());
  }
  EXPECT_EQ(texts,
            (QStringList{U("复制选中"), U("全选"), U("反选"), U("全部取消选中"), U("区间勾选"),
                         U("清空"), U("删除勾选"), U("暂停"), U("停止"), U("继续")}));
  // The MenuItem values double as positions in the menu, so reordering either the enum or the menu
  // alone breaks this. value() gives null past the end where an index would be invalid.
  for (int item = 0; item < MainWindow::kMenuItemCount; ++item) {
    EXPECT_EQ(window().MenuAction(MainWindow::MenuItem(item)), menu->actions().value(item));
  }
  // Below them one separator, then the program's own items; nothing to resume at start.
  ASSERT_EQ(actions.size(), 15);
  EXPECT_TRUE(actions[10]->isSeparator());
  EXPECT_EQ(actions[10], window().ExtraItemsSeparator());
  EXPECT_EQ(actions[11]->text(), U("继续未完成的种子"));
  EXPECT_EQ(actions[11], window().ResumeUnfinishedAction());
  // Disabled because no run has been stopped yet; it becomes available once a stopped run leaves
  // seeds unasked.
  EXPECT_FALSE(actions[11]->isEnabled());
  EXPECT_EQ(actions[12]->text(), U("撤销"));
  EXPECT_EQ(actions[12], window().UndoAction());
  EXPECT_EQ(actions[13]->text(), U("关键词趋势"));
  EXPECT_EQ(actions[13], window().TrendAction());
  EXPECT_EQ(actions[14]->text(), U("勾选含违禁词的行"));
  EXPECT_EQ(actions[14], window().CheckBannedAction());
}

TEST_F(MainWindowTest, ListIsAReportWithElevenFixedColumns) {
  ResultView* list = window().List();
  EXPECT_EQ(list->model()->columnCount(), 11);
  // The widths add up to 1300, more than the 1159 of the list itself, so the last columns are
  // reached by scrolling sideways.
  const int widths[] = {50, 100, 100, 100, 100, 150, 150, 200, 150, 100, 100};
  const char* titles[] = {"编号",       "关键词",       "搜索人气",   "搜索热度",
                          "点击率",     "商城点击占比", "在线商品数", "直通车参考价",
                          "支付转化率", "竞争度",       "成交花费"};
  for (int column = 0; column < 11; ++column) {
    EXPECT_EQ(list->columnWidth(column), widths[column]) << column;
    EXPECT_EQ(list->model()->headerData(column, Qt::Horizontal).toString(), U(titles[column]));
  }
  EXPECT_EQ(list->model()->rowCount(), 0);
  EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
  // Qt's own sorting is off, yet the header must stay clickable, as checked below: a click can
  // then still be signalled without the view reordering rows by itself.
  EXPECT_FALSE(list->isSortingEnabled());
  EXPECT_TRUE(list->showGrid());
  EXPECT_TRUE(list->horizontalHeader()->sectionsClickable());
}

}  // namespace
}  // namespace kwq::gui
