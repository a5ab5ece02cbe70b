/*
 * Lays out the main window by hand at fixed pixel positions and passes the seller's clicks and
 * keys on as signals or menu actions. The constructor builds the top row, the filter panel, the
 * menu and the shortcuts, then hides the panel, which also gives the window its first size. The
 * names given to Place() are what Control() looks up later, so changing one breaks its callers.
 * Opening the panel widens the window and may move it to keep it on the screen; hiding the panel
 * narrows the window and takes that move back.
 */
#include "gui/MainWindow.h"

#include <algorithm>

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QToolButton>

#include "gui/ClickLabel.h"
#include "gui/GuiText.h"
#include "gui/Icons.h"
#include "gui/NumberEdit.h"
#include "gui/ResultListModel.h"
#include "gui/ResultView.h"
#include "gui/find/FindBar.h"
#include "gui/opportunity/OpportunityIcon.h"
#include "gui/runs/RunProgressBar.h"
#include "screen/WindowPlacement.h"

namespace kwq::gui {

namespace {

// Fonts the controls and the status line prefer, in order; the first one installed is used.
const QStringList kUiFonts = {QStringLiteral("Microsoft YaHei"), QStringLiteral("SimSun"),
                              QStringLiteral("WenQuanYi Zen Hei"),
                              QStringLiteral("Noto Sans CJK SC"),
                              QStringLiteral("Droid Sans Fallback")};
// The first two entries name one font, in Chinese and in Latin letters, because a system may list
// it under either.
const QStringList kStatusFonts = {
    QStringLiteral("幼圆"), QStringLiteral("YouYuan"), QStringLiteral("WenQuanYi Zen Hei"),
    QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Droid Sans Fallback")};
const QColor kStatusColour(236, 63, 19);

// Names a control, places it and makes it known to tests and assistive tools.
template <class Widget>
Widget* Place(Widget* widget, const char* layoutName, int x, int y, int width, int height) {
  // The object name should be unique in the window: Control() returns a single match. The position
  // counts from the parent's corner, not the window's.
  const QString name = QString::fromUtf8(layoutName);
  widget->setObjectName(name);
  widget->setAccessibleDescription(name);
  widget->setGeometry(x, y, width, height);
  return widget;
}

QLabel* MakeLabel(QWidget* parent, const char* layoutName, const char* text, int x, int y,
                  int width, int height) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  // Plain text, so that a text with angle brackets is never read as markup.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setContentsMargins(0, 2, 0, 0);
  return Place(label, layoutName, x, y, width, height);
}

QComboBox* MakeCombo(QWidget* parent, const char* layoutName,
                     std::initializer_list<const char*> items, int selected, int x, int y,
                     int width, int height) {
  auto* combo = new QComboBox(parent);
  for (const char* item : items) combo->addItem(QString::fromUtf8(item));
  // Must come after the items: an index set on an empty box is dropped, and the first item added
  // would then be the selected one.
  combo->setCurrentIndex(selected);
  combo->setEditable(false);
  return Place(combo, layoutName, x, y, width, height);
}

// A one-line edit box, named for screen readers after the label beside it.
template <class Edit>
Edit* MakeEdit(QWidget* parent, const char* layoutName, const QLabel* label, int x, int y,
               int width, int height) {
  auto* edit = new Edit(parent);
  // The label's spaces at either end are dropped. The two boxes of a range are given the same
  // label and so share one accessible name.
  edit->setAccessibleName(label->text().trimmed());
  return Place(edit, layoutName, x, y, width, height);
}

// A group box that screen readers call by its own title: left to Qt, a box inside another
// box is announced with the outer box's title.
QGroupBox* MakeGroupBox(QWidget* parent, const char* layoutName, const char* title, int x, int y,
                        int width, int height) {
  auto* box = new QGroupBox(QString::fromUtf8(title), parent);
  box->setAccessibleName(box->title());
  return Place(box, layoutName, x, y, width, height);
}

QToolButton* MakePictureButton(QWidget* parent, const char* layoutName, const QIcon& icon,
                               const char* caption, int x, int y) {
  auto* button = new QToolButton(parent);
  button->setIcon(icon);
  button->setIconSize(QSize(44, 44));
  button->setAutoRaise(true);
  // The button shows only a picture, so the caption reaches screen readers as its name and mouse
  // users as a tooltip. The visible caption is a separate label that the caller makes.
  button->setAccessibleName(QString::fromUtf8(caption));
  button->setToolTip(QString::fromUtf8(caption));
  return Place(button, layoutName, x, y, 55, 55);
}

}  // namespace

// With CustomizeWindowHint only the title bar parts listed here are asked for; there is no
// maximize button, in keeping with the fixed size. HideFilterPanel() uses filterPanel_, so it has
// to come after BuildFilterPanel().
MainWindow::MainWindow(ResultListModel& model, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      model_(model) {
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(QStringLiteral("市场行情关键词查询"));
  setWindowIcon(WindowIcon());
  // Starts from the inherited font so that its other attributes stay. The size is in pixels
  // because the controls are placed in pixels: a point size would grow with the screen's DPI and
  // overflow them.
  QFont uiFont = font();
  uiFont.setFamilies(kUiFonts);
  uiFont.setPixelSize(12);
  setFont(uiFont);

  BuildTopRow();
  BuildFilterPanel();
  BuildMenu();
  BuildShortcuts();
  HideFilterPanel();
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Show events also come when the window is shown again after being hidden; centring just once
  // leaves it where the seller put it.
  if (centred_) return;
  centred_ = true;
  // Centred on the screen, frame included where the platform reports one, but never with
  // the title bar above or left of the screen.
  if (const QScreen* screen = this->screen()) {
    const QRect available = screen->availableGeometry();
    const QRect frame = frameGeometry();
    // On a 1024-pixel-wide screen starting at 0 the centre is 511, so a frame 1200 wide would
    // start at 511 - 600 = -89; the limits below raise that to 0, and the window runs off the
    // right side instead of the left.
    QPoint topLeft = available.center() - QPoint(frame.width() / 2, frame.height() / 2);
    topLeft.setX(std::max(topLeft.x(), available.left()));
    topLeft.setY(std::max(topLeft.y(), available.top()));
    move(topLeft);
  }
}

// Adds a button with its caption beneath, in the style of the top row. The caption doubles as the
// button's layout name, and with 标签 added as the label's, so it must differ from the captions in
// use. At x = 800 the button covers 800 to 854 and the label 798 to 861. Connecting the button's
// clicked signal is left to the caller.
QToolButton* MainWindow::AddPictureButton(const char* caption, const QIcon& icon, int x) {
  auto* button = MakePictureButton(this, caption, icon, caption, x, 8);
  const QByteArray labelName = QByteArray(caption) + "标签";
  auto* label = MakeLabel(this, labelName.constData(), caption, x - 2, 68, 64, 16);
  label->setContentsMargins(0, 0, 0, 0);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  // A child added to a window that is already on screen stays hidden until it is shown explicitly;
  // before that, the call does no harm, as the child appears together with the window.
  button->show();
  label->show();
  return button;
}

void MainWindow::BuildTopRow() {
  auto* seeds = Place(new QPlainTextEdit(this), "编辑框2", 8, 13, 240, 32);
  seeds->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  seeds->setAccessibleName(QStringLiteral("关键词"));

  auto* search = Place(new QPushButton(QStringLiteral("搜索"), this), "按钮1", 269, 11, 104, 39);
  connect(search, &QPushButton::clicked, this, &MainWindow::searchClicked);

  // Created before the drop-downs, which lie over its right end.
  Place(new QCheckBox(QStringLiteral("仅获取单词数据"), this), "选择框1", 12, 59, 160, 24);
  // The check box reaches from 12 to 171 and this box starts at 141. Siblings made later lie on
  // top, so the drop-down gets the clicks in the shared strip. The last item, the slowest, is
  // chosen at the start.
  MakeCombo(this, "组合框11", {"3秒延时", "5秒延时", "8秒延时", "50-120秒极慢"}, 3, 141, 60, 120,
            20);
  MakeCombo(this, "组合框9", {"最近1天", "最近7天", "最近30天"}, 0, 273, 60, 86, 20);
  MakeCombo(this, "组合框10", {"所有终端", "PC端", "无线端"}, 0, 369, 60, 86, 20);

  auto* showPanel = MakePictureButton(this, "图形按钮10", FilterIcon(), "筛选商品数据", 491, 8);
  connect(showPanel, &QToolButton::clicked, this, &MainWindow::ShowFilterPanel);
  MakeLabel(this, "透明标签12", "筛选商品数据", 485, 68, 73, 16)->setContentsMargins(0, 0, 0, 0);
  auto* exportButton = MakePictureButton(this, "图形按钮6", ExportIcon(), "导出到表格", 628, 8);
  connect(exportButton, &QToolButton::clicked, this, &MainWindow::exportClicked);
  MakeLabel(this, "透明标签8", "导出到表格", 626, 68, 64, 16)->setContentsMargins(0, 0, 0, 0);
  auto* openButton = MakePictureButton(this, "打开表格", OpenIcon(), "打开表格", 713, 8);
  connect(openButton, &QToolButton::clicked, this, &MainWindow::openClicked);
  MakeLabel(this, "打开表格标签", "打开表格", 711, 68, 64, 16)->setContentsMargins(0, 0, 0, 0);

  auto* opportunity = MakePictureButton(this, "机会图", OpportunityIcon(), "机会图", 968, 8);
  connect(opportunity, &QToolButton::clicked, this, &MainWindow::opportunityClicked);
  MakeLabel(this, "机会图标题", "机会图", 977, 68, 40, 16)->setContentsMargins(0, 0, 0, 0);

  auto* signIn =
      Place(new QPushButton(QStringLiteral("点击登录淘宝账号"), this), "按钮2", 1032, 24, 136, 40);
  connect(signIn, &QPushButton::clicked, this, &MainWindow::signInRequested);

  list_ = Place(new ResultView(model_, this), "超级列表框2", 9, 85, 1159, 523);
  list_->setAccessibleName(QStringLiteral("关键词列表"));
  connect(list_, &ResultView::columnClicked, this, &MainWindow::columnClicked);
  connect(list_, &ResultView::rightClicked, this, &MainWindow::ShowListMenu);

  QLabel* status =
      MakeLabel(this, "透明标签5", "关键词处理工具已准备好为您工作。。。", 8, 612, 712, 32);
  // Undoes MakeLabel's wrapping and top alignment: a message too long for the 712 pixels is cut
  // off rather than broken onto a second line.
  status->setWordWrap(false);
  status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  status->setContentsMargins(0, 0, 0, 0);
  QFont statusFont = status->font();
  statusFont.setFamilies(kStatusFonts);
  statusFont.setPixelSize(20);
  status->setFont(statusFont);
  QPalette colours = status->palette();
  colours.setColor(QPalette::WindowText, kStatusColour);
  status->setPalette(colours);

  runProgress_ = new RunProgressBar(this);
  // Below the run's progress, clear of the status line and of the progress itself.
  undoNote_ = MakeLabel(this, "撤销提示", "", 730, 648, 438, 24);
  undoNote_->setAccessibleName(QStringLiteral("撤销提示"));
  undoNote_->setWordWrap(false);
  undoNote_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Stays hidden until ShowUndoNote() is given a text.
  undoNote_->hide();

  // Over the bottom edge of the list, inside its frame.
  findBar_ = new FindBar(list_->ShownRows(), this);
  // The list and the bar share a parent, so these coordinates fit both. The list covers y 85 to
  // 607; the bar gets y = 607 - 32 = 575 and height 32, ending at 606, and x 10 to 1166 inside 9
  // to 1167, which leaves a pixel of frame free on those three sides.
  const QRect rows = list_->geometry();
  findBar_->setGeometry(rows.left() + 1, rows.bottom() - 32, rows.width() - 2, 32);
  connect(findBar_, &FindBar::closed, list_, [this] { list_->setFocus(Qt::OtherFocusReason); });
}

// Positions here count from the enclosing group box. The box for deletion words, at (8, 29) in a
// group at (10, 226) in the panel at (1173, 81), therefore lies at (1191, 336) in the window.
// Moving a group moves its contents along, and hiding the panel hides them too.
void MainWindow::BuildFilterPanel() {
  filterPanel_ = MakeGroupBox(this, "分组框1", "筛选配置", 1173, 81, 339, 528);
  QWidget* panel = filterPanel_;

  const QLabel* minConversion = MakeLabel(panel, "透明标签23", "最低转化率：", 28, 38, 64, 32);
  MakeEdit<NumberEdit>(panel, "编辑框3", minConversion, 103, 40, 72, 32);
  MakeLabel(panel, "透明标签3", "%", 180, 38, 24, 32);
  const QLabel* minPopularity = MakeLabel(panel, "透明标签24", "最低搜索人气：", 15, 79, 80, 32);
  MakeEdit<NumberEdit>(panel, "编辑框4", minPopularity, 103, 81, 72, 32);

  const QLabel* price = MakeLabel(panel, "透明标签1", "直通车价格区间：", 7, 123, 88, 32);
  MakeEdit<QLineEdit>(panel, "编辑框1", price, 103, 124, 72, 32);
  MakeLabel(panel, "透明标签2", "----", 183, 123, 27, 32);
  MakeEdit<QLineEdit>(panel, "编辑框5", price, 223, 123, 72, 32);

  const QLabel* length = MakeLabel(panel, "透明标签4", "字符区间：", 41, 163, 53, 32);
  MakeEdit<QLineEdit>(panel, "编辑框6", length, 103, 164, 72, 32);
  MakeLabel(panel, "透明标签6", "----", 183, 163, 27, 32);
  MakeEdit<QLineEdit>(panel, "编辑框7", length, 223, 163, 72, 32);

  QLabel* howCounted =
      MakeLabel(panel, "透明标签7", "字符计算 汉字：2个字符 空格：1个字符 英文字母：1个字符", 11,
                196, 324, 24);
  QPalette red = howCounted->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  howCounted->setPalette(red);

  auto* start =
      Place(new QPushButton(QStringLiteral("启动筛选"), panel), "按钮3", 208, 48, 107, 39);
  connect(start, &QPushButton::clicked, this, &MainWindow::filterClicked);

  QGroupBox* words = MakeGroupBox(panel, "分组框2", "删除词表", 10, 226, 313, 261);
  auto* wordsEdit = Place(new QPlainTextEdit(words), "编辑框8", 8, 29, 289, 208);
  wordsEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  wordsEdit->setAccessibleName(words->title());

  // The picture first: the label's text starts with spaces so that it clears it.
  auto* arrow = Place(new QLabel(panel), "图片框1", 11, 495, 24, 18);
  arrow->setPixmap(HideArrow());
  arrow->setAccessibleName(QStringLiteral("点击隐藏"));
  // Starts at x 19, over the arrow that spans 11 to 34, and being made later it lies on top. A
  // click on that part of the arrow thus reaches this label and hides the panel as well.
  auto* hide =
      Place(new ClickLabel(QStringLiteral("    点击隐藏"), panel), "透明标签9", 19, 488, 84, 32);
  hide->setTextFormat(Qt::PlainText);
  hide->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // pressed() comes as the button goes down, so the panel goes before it is released.
  connect(hide, &ClickLabel::pressed, this, &MainWindow::HideFilterPanel);
}

void MainWindow::BuildMenu() {
  menu_ = new QMenu(QStringLiteral("列表操作"), this);
  menu_->setObjectName(QStringLiteral("列表操作"));
  // The position of a text is its index in actions_, and the shortcuts pick their action by
  // kDeleteChecked and kCheckAll. The order here must therefore match those constants, or a key
  // would trigger the wrong command. Raising kMenuItemCount without adding a text leaves a null
  // entry and a blank menu item.
  static constexpr std::array<const char*, kMenuItemCount> kTexts = {
      "复制选中", "全选",     "反选", "全部取消选中", "区间勾选",
      "清空",     "删除勾选", "暂停", "停止",         "继续"};
  for (int item = 0; item < kMenuItemCount; ++item) {
    actions_[item] = menu_->addAction(QString::fromUtf8(kTexts[item]));
  }
  extraItems_ = menu_->addSeparator();
  resumeUnfinished_ = menu_->addAction(QStringLiteral("继续未完成的种子"));
  resumeUnfinished_->setObjectName(QStringLiteral("继续未完成的种子"));
  // Greyed out from the start, so it cannot be chosen until it is enabled.
  resumeUnfinished_->setEnabled(false);
  undoAction_ = menu_->addAction(QStringLiteral("撤销"));
  undoAction_->setObjectName(QStringLiteral("撤销"));
  trendAction_ = menu_->addAction(QStringLiteral("关键词趋势"));
  trendAction_->setObjectName(QStringLiteral("关键词趋势"));
  checkBanned_ = menu_->addAction(QStringLiteral("勾选含违禁词的行"));
  checkBanned_->setObjectName(QStringLiteral("勾选含违禁词的行"));
}

void MainWindow::BuildShortcuts() {
  // Window-wide keys; the menu keeps its look. A text box with the focus keeps the keys it
  // edits with (Delete, Ctrl+Z), and Enter in the seed box still starts a new line.
  const auto add = [this](const QKeySequence& keys, auto action) {
    auto* shortcut = new QShortcut(keys, this);
    // The portable form does not depend on the system's language: Ctrl+S is named "Ctrl+S" and the
    // Delete key "Del".
    shortcut->setObjectName(keys.toString(QKeySequence::PortableText));
    connect(shortcut, &QShortcut::activated, this, action);
  };
  add(QKeySequence(Qt::CTRL | Qt::Key_S), [this] { emit exportClicked(); });
  add(QKeySequence(Qt::CTRL | Qt::Key_O), [this] { emit openClicked(); });
  // Going through the menu's action keeps key and menu item one command: whatever is connected to
  // the action runs for both, and the key does nothing while the item is disabled.
  add(QKeySequence(Qt::Key_Delete), [this] { actions_[kDeleteChecked]->trigger(); });
  add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), [this] { actions_[kCheckAll]->trigger(); });
  add(QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { undoAction_->trigger(); });
  add(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { OpenFindBar(); });
  add(QKeySequence(Qt::CTRL | Qt::Key_T), [this] { trendAction_->trigger(); });
}

