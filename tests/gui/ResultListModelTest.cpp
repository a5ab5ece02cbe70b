// The result list on the real window: the model under Qt's model tester, calls from
// workers, batched appends, check-box events, selection, and the right-click menu.

#include <QAbstractItemModelTester>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QThread>

#include "ProgramFixture.h"
#include "WorkerThread.h"
#include "gui/ResultView.h"
#include "gui/find/KeywordFindModel.h"
#include "listtools/ColumnSort.h"
#include "text/Text.h"

namespace kwq::gui {
namespace {

using ::testing::ElementsAre;

KeywordRow Row(int number, const char* keyword) {
  KeywordRow cells;
  cells[kColNumber] = std::to_string(number);
  cells[kColKeyword] = Gbk(keyword);
  cells[kColPopularity] = std::to_string(number * 10);
  return cells;
}

// Fails the test on any complaint of the model tester.
class TesterMessages {
 public:
  TesterMessages() { previous_ = qInstallMessageHandler(&TesterMessages::Handle); }
  ~TesterMessages() { qInstallMessageHandler(previous_); }
  static QStringList& Complaints() {
    static QStringList complaints;
    return complaints;
  }

 private:
  static void Handle(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg) Complaints() << message;
  }
  QtMessageHandler previous_;
};

class ResultListTest : public ProgramFixture {
 protected:
  ResultListModel& model() { return program->List(); }
  KeywordTable& table() { return program->Table(); }
  ResultView* view() { return window().List(); }
  // A row of the list as the view shows it.
  QModelIndex shown(int row, int column) { return view()->ShownRows().ViewIndex(row, column); }
  void Fill(int count) {
    for (int i = 0; i < count; ++i)
      table().AppendFullRow(Row(i + 1, ("w" + std::to_string(i)).c_str()));
    model().FlushAppends();
  }
};

TEST_F(ResultListTest, ModelPassesTheModelTesterThroughEveryKindOfChange) {
  TesterMessages messages;
  TesterMessages::Complaints().clear();
  QAbstractItemModelTester tester(&model(),
                                  QAbstractItemModelTester::FailureReportingMode::Warning);

  ASSERT_TRUE(RunOnWorker([&] {
    for (int i = 0; i < 300; ++i)
      table().AppendFullRow(Row(i + 1, ("k" + std::to_string(i)).c_str()));
    table().AppendFullRow(KeywordRow{"301", Gbk("末行")});
    // Every row's cost, the last one still waiting for its batch.
    table().WriteColumn(kColCost, std::vector<Text>(301, "1"));
  }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return model().rowCount() == 301; }));
  table().SetCheckState(3, 1);
  table().SetCheckStates({1, 0, 1});
  table().SetColumnTitle(2, Gbk("搜索人气↓"));
  model().SelectRow(7);
  std::vector<int> reversed(301);
  for (int i = 0; i < 301; ++i) reversed[i] = 300 - i;
  table().PermuteRows(reversed);
  table().DeleteRows({0});
  table().DeleteRows({1, 2, 3});         // one block
  table().DeleteRows({0, 10, 20, 250});  // scattered
  std::vector<PlacedRow> taken = table().TakeRows({2, 30, 31, 100});
  table().AppendFullRow(Row(1, "meanwhile"));       // still waiting for its batch
  table().InsertRows(std::move(taken));             // scattered
  table().InsertRows(table().TakeRows({5, 6, 7}));  // one block
  table().WriteColumn(kColNumber, {"a", "b", "c"});
  int judgedAndDeleted = 0;
  ASSERT_TRUE(RunOnWorker([&] {
    judgedAndDeleted = static_cast<int>(
        table()
            .DeleteRowsWhere([](const KeywordRow& row) { return row[kColKeyword].ends_with('7'); })
            .size());
  }));
  EXPECT_EQ(judgedAndDeleted, 29);  // k7, k17, ..., k287, k297 less the ones already gone
  EXPECT_EQ(table().FindKeyword("k77"), -1);
  EXPECT_EQ(model().rowCount(), table().RowCount());
  table().RenumberRows();
  table().AppendFullRow(Row(1, "new"));
  table().DeleteAllRows();
  table().AppendFullRow(Row(1, "again"));
  model().FlushAppends();

