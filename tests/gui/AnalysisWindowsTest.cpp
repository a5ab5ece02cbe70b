// The analysis buttons and their windows: the root table with its two commands, and the
// title builder with its live coverage, byte count and copy button.

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include "ProgramFixture.h"
#include "gui/GuiText.h"
#include "gui/analysis/RootTableWindow.h"
#include "gui/analysis/TitleBuilderWindow.h"

namespace kwq::gui {
namespace {

// Drives the analysis windows the way a user does: rows go into the running program's list, a
// toolbar button is clicked, and what the window then shows is read back. The fixture's Fill puts
// rows in, its two Open helpers click and wait, and the tests read models, labels and edits. The
// analyses run in the background, so a result may be read only after Busy() has turned false, both
// after opening and after each rebuild. Tests that change the list while a window is open click
// its refresh button before looking again.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// With KWQ_SCREENSHOT_DIR set (a run under Xvfb for the README), saves the window there.
void SaveScreenshot(QWidget* window, const char* file) {
  // Unset and empty both mean no picture, so the calls inside the tests do nothing in an ordinary
  // run. The folder must already exist, because saving an image does not create it and the
  // expectation would fail.
  const QByteArray folder = qgetenv("KWQ_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  EXPECT_TRUE(window->grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + U(file)));
}

// Chinese comes through the input method: one committed character per keystroke.
void Type(QWidget* edit, const QString& text) {
  // One event per UTF-16 unit, which is one Chinese character for the texts used here. sendEvent
  // delivers before it returns, so the edit holds the whole text when the loop ends.
  for (const QChar c : text) {
    QInputMethodEvent event;
    event.setCommitString(QString(c));
    QCoreApplication::sendEvent(edit, &event);
  }
}

// One list row in short form; the keyword is UTF-8 and Fill converts it to GBK. A row written with
// two values is left unchecked.
struct Row {
  const char* keyword;
  const char* popularity;
  bool checked = false;
};

class AnalysisWindowsTest : public ProgramFixture {
 protected:
  // Adds to what the list already holds, so a second call continues the numbering: after three
  // rows the next is number 4. Click price and conversion are the same in every row, which leaves
  // popularity as the only figure that differs between keywords.
  void Fill(std::initializer_list<Row> rows) {
    for (const Row& row : rows) {
      KeywordRow cells;
      cells[kColNumber] = std::to_string(table().RowCount() + 1);
      cells[kColKeyword] = Gbk(row.keyword);
      cells[kColPopularity] = row.popularity;
      cells[kColClickPrice] = "1.5";
      cells[kColConversion] = "2%";
      const int index = table().AppendFullRow(cells);
      if (row.checked) table().SetCheckState(index, 1);
    }
    // Rows go straight into the table, so the list model is flushed once after the last of them,
    // with the check marks already set.
    model().FlushAppends();
  }
  ResultListModel& model() { return program->List(); }
  KeywordTable& table() { return program->Table(); }
  AnalysisTools& tools() { return program->Analysis(); }

  // Clicks the button and returns the window with its first analysis finished, so callers can read
  // rows at once. A test that wants to watch the busy phase has to click the button itself.
  RootTableWindow* OpenRootTable() {
    control<QToolButton>("词根分析")->click();
    RootTableWindow* window = tools().RootTable();
    EXPECT_NE(window, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return !window->Busy(); }, 60000));
    return window;
  }
  TitleBuilderWindow* OpenTitleBuilder() {
    control<QToolButton>("标题组合")->click();
    TitleBuilderWindow* window = tools().TitleBuilder();
    EXPECT_NE(window, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return !window->Busy(); }, 60000));
    return window;
  }
  // The table's rows as "root:keywords" top to bottom.
  static QStringList Roots(RootTableWindow* window) {
    // Read through the view's own model, so the order is the one on screen after sorting.
    QStringList rows;
    const QAbstractItemModel* shown = window->Table()->model();
    for (int row = 0; row < shown->rowCount(); ++row) {
      rows << shown->index(row, RootTableModel::kRoot).data().toString() + QLatin1Char(':') +
                  shown->index(row, RootTableModel::kKeywords).data().toString();
    }
    return rows;
  }
  // Replaces the selection. Each matching row is added with Select, not ClearAndSelect, which
  // would leave just the last match selected. A root that is not in the table is passed over
  // silently.
  static void SelectRoots(RootTableWindow* window, const QStringList& roots) {
    QTableView* table = window->Table();
    table->clearSelection();
    for (int row = 0; row < table->model()->rowCount(); ++row) {
      if (roots.contains(table->model()->index(row, 0).data().toString())) {
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
      }
    }
  }
  template <class Widget>
  static Widget* Child(QWidget* window, const char* name) {
    // Looks the widget up by object name at any depth below the window; a widget of that name but
    // another type is not found.
    auto* widget = window->findChild<Widget*>(U(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
};

TEST_F(AnalysisWindowsTest, ButtonsSitInTheFreeBandWithCaptionsBelow) {
  const struct {
    const char* caption;
    int x;
  } buttons[] = {{"词根分析", 798}, {"标题组合", 883}};
  // The buttons end at y = 8 + 55 = 63, so captions at 68 sit five pixels below them.
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.caption);
    auto* button = control<QToolButton>(b.caption);
    EXPECT_EQ(button->geometry(), QRect(b.x, 8, 55, 55));
    EXPECT_EQ(button->accessibleName(), U(b.caption));
    EXPECT_EQ(button->accessibleDescription(), U(b.caption));
    EXPECT_TRUE(button->isVisible());
    auto* label = control<QLabel>((std::string(b.caption) + "标签").c_str());
    EXPECT_EQ(label->text(), U(b.caption));
    EXPECT_EQ(label->y(), 68);
  }
  // The export button and its caption stay where they were.
  EXPECT_EQ(control("图形按钮6")->geometry(), QRect(628, 8, 55, 55));
  EXPECT_EQ(control("透明标签8")->pos(), QPoint(626, 68));
}