// Searches children at every depth, so controls inside the filter panel and its inner group are
// found too. Gives nullptr for an unknown name, and for a menu item's name, since actions are not
// widgets.
QWidget* MainWindow::Control(std::string_view name) const {
  return findChild<QWidget*>(FromUtf8(name));
}

// Asks whether the panel would be visible if the window were, so the answer is also right while
// the window is hidden; isVisible() would then say false.
bool MainWindow::FilterPanelShown() const { return filterPanel_->isVisibleTo(this); }

// The window is widened first because KeepFrameOnScreen() measures the frame at its new width.
// Calling this with the panel already open is harmless.
void MainWindow::ShowFilterPanel() {
  SetClientWidth(kWideWidth);
  filterPanel_->show();
  KeepFrameOnScreen();
}

// Also runs from the constructor, when no position has been saved, and then just sets the size and
// hides the panel.
void MainWindow::HideFilterPanel() {
  SetClientWidth(kNarrowWidth);
  // Off the client area it would still show its left edge: the panel starts 5 pixels
  // inside the narrow window. Hidden, its boxes keep their texts.
  filterPanel_->hide();
  // Back where it was before the panel moved it.
  if (positionBeforePanel_) move(*positionBeforePanel_);
  // Forgotten once used, so that hiding again moves nothing and the next opening can save a new
  // position.
  positionBeforePanel_.reset();
}

