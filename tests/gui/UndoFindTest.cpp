// Undo of the row-removing commands, the find bar and the window's keys, on the real window.

#include <QAbstractItemModelTester>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ProgramFixture.h"
#include "gui/GuiText.h"
#include "gui/ResultView.h"
#include "gui/find/FindBar.h"
#include "gui/find/KeywordFindModel.h"
#include "listtools/SelectionCommands.h"

namespace kwq::gui {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The table and the view are checked separately here: table() holds the stored rows, while Shown()
// reads what the list displays. The two may differ when rows are not yet announced or the find bar
// hides some.
class UndoFindTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    // Window-wide keys reach only the active window.
    window().activateWindow();
    // Activation is asynchronous, so a key sent before the window is active could miss its
    // window-wide shortcut.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  }
  // Rows numbered from 1 with these keywords and popularities, every second one checked.
  void Fill(const std::vector<std::pair<std::string, std::string>>& rows) {
    for (const auto& [keyword, popularity] : rows) {
      KeywordRow cells;
      // Numbering continues across calls: after five rows, the next Fill starts at "6".
      cells[kColNumber] = std::to_string(table().RowCount() + 1);
      cells[kColKeyword] = Gbk(keyword);
      cells[kColPopularity] = popularity;
      const int row = table().AppendFullRow(cells);
      // The index is zero-based, so odd indices are checked: of five rows, the second and fourth.
      table().SetCheckState(row, row % 2);
    }
    // Announces the appended rows now, so a test can read the view right after Fill returns.
    model().FlushAppends();
  }
  ResultListModel& model() { return program->List(); }
  KeywordTable& table() { return program->Table(); }
  ResultView* view() { return window().List(); }
  FindBar* bar() { return window().Finder(); }
  QLabel* note() { return control<QLabel>("撤销提示"); }
  void Key(int key, Qt::KeyboardModifiers modifiers = {}) {
    // The key goes to whichever widget has the focus, so a test sets the focus first to choose who
    // handles it. The window itself is only the fallback when nothing has it.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window(),
                    Qt::Key(key), modifiers);
  }
  // The keywords the view shows, top to bottom.
  QStringList Shown() {
    QStringList keywords;
    // Goes through the model set on the view, not model(), so rows hidden by the find bar are left
    // out and the order is the one displayed.
    for (int row = 0; row < view()->model()->rowCount(); ++row) {
      keywords << view()->model()->index(row, kColKeyword).data().toString();
    }
    return keywords;
  }
};

// Rows a search has appended but the view has not shown yet are cleared and come back too.
TEST_F(UndoFindTest, ClearWithUndoTakesRowsNotYetShown) {
  Fill({{"a", "1"}, {"b", "2"}});
  KeywordRow late;
  late[kColNumber] = "3";
  late[kColKeyword] = "c";
  table().AppendFullRow(late);  // not yet announced to the view
  const std::vector<ListRow> before = table().ReadRows();
  ASSERT_EQ(before.size(), 3u);

  window().MenuAction(MainWindow::kClearList)->trigger();
  EXPECT_EQ(table().RowCount(), 0);
  EXPECT_EQ(view()->model()->rowCount(), 0);
  // The count is 3 although only two rows had been announced, so it comes from the table and not
  // from the view.
  EXPECT_EQ(note()->text(), U("已删除 3 行，按 Ctrl+Z 撤销"));

  window().UndoAction()->trigger();
  EXPECT_EQ(table().ReadRows(), before);
  EXPECT_EQ(Shown(), (QStringList{U("a"), U("b"), U("c")}));
}