  EXPECT_EQ(model().rowCount(), 1);
  EXPECT_TRUE(TesterMessages::Complaints().isEmpty())
      << TesterMessages::Complaints().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ResultListTest, WorkerCallsRunOnTheUiThreadAndTakeEffectAtOnce) {
  std::vector<int> indexes;
  Text readBack;
  int count = 0;
  ASSERT_TRUE(RunOnWorker([&] {
    indexes.push_back(table().AppendFullRow(KeywordRow{"1"}));
    indexes.push_back(table().AppendFullRow(KeywordRow{"2"}));
    table().WriteColumn(kColKeyword, {"", Gbk("连衣裙")});
    readBack = table().GetCellText(1, kColKeyword);
    count = table().RowCount();
    indexes.push_back(table().AppendRowsIfNewKeyword({Row(3, " 连衣裙 ")}, 3).at(0));
    indexes.push_back(table().FindKeyword(Gbk("连衣裙")));
  }));
  EXPECT_THAT(indexes, ElementsAre(0, 1, -1, 1));
  EXPECT_EQ(readBack, Gbk("连衣裙"));
  EXPECT_EQ(count, 2);
  // Out-of-range operations read empty and write nothing.
  EXPECT_EQ(table().GetCellText(-1, 1), "");
  EXPECT_EQ(table().GetCheckState(7), -1);
  table().SetCheckState(7, 1);
  table().DeleteRows({7});
  EXPECT_EQ(table().RowCount(), 2);
}

TEST_F(ResultListTest, AppendsReachTheViewInBatches) {
  QSignalSpy inserted(&model(), &QAbstractItemModel::rowsInserted);
  constexpr int kRows = 5000;
  ASSERT_TRUE(RunOnWorker([&] {
    for (int i = 0; i < kRows; ++i)
      table().AppendFullRow(Row(i + 1, ("b" + std::to_string(i)).c_str()));
    // The worker sees every row at once, whatever the view has been told.
    EXPECT_EQ(table().RowCount(), kRows);
  }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return model().rowCount() == kRows; }));
  EXPECT_LT(inserted.count(), kRows / 10);
  EXPECT_EQ(model().index(kRows - 1, kColKeyword).data().toString(), QStringLiteral("b4999"));
}

TEST_F(ResultListTest, OnlyTheSellersGesturesRaiseCheckToggled) {
  Fill(5);
  QSignalSpy toggled(&model(), &ResultListModel::checkToggled);
  // Program writes, from the UI thread and from a worker, are silent.
  table().SetCheckState(1, 1);
  ASSERT_TRUE(RunOnWorker([&] { table().SetCheckState(2, 1); }));
  table().SetCheckStates({1});
  EXPECT_EQ(toggled.count(), 0);
  EXPECT_EQ(model().index(1, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);

  // A left click on the box toggles it and reports the new state.
  const QPoint box3 = view()->CheckBoxRect(3).center();
  QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, box3);
  ASSERT_EQ(toggled.count(), 1);
  EXPECT_EQ(toggled.at(0), (QVariantList{3, 1}));
  EXPECT_EQ(table().GetCheckState(3), 1);

  // A right click on the box reports the unchanged state.
  QTest::mousePress(view()->viewport(), Qt::RightButton, {}, box3);
  QTest::mouseRelease(view()->viewport(), Qt::RightButton, {}, box3);
  ASSERT_EQ(toggled.count(), 2);
  EXPECT_EQ(toggled.at(1), (QVariantList{3, 1}));

  // The space bar toggles the focused row, from whichever column is current.
  view()->setCurrentIndex(shown(4, kColKeyword));
  QTest::keyClick(view(), Qt::Key_Space);
  ASSERT_EQ(toggled.count(), 3);
  EXPECT_EQ(toggled.at(2), (QVariantList{4, 1}));
  QTest::keyClick(view(), Qt::Key_Space);
  EXPECT_EQ(toggled.at(3), (QVariantList{4, 0}));

  // A click on a row away from its box does not touch the box.
  QTest::mouseClick(view()->viewport(), Qt::LeftButton, {},
                    view()->visualRect(shown(2, kColKeyword)).center());
  EXPECT_EQ(toggled.count(), 4);
  EXPECT_EQ(table().GetCheckState(2), 1);
}