TEST_F(AnalysisWindowsTest, RootTableCountsSortsAndRefreshes) {
  Fill({{"连衣裙女夏季", "100"}, {"连衣裙女", "300"}, {"拖鞋男", "50"}});
  RootTableWindow* window = OpenRootTable();
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->windowFlags() & Qt::Tool);
  // Most popular first: 连衣裙 and 女 400 each, then 夏季 100, then 拖鞋 and 男 50.
  EXPECT_EQ(Roots(window).mid(0, 2), (QStringList{U("连衣裙:2"), U("女:2")}));
  window->Table()->sortByColumn(RootTableModel::kRoot, Qt::AscendingOrder);
  window->Table()->sortByColumn(RootTableModel::kKeywords, Qt::AscendingOrder);
  // Five roots come from the three keywords: 连衣裙, 女, 夏季, 拖鞋 and 男. Ascending by count, the last
  // must be one of the two found twice; which of them is left open.
  EXPECT_EQ(Roots(window).size(), 5);
  EXPECT_TRUE(Roots(window).last().endsWith(U(":2")));

  Fill({{"拖鞋女", "10"}});
  Child<QPushButton>(window, "刷新词根表")->click();
  ASSERT_TRUE(WaitUntil([&] { return !window->Busy(); }));
  EXPECT_TRUE(Roots(window).contains(U("女:3")));
  EXPECT_TRUE(Roots(window).contains(U("拖鞋:2")));
  SaveScreenshot(window, "root-table.png");
}