TEST_F(UndoFindTest, CtrlZAfterClearBringsBackEveryRowAndTheNoteGoesWithTheNextCommand) {
  Fill({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}});
  // A full copy, check states included, so the comparisons after each undo also catch a row that
  // returns in the wrong place or unchecked.
  const std::vector<ListRow> before = table().ReadRows();
  view()->setFocus();

  window().MenuAction(MainWindow::kClearList)->trigger();
  EXPECT_EQ(table().RowCount(), 0);
  ASSERT_TRUE(note()->isVisible());
  EXPECT_EQ(note()->text(), U("已删除 5 行，按 Ctrl+Z 撤销"));
  EXPECT_TRUE(dialogs.messages.isEmpty()) << "清空 says nothing, as before";

  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(table().ReadRows(), before);
  EXPECT_EQ(Shown(), (QStringList{U("a"), U("b"), U("c"), U("d"), U("e")}));
  EXPECT_FALSE(note()->isVisible());

  // Scattered rows back through the menu's 撤销.
  window().MenuAction(MainWindow::kDeleteChecked)->trigger();
  // Fill checked b and d, at indices 1 and 3. The undo below therefore has to put each one back
  // between rows that stayed, not append them at the end.
  EXPECT_EQ(Shown(), (QStringList{U("a"), U("c"), U("e")}));
  EXPECT_FALSE(note()->isVisible()) << "删除勾选 leaves no note";
  window().UndoAction()->trigger();
  EXPECT_EQ(table().ReadRows(), before);
  EXPECT_EQ(Shown(), (QStringList{U("a"), U("b"), U("c"), U("d"), U("e")}));
}

TEST_F(UndoFindTest, AFilterRemovingMoreThanAHundredRowsLeavesTheNoteAndIsUndone) {
  std::vector<std::pair<std::string, std::string>> rows;
  for (int i = 0; i < 150; ++i) rows.push_back({"k" + std::to_string(i), std::to_string(i)});
  Fill(rows);
  const std::vector<ListRow> before = table().ReadRows();
  window().ShowFilterPanel();
  // Popularities run from 0 to 149, so a bound of 120 removes 0 to 119, which is 120 rows, and
  // keeps 120 to 149, which is 30.
  control<QLineEdit>("编辑框4")->setText(QStringLiteral("120"));
  QTest::mouseClick(control<QPushButton>("按钮3"), Qt::LeftButton);
  // The filter runs on a worker thread, so the table is read only once no worker is running.
  ASSERT_TRUE(WaitUntil([&] { return program->Workers().Running() == 0; }));
  EXPECT_EQ(dialogs.messages, QStringList{U("筛选完成")});
  EXPECT_EQ(table().RowCount(), 30);
  ASSERT_TRUE(note()->isVisible());
  EXPECT_EQ(note()->text(), U("已删除 120 行，按 Ctrl+Z 撤销"));

  // A focused line edit would take Ctrl+Z as its own text undo, so the list gets the focus first.
  view()->setFocus();
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(table().ReadRows(), before);
}