// popup() returns at once, unlike exec(); the choice arrives through the action's triggered
// signal.
void MainWindow::ShowListMenu(const QPoint& globalPos) { menu_->popup(globalPos); }

// An empty note hides the label, so the same call both shows and clears it.
void MainWindow::ShowUndoNote(const QString& note) {
  undoNote_->setText(note);
  undoNote_->setVisible(!note.isEmpty());
}

void MainWindow::OpenFindBar() { findBar_->Open(); }

void MainWindow::SetClientWidth(int width) {
  // Position and height stay; the seller cannot resize the window.
  setFixedSize(width, kHeight);
}

// Works on the whole frame, title bar and borders included, and on the available area, which
// leaves out a taskbar where the platform reports one.
void MainWindow::KeepFrameOnScreen() {
  const QScreen* screen = this->screen();
  // Before the window is shown its frame has no settled place to correct.
  if (!isVisible() || !screen) return;
  const QRect frame = frameGeometry();
  const QRect available = screen->availableGeometry();
  const screen::Position placed =
      screen::KeepInside({frame.x(), frame.y(), frame.width(), frame.height()},
                         {available.x(), available.y(), available.width(), available.height()});
  const QPoint to(placed.x, placed.y);
  // The frame already fits. Returning before a position is saved means that hiding the panel will
  // not move the window.
  if (to == frame.topLeft()) return;
  // Saved just for the first move: if a window at x 300 was pushed to 100 and this ran again with
  // another move needed, saving anew would lose the 300 that HideFilterPanel() has to restore.
  if (!positionBeforePanel_) positionBeforePanel_ = pos();
  move(to);
}

// Directly connected slots run before the event is handled, while the window and its controls
// still exist. They are told of the closing but are not given the event, so they cannot refuse it.
void MainWindow::closeEvent(QCloseEvent* event) {
  emit closing();
  QWidget::closeEvent(event);
}

}  // namespace kwq::gui