// A header click sorts by its column, up then down, from the order shown; the selection
// stays on its roots, and a refresh keeps the order chosen.
TEST_F(AnalysisWindowsTest, RootTableHeaderSortsAndTheSelectionFollowsItsRoots) {
  Fill({{"连衣裙女夏季", "100"}, {"连衣裙女", "300"}, {"拖鞋男", "50"}});
  RootTableWindow* window = OpenRootTable();
  QHeaderView* header = window->Table()->horizontalHeader();
  EXPECT_EQ(header->sortIndicatorSection(), RootTableModel::kPopularity);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
  EXPECT_TRUE(header->isSortIndicatorShown());
  const QStringList byPopularity = {U("连衣裙:2"), U("女:2"), U("夏季:1"), U("拖鞋:1"), U("男:1")};
  ASSERT_EQ(Roots(window), byPopularity);
  SelectRoots(window, {U("夏季"), U("男")});
  // Turns selected rows into root texts through the model, so the result tells which roots are
  // selected, not which row numbers. It is sorted because rows come back in no promised order.
  const auto selected = [&] {
    QStringList roots;
    for (const QModelIndex& index : window->Table()->selectionModel()->selectedRows()) {
      roots << ToQString(window->Model()->Root(index.row()).root);
    }
    roots.sort();
    return roots;
  };
  const QStringList chosen = {U("夏季"), U("男")};
  ASSERT_EQ(selected(), chosen);

  // The click goes to the header's viewport, where the sections receive the mouse, five pixels
  // inside the column and at half height.
  const auto clickHeader = [&](int column) {
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
  };
  // By the characters, not by their GBK bytes (连 < 女 < 夏 there).
  const QStringList byRoot = {U("夏季:1"), U("女:2"), U("拖鞋:1"), U("男:1"), U("连衣裙:2")};
  clickHeader(RootTableModel::kRoot);
  EXPECT_EQ(header->sortIndicatorSection(), RootTableModel::kRoot);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
  EXPECT_EQ(Roots(window), byRoot);
  EXPECT_EQ(selected(), chosen);
  clickHeader(RootTableModel::kRoot);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
  QStringList reversed(byRoot.rbegin(), byRoot.rend());
  EXPECT_EQ(Roots(window), reversed);
  EXPECT_EQ(selected(), chosen);
  // Ties keep the order shown: by count, 2 before 1, each in reversed root order.
  clickHeader(RootTableModel::kKeywords);
  // The second click turns the count order to descending. From 连衣裙, 男, 拖鞋, 女, 夏季 the first click
  // gives 男, 拖鞋, 夏季, 连衣裙, 女. Sorting that stably gives the order expected below, while merely
  // reversing it would put 女 before 连衣裙.
  clickHeader(RootTableModel::kKeywords);
  EXPECT_EQ(Roots(window),
            (QStringList{U("连衣裙:2"), U("女:2"), U("男:1"), U("拖鞋:1"), U("夏季:1")}));

  // Coming from another column, the root column starts ascending again, and the refresh must keep
  // that and not fall back to popularity.
  clickHeader(RootTableModel::kRoot);
  Child<QPushButton>(window, "刷新词根表")->click();
  ASSERT_TRUE(WaitUntil([&] { return !window->Busy(); }));
  EXPECT_EQ(Roots(window), byRoot);
}

// The seeds in the seed box are the products the list is about: each is one root.
TEST_F(AnalysisWindowsTest, RootTableKeepsTheSeedBoxsSeedsWhole) {
  Fill({{"蓝莓派女款", "10"}, {"男士蓝莓派", "20"}});
  RootTableWindow* window = OpenRootTable();
  EXPECT_FALSE(Roots(window).contains(U("蓝莓派:2")));

  control<QPlainTextEdit>("编辑框2")->setPlainText(U("蓝莓派\n连衣裙"));
  Child<QPushButton>(window, "刷新词根表")->click();
  ASSERT_TRUE(WaitUntil([&] { return !window->Busy(); }, 60000));
  // As one root it collects 10 + 20 = 30, which puts it first in the opening order by popularity.
  // The other seed occurs in no row.
  EXPECT_EQ(Roots(window).first(), U("蓝莓派:2"));
}