TEST_F(ResultListTest, RightClickAnywhereOnTheRowsOpensTheListMenu) {
  Fill(2);
  const QPoint spots[] = {view()->visualRect(shown(1, 3)).center(),
                          QPoint(600, 400)};  // below the last row
  for (const QPoint& spot : spots) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, spot, view()->viewport()->mapToGlobal(spot));
    QApplication::sendEvent(view()->viewport(), &event);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().ListMenu()->isVisible(); }));
    window().ListMenu()->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window().ListMenu()->isVisible(); }));
  }
}

TEST_F(ResultListTest, SelectionIsSharedBetweenSellerAndProgram) {
  Fill(60);
  EXPECT_EQ(model().CurrentSelection(), -1);

  QTest::mouseClick(view()->viewport(), Qt::LeftButton, {},
                    view()->visualRect(shown(4, kColKeyword)).center());
  EXPECT_EQ(model().CurrentSelection(), 4);

  model().SelectRow(2);
  EXPECT_THAT(view()->selectionModel()->selectedRows(), ElementsAre(shown(2, 0)));

  table().DeleteRows({0});  // the selected row moves up with the rest
  EXPECT_EQ(model().CurrentSelection(), 1);
  EXPECT_THAT(view()->selectionModel()->selectedRows(), ElementsAre(shown(1, 0)));
  table().DeleteRows({0, 5, 9});  // scattered, the selected row survives
  EXPECT_EQ(model().CurrentSelection(), 0);
  EXPECT_THAT(view()->selectionModel()->selectedRows(), ElementsAre(shown(0, 0)));

  model().SelectRow(-1);
  EXPECT_TRUE(view()->selectionModel()->selectedRows().isEmpty());
  EXPECT_EQ(model().CurrentSelection(), -1);

  const int last = table().RowCount() - 1;
  model().ScrollToRow(last);
  EXPECT_TRUE(view()->viewport()->rect().intersects(view()->visualRect(shown(last, 0))));
  EXPECT_GT(view()->verticalScrollBar()->value(), 0);
}

TEST_F(ResultListTest, SelectionFollowsRowsTakenAndPutBack) {
  Fill(6);
  model().SelectRow(5);
  std::vector<PlacedRow> taken = table().TakeRows({4, 1, 3});
  EXPECT_EQ(model().CurrentSelection(), 2);
  table().AppendFullRow(Row(7, "new"));
  table().InsertRows(std::move(taken));
  EXPECT_EQ(model().CurrentSelection(), 5);
  EXPECT_THAT(view()->selectionModel()->selectedRows(), ElementsAre(shown(5, 0)));
  table().DeleteRows({5});
  EXPECT_EQ(model().CurrentSelection(), -1);
  // A selection above every deleted row stays where it is.
  model().SelectRow(0);
  table().DeleteRows({2, 4});
  EXPECT_EQ(model().CurrentSelection(), 0);
}