TEST_F(UndoFindTest, FindBarNarrowsAndWidensTheViewAndEscShowsEveryRow) {
  Fill({{"Red dress", "1"},
        {"blue DRESS", "2"},
        {"连衣裙", "3"},
        {"dressing table", "4"},
        {"shoes", "5"}});
  // Stays attached for the rest of the test and checks that the model's signals and indexes remain
  // consistent while rows are hidden, shown again and appended.
  QAbstractItemModelTester tester(view()->model(),
                                  QAbstractItemModelTester::FailureReportingMode::QtTest);
  view()->setFocus();
  Key(Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(bar()->isVisible());
  ASSERT_EQ(QApplication::focusWidget(), bar()->Box());
  EXPECT_GE(bar()->geometry().top(), view()->geometry().top());
  EXPECT_LE(bar()->geometry().bottom(), view()->geometry().bottom());

  // Matching ignores case but not spaces: "DRESS " finds nothing, because two keywords end at that
  // word and in the third an "i" follows it. Repeating "DRESS" after it shows that the view widens
  // again from no rows.
  const struct {
    const char* typed;  // the box's text after this step
    QStringList shown;
    const char* count;
  } steps[] = {
      {"DRESS", {U("Red dress"), U("blue DRESS"), U("dressing table")}, "已显示 3 / 5 行"},
      {"DRESS ", {}, "已显示 0 / 5 行"},
      {"DRESS", {U("Red dress"), U("blue DRESS"), U("dressing table")}, "已显示 3 / 5 行"},
      {"衣", {U("连衣裙")}, "已显示 1 / 5 行"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.typed);
    // Each step starts from an empty box, so ASCII text is matched anew at every keystroke.
    bar()->Box()->clear();
    const QString typed = U(step.typed);
    // QTest::keyClicks can only imitate keys for Latin characters. The first character decides for
    // the whole string, so a step's text must not be empty or mix scripts.
    if (typed.front().unicode() < 128) {
      QTest::keyClicks(bar()->Box(), typed);
    } else {
      bar()->Box()->insert(typed);  // as an input method enters it
    }
    EXPECT_EQ(Shown(), step.shown);
    EXPECT_EQ(bar()->CountText(), U(step.count));
  }

  // Rows arriving while the bar is open are shown when they match.
  bar()->Box()->setText(QStringLiteral("dress"));
  Fill({{"new dress", "6"}, {"hat", "7"}});
  EXPECT_EQ(Shown().last(), U("new dress"));
  // "new dress" raises both numbers, "hat" only the total: 3 / 5 becomes 4 / 7.
  EXPECT_EQ(bar()->CountText(), U("已显示 4 / 7 行"));

  Key(Qt::Key_Escape);
  EXPECT_FALSE(bar()->isVisible());
  EXPECT_EQ(Shown().size(), 7);
  EXPECT_TRUE(bar()->Box()->text().isEmpty());
}

// The view judges every keyword at once when the text is set; whatever the list does then
// (rows deleted, appended where deleted rows stood, put back, sorted) the rows shown are
// those whose keyword holds the text.
TEST_F(UndoFindTest, ShownRowsFollowDeletionsArrivalsUndoAndSortWhileFinding) {
  Fill({{"dress a", "4"}, {"shoes", "3"}, {"dress b", "2"}, {"hat", "1"}});  // 2nd, 4th checked
  QAbstractItemModelTester tester(view()->model(),
                                  QAbstractItemModelTester::FailureReportingMode::QtTest);
  view()->setFocus();
  Key(Qt::Key_F, Qt::ControlModifier);
  QTest::keyClicks(bar()->Box(), QStringLiteral("dress"));
  ASSERT_EQ(Shown(), (QStringList{U("dress a"), U("dress b")}));

  view()->setFocus();
  Key(Qt::Key_Delete);  // shoes and hat go
  // The new rows take the indexes of rows judged before: the first matched, the second not.
  Fill({{"cap", "6"}, {"red dress", "5"}});
  EXPECT_EQ(Shown(), (QStringList{U("dress a"), U("dress b"), U("red dress")}));
  EXPECT_EQ(bar()->CountText(), U("已显示 3 / 4 行"));

  Key(Qt::Key_Z, Qt::ControlModifier);  // shoes and hat come back between them
  ASSERT_EQ(table().RowCount(), 6);
  EXPECT_EQ(Shown(), (QStringList{U("dress a"), U("dress b"), U("red dress")}));

  // A sort moves the rows shown with their keywords, in their new order.
  emit window().columnClicked(kColPopularity);
  QStringList expected;
  for (const ListRow& row : table().ReadRows()) {
    const QString keyword = ToQString(row.cells[kColKeyword]);
    if (keyword.contains(QStringLiteral("dress"))) expected << keyword;
  }
  ASSERT_EQ(expected.size(), 3);
  EXPECT_NE(expected, (QStringList{U("dress a"), U("dress b"), U("red dress")}))
      << "the sort moved the rows";
  EXPECT_EQ(Shown(), expected) << "right after the click (a small list sorts at once)";
  bar()->Box()->setText(QStringLiteral("dres"));
  EXPECT_EQ(Shown(), expected);

  // Typing on narrows what matched before, but a keyword rewritten meanwhile is judged anew.
  ASSERT_FALSE(ToQString(table().GetCellText(0, kColKeyword)).contains(U("dres")));
  table().WriteColumn(kColKeyword, {Gbk("dressy hat")});
  bar()->Box()->setText(QStringLiteral("dress"));
  EXPECT_EQ(Shown().front(), U("dressy hat"));
  EXPECT_EQ(Shown().size(), 4);
}

// The rule while the view is narrowed: every command works on the whole list.
TEST_F(UndoFindTest, CommandsWorkOnTheWholeListWhileTheViewIsNarrowed) {
  Fill({{"dress a", "1"}, {"shoes", "2"}, {"dress b", "3"}, {"hat", "4"}});
  const std::vector<ListRow> before = table().ReadRows();
  view()->setFocus();
  Key(Qt::Key_F, Qt::ControlModifier);
  QTest::keyClicks(bar()->Box(), QStringLiteral("dress"));
  ASSERT_EQ(Shown(), (QStringList{U("dress a"), U("dress b")}));

  view()->setFocus();
  Key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);  // 全选
  EXPECT_EQ(CheckedRows(table()), (std::vector<int>{0, 1, 2, 3}));
  Key(Qt::Key_Delete);  // 删除勾选, hidden rows included
  EXPECT_EQ(table().RowCount(), 0);
  EXPECT_TRUE(Shown().isEmpty());

  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(table().RowCount(), 4);
  std::vector<ListRow> after = table().ReadRows();
  // The deleted rows return checked, as they were when removed, while the earlier copy has only
  // indices 1 and 3 checked. Clearing the state on both sides leaves cells and order to compare.
  for (ListRow& row : after) row.checkState = 0;  // 全选 is not undone, only the deletion
  std::vector<ListRow> expected = before;
  for (ListRow& row : expected) row.checkState = 0;
  EXPECT_EQ(after, expected);
  EXPECT_EQ(Shown(), (QStringList{U("dress a"), U("dress b")})) << "the view stays narrowed";
}