TEST_F(AnalysisWindowsTest, SelectedRootsGoToTheDeletionWordsAndCheckRows) {
  Fill({{"连衣裙女夏季", "100"}, {"连衣裙女", "300"}, {"拖鞋男", "50"}, {"凉鞋", "5"}});
  auto* words = control<QPlainTextEdit>("编辑框8");
  words->setPlainText(U("男"));
  RootTableWindow* window = OpenRootTable();
  SelectRoots(window, {U("男"), U("夏季")});
  Child<QPushButton>(window, "加入删除词表")->click();
  // 男 is already in the box and is not repeated. Its line had no line break at the end, so one
  // must be put in before 夏季, or the two words would run together.
  EXPECT_EQ(words->toPlainText(), U("男\n夏季\n"));
  Child<QPushButton>(window, "加入删除词表")->click();  // nothing new
  EXPECT_EQ(words->toPlainText(), U("男\n夏季\n"));

  // Row 3, 凉鞋, contains neither selected root, so its mark can survive only if the command adds
  // marks without clearing others.
  table().SetCheckState(3, 1);  // checks already made stay
  Child<QPushButton>(window, "勾选包含的行")->click();
  EXPECT_EQ(table().GetCheckState(0), 1);  // 夏季
  EXPECT_EQ(table().GetCheckState(1), 0);
  EXPECT_EQ(table().GetCheckState(2), 1);  // 男
  EXPECT_EQ(table().GetCheckState(3), 1);
}

TEST_F(AnalysisWindowsTest, TitleFromCheckedRowsFollowsEveryKeystroke) {
  Fill({{"连衣裙女", "300", true}, {"连衣裙夏季", "100", true}, {"拖鞋男", "500"}});
  TitleBuilderWindow* window = OpenTitleBuilder();
  EXPECT_TRUE(window->windowFlags() & Qt::Tool);
  // Only the checked rows: 拖鞋男, the most popular, is not among them.
  EXPECT_EQ(window->TitleEdit()->text(), U("连衣裙女夏季"));
  // Bytes are counted as GBK, two per Chinese character: six characters make 12.
  EXPECT_EQ(window->ByteCount()->text(), U("12 字节"));
  EXPECT_EQ(window->Covered()->rowCount(), 2);
  EXPECT_EQ(window->CoveredSummary()->text(), U("已覆盖 2 个关键词，搜索人气合计 400"));
  SaveScreenshot(window, "title-builder.png");

  window->TitleEdit()->clear();
  // Without 夏季 the second keyword is no longer covered, so the sum drops from 400 to 300 and that
  // keyword moves to the uncovered list with its popularity.
  Type(window->TitleEdit(), U("连衣裙女"));
  EXPECT_EQ(window->ByteCount()->text(), U("8 字节"));
  EXPECT_EQ(window->CoveredSummary()->text(), U("已覆盖 1 个关键词，搜索人气合计 300"));
  EXPECT_EQ(window->Uncovered()->index(0).data().toString(), U("连衣裙夏季  (100)"));
  EXPECT_FALSE(window->ByteCount()->styleSheet().contains(U("red")));

  window->TitleEdit()->setText(QString(30, QChar(0x88D9)));  // 30 x 裙: 60 bytes
  EXPECT_EQ(window->ByteCount()->text(), U("60 字节"));
  EXPECT_FALSE(window->ByteCount()->styleSheet().contains(U("red")));
  // The limit itself is allowed: 60 bytes stay unmarked, and the single-byte letter makes 61, the
  // first length shown in red.
  QTest::keyClicks(window->TitleEdit(), U("a"));
  EXPECT_EQ(window->ByteCount()->text(), U("61 字节"));
  EXPECT_TRUE(window->ByteCount()->styleSheet().contains(U("red")));

  // Set by hand, so the copy must come from the edit as it stands and not from the last title
  // built.
  window->TitleEdit()->setText(U("拖鞋连衣裙女"));
  Child<QPushButton>(window, "复制标题")->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), U("拖鞋连衣裙女"));
}

TEST_F(AnalysisWindowsTest, TitleIsAboutTheCoreWordOnly) {
  Fill({{"牛仔裤女夏季", "500"},
        {"牛仔裤女宽松", "400"},
        {"卫衣女宽松", "300"},
        {"卫衣女夏季", "200"},
        {"风衣女长款", "100"},
        {"卫衣牛仔裤套装", "1000"}});  // two products: never in a title about one
  TitleBuilderWindow* window = OpenTitleBuilder();
  // By default the most popular product noun.
  EXPECT_EQ(window->CoreWord()->text(), U("牛仔裤"));
  EXPECT_EQ(window->TitleEdit()->text(), U("牛仔裤女夏季宽松"));

  // Typing another core word rebuilds around it at once.
  window->CoreWord()->selectAll();
  Type(window->CoreWord(), U("卫衣"));
  ASSERT_TRUE(WaitUntil([&] { return !window->Busy(); }, 60000));
  EXPECT_EQ(window->TitleEdit()->text(), U("卫衣女宽松夏季"));
  // 重新组合 keeps it.
  window->findChild<QPushButton*>(U("重新组合"))->click();
  ASSERT_TRUE(WaitUntil([&] { return !window->Busy(); }, 60000));
  EXPECT_EQ(window->CoreWord()->text(), U("卫衣"));
  EXPECT_EQ(window->TitleEdit()->text(), U("卫衣女宽松夏季"));
}