// Rows taken and put back, in every shape, leave the list, the selection and the item values
// as they were, with rows appended meanwhile at the end.
TEST_F(ResultListTest, RowsPutBackRestoreRowsSelectionAndItemValues) {
  const struct {
    const char* name;
    std::vector<int> taken;
    int selected;
  } cases[] = {
      {"scattered around the selection", {0, 2, 3, 7, 11}, 5},
      {"one block above it", {1, 2, 3}, 6},
      {"the selected row among them", {4, 5, 9}, 5},
      {"the last rows", {10, 11}, 2},
      {"every row", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    table().DeleteAllRows();
    Fill(12);
    // Two sorts, each marking the row selected then (item value 1).
    model().SelectRow(3);
    SortRowsByColumn(table(), kColPopularity, false);
    model().SelectRow(9);
    SortRowsByColumn(table(), kColPopularity, true);
    model().SelectRow(c.selected);
    const std::vector<ListRow> rows = table().ReadRows();
    std::vector<int> values;
    for (int row = 0; row < 12; ++row) values.push_back(model().ItemValue(row));
    ASSERT_EQ(std::count(values.begin(), values.end(), 1), 2);

    std::vector<PlacedRow> taken = table().TakeRows(c.taken);
    table().AppendFullRow(Row(13, "meanwhile"));
    table().InsertRows(std::move(taken));
    model().FlushAppends();

    std::vector<ListRow> after = table().ReadRows();
    ASSERT_EQ(after.size(), 13u);
    EXPECT_EQ(after.back().cells[kColKeyword], "meanwhile");
    after.pop_back();
    EXPECT_EQ(after, rows);
    const bool selectionWent =
        std::find(c.taken.begin(), c.taken.end(), c.selected) != c.taken.end();
    EXPECT_EQ(model().CurrentSelection(), selectionWent ? -1 : c.selected);
    for (int row = 0; row < 12; ++row) {
      const bool returned = std::find(c.taken.begin(), c.taken.end(), row) != c.taken.end();
      EXPECT_EQ(model().ItemValue(row), returned ? 0 : values[row]) << row;
    }
    EXPECT_EQ(model().ItemValue(12), 0);
    EXPECT_EQ(model().rowCount(), 13);
  }
}

// Rows R1 (popularity 10), R2 (30), R3 (20).
class SortSelectionTest : public ResultListTest {
 protected:
  void SetUp() override {
    ResultListTest::SetUp();
    table().AppendFullRow(KeywordRow{"1", "R1", "10"});
    table().AppendFullRow(KeywordRow{"2", "R2", "30"});
    table().AppendFullRow(KeywordRow{"3", "R3", "20"});
    model().FlushAppends();
  }
  Text SelectedKeyword() { return table().GetCellText(model().CurrentSelection(), kColKeyword); }
};

TEST_F(SortSelectionTest, SelectedRowStaysSelectedShownAndMarked) {
  model().SelectRow(0);  // R1, 10
  QSignalSpy scrolled(&model(), &ResultListModel::scrollRequested);
  SortRowsByColumn(table(), kColPopularity, false);
  EXPECT_EQ(model().CurrentSelection(), 2);
  EXPECT_EQ(table().GetCellText(2, kColKeyword), "R1");
  ASSERT_EQ(scrolled.count(), 1);
  EXPECT_EQ(scrolled.at(0).at(0).toInt(), 2);
  EXPECT_EQ(model().ItemValue(2), 1);
  EXPECT_THAT(view()->selectionModel()->selectedRows(), ElementsAre(shown(2, 0)));
}

TEST_F(SortSelectionTest, MarkLeftByAnEarlierSortTravelsButDoesNotTakeTheSelection) {
  model().SelectRow(1);  // R2, 30: marked with item value 1 by this sort
  SortRowsByColumn(table(), kColPopularity, true);
  model().SelectRow(0);  // now R1, 10, which the descending sort puts below R2
  SortRowsByColumn(table(), kColPopularity, false);
  EXPECT_EQ(model().ItemValue(0), 1);  // R2 still carries its old mark
  EXPECT_EQ(SelectedKeyword(), "R1");
  SortRowsByColumn(table(), kColPopularity, true);
  EXPECT_EQ(SelectedKeyword(), "R1");
  // The marks follow their rows as rows go: R1 (10, marked), R3 (20), R2 (30, marked).
  EXPECT_EQ(model().ItemValue(0), 1);
  table().DeleteRows({0});
  EXPECT_EQ(model().CurrentSelection(), -1);
  EXPECT_EQ(model().ItemValue(0), 0);
  EXPECT_EQ(model().ItemValue(1), 1);
}

TEST_F(SortSelectionTest, SortWithoutSelectionMarksNothingAndScrollsNowhere) {
  QSignalSpy scrolled(&model(), &ResultListModel::scrollRequested);
  SortRowsByColumn(table(), kColPopularity, false);
  for (int row = 0; row < 3; ++row) EXPECT_EQ(model().ItemValue(row), 0) << row;
  EXPECT_EQ(model().CurrentSelection(), -1);
  EXPECT_EQ(scrolled.count(), 0);
}

TEST_F(ResultListTest, ClearingKeepsTitlesAndColumnWidths) {
  Fill(10);
  table().SetColumnTitle(2, Gbk("搜索人气↓"));
  table().DeleteRows({1, 3, 5});
  table().DeleteAllRows();
  EXPECT_EQ(model().rowCount(), 0);
  EXPECT_EQ(model().headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
            QString::fromUtf8("搜索人气↓"));
  EXPECT_EQ(view()->columnWidth(7), 200);
  EXPECT_EQ(view()->columnWidth(0), 50);
}

}  // namespace
}  // namespace kwq::gui