TEST_F(UndoFindTest, WindowKeysRunTheirCommandsAndTextBoxesKeepTheirOwn) {
  Fill({{"a", "1"}, {"b", "2"}});
  view()->setFocus();

  Key(Qt::Key_S, Qt::ControlModifier);  // export: the save dialog, cancelled
  EXPECT_EQ(dialogs.saveDialogs, 1);
  Key(Qt::Key_O, Qt::ControlModifier);  // 打开表格: the open dialog, cancelled
  EXPECT_EQ(dialogs.openDialogs, 1);

  // In the seed box Enter starts a new line and Delete deletes text, not rows.
  auto* seeds = control<QPlainTextEdit>("编辑框2");
  seeds->setFocus();
  QTest::keyClicks(seeds, QStringLiteral("ab"));
  Key(Qt::Key_Return);
  QTest::keyClicks(seeds, QStringLiteral("c"));
  EXPECT_EQ(seeds->toPlainText(), QStringLiteral("ab\nc"));
  // Delete removes the character after the cursor, so the cursor must leave the end of the text
  // for the key to have an effect.
  seeds->moveCursor(QTextCursor::Start);
  Key(Qt::Key_Delete);
  EXPECT_EQ(seeds->toPlainText(), QStringLiteral("b\nc"));
  // Row b is checked, so a Delete that reached the list would have left one row.
  EXPECT_EQ(table().RowCount(), 2);

  view()->setFocus();
  Key(Qt::Key_Delete);  // row 1 is checked
  EXPECT_EQ(table().RowCount(), 1);
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(table().RowCount(), 2);
  // The single deletion was the only entry and Ctrl+Z used it up; typing in the seed box added
  // none.
  EXPECT_EQ(program->Undo().Size(), 0u);
}

}  // namespace
}  // namespace kwq::gui