TEST_F(AnalysisWindowsTest, EmptyListAndKeywordsWithoutPopularity) {
  RootTableWindow* roots = OpenRootTable();
  EXPECT_EQ(roots->Model()->rowCount(), 0);
  TitleBuilderWindow* title = OpenTitleBuilder();
  EXPECT_EQ(title->TitleEdit()->text(), QString());
  EXPECT_EQ(title->ByteCount()->text(), U("0 字节"));

  // Keywords without popularity still count as roots and as covered, while the row with an empty
  // keyword adds nothing: three rows give two of each.
  Fill({{"女", ""}, {"男", ""}, {"", ""}});
  Child<QPushButton>(roots, "刷新词根表")->click();
  ASSERT_TRUE(WaitUntil([&] { return !roots->Busy(); }));
  EXPECT_EQ(roots->Model()->rowCount(), 2);
  Child<QPushButton>(title, "重新组合")->click();
  ASSERT_TRUE(WaitUntil([&] { return !title->Busy(); }));
  EXPECT_EQ(title->Covered()->rowCount(), 2);
}

// 100,000 rows: the analyses run while the UI thread keeps handling events.
TEST_F(AnalysisWindowsTest, LargeListIsAnalysedOffTheUiThread) {
  const char* nouns[] = {"连衣裙", "拖鞋", "T恤", "保温杯", "冲锋衣"};
  const char* modifiers[] = {"女", "男", "夏季", "韩版", "宽松", "胖mm", "泡泡袖", "便携"};
  std::vector<KeywordRow> rows(100000);
  for (int i = 0; i < 100000; ++i) {
    rows[i][kColNumber] = std::to_string(i + 1);
    // The row number at the end makes every keyword different: i = 13 gives 保温杯, 胖mm, 男 and 13.
    // The nouns and modifiers repeat, so the roots still gather many rows.
    rows[i][kColKeyword] = Gbk(std::string(nouns[i % 5]) + modifiers[i % 8] + modifiers[i / 8 % 8] +
                               std::to_string(i));
    rows[i][kColPopularity] = std::to_string(100000 - i);
    table().AppendFullRow(rows[i]);
  }
  model().FlushAppends();

  int ticksWhileBusy = 0;
  QTimer ticker;
  control<QToolButton>("词根分析")->click();
  RootTableWindow* roots = tools().RootTable();
  // A zero-interval timer fires whenever the event loop comes round, and each tick counts only
  // while the window is busy. Had the analysis run inside the click, no tick would find it busy
  // and the count would stay 0.
  QObject::connect(&ticker, &QTimer::timeout, [&] { ticksWhileBusy += roots->Busy(); });
  ticker.start(0);
  ASSERT_TRUE(WaitUntil([&] { return !roots->Busy(); }, 120000));
  EXPECT_GT(ticksWhileBusy, 0);
  EXPECT_GT(roots->Model()->rowCount(), 100);

  control<QToolButton>("标题组合")->click();
  TitleBuilderWindow* title = tools().TitleBuilder();
  ASSERT_TRUE(WaitUntil([&] { return !title->Busy(); }, 120000));
  EXPECT_FALSE(title->TitleEdit()->text().isEmpty());
  // No row is checked, so the whole list is analysed, and the covered and uncovered lists together
  // must hold at least 100,000 keywords.
  EXPECT_GT(title->Covered()->rowCount() + title->Uncovered()->rowCount(), 99999);
}

}  // namespace
}  // namespace kwq::gui
