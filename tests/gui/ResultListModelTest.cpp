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
  ResultView* view() { return window().List(); }
  // A row of the list as the view shows it.
  QModelIndex shown(int row, int column) { return view()->ShownRows().ViewIndex(row, column); }
  void Fill(int count) {
    for (int i = 0; i < count; ++i)
      model().AppendFullRow(Row(i + 1, ("w" + std::to_string(i)).c_str()));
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
      model().AppendFullRow(Row(i + 1, ("k" + std::to_string(i)).c_str()));
    model().AppendRow("301");
    model().SetCellText(300, kColKeyword, Gbk("末行"));
  }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return model().rowCount() == 301; }));
  model().SetCheckState(3, 1);
  model().SetCheckStates({1, 0, 1});
  model().SetColumnTitle(2, Gbk("搜索人气↓"));
  model().SetCurrentSelection(7);
  std::vector<int> reversed(301);
  for (int i = 0; i < 301; ++i) reversed[i] = 300 - i;
  model().PermuteRows(reversed);
  model().DeleteRow(0);
  model().DeleteRows({1, 2, 3});         // one block
  model().DeleteRows({0, 10, 20, 250});  // scattered
  std::vector<PlacedRow> taken = model().TakeRows({2, 30, 31, 100});
  model().AppendFullRow(Row(1, "meanwhile"));       // still waiting for its batch
  model().InsertRows(std::move(taken));             // scattered
  model().InsertRows(model().TakeRows({5, 6, 7}));  // one block
  model().WriteColumn(kColNumber, {"a", "b", "c"});
  int judgedAndDeleted = 0;
  ASSERT_TRUE(RunOnWorker([&] {
    judgedAndDeleted = static_cast<int>(
        model()
            .DeleteRowsWhere([](const KeywordRow& row) { return row[kColKeyword].ends_with('7'); })
            .size());
  }));
  EXPECT_EQ(judgedAndDeleted, 29);  // k7, k17, ..., k287, k297 less the ones already gone
  EXPECT_EQ(model().FindKeyword("k77"), -1);
  EXPECT_EQ(model().rowCount(), model().RowCount());
  model().RenumberRows();
  model().AppendFullRow(Row(1, "new"));
  model().DeleteAllRows();
  model().AppendFullRow(Row(1, "again"));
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
    indexes.push_back(model().AppendRow("1"));
    indexes.push_back(model().AppendRow("2"));
    model().SetCellText(1, kColKeyword, Gbk("连衣裙"));
    readBack = model().GetCellText(1, kColKeyword);
    count = model().RowCount();
    indexes.push_back(model().AppendRowIfNewKeyword(Row(3, " 连衣裙 ")));
    indexes.push_back(model().FindKeyword(Gbk("连衣裙")));
  }));
  EXPECT_THAT(indexes, ElementsAre(0, 1, -1, 1));
  EXPECT_EQ(readBack, Gbk("连衣裙"));
  EXPECT_EQ(count, 2);
  // Out-of-range operations read empty and write nothing.
  EXPECT_EQ(model().GetCellText(-1, 1), "");
  EXPECT_EQ(model().GetCheckState(7), -1);
  model().SetCellText(7, 1, "x");
  model().DeleteRow(7);
  EXPECT_EQ(model().RowCount(), 2);
}

TEST_F(ResultListTest, AppendsReachTheViewInBatches) {
  QSignalSpy inserted(&model(), &QAbstractItemModel::rowsInserted);
  constexpr int kRows = 5000;
  ASSERT_TRUE(RunOnWorker([&] {
    for (int i = 0; i < kRows; ++i)
      model().AppendFullRow(Row(i + 1, ("b" + std::to_string(i)).c_str()));
    // The worker sees every row at once, whatever the view has been told.
    EXPECT_EQ(model().RowCount(), kRows);
  }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return model().rowCount() == kRows; }));
  EXPECT_LT(inserted.count(), kRows / 10);
  EXPECT_EQ(model().index(kRows - 1, kColKeyword).data().toString(), QStringLiteral("b4999"));
}

TEST_F(ResultListTest, OnlyTheSellersGesturesRaiseCheckToggled) {
  Fill(5);
  QSignalSpy toggled(&model(), &ResultListModel::checkToggled);
  // Program writes, from the UI thread and from a worker, are silent.
  model().SetCheckState(1, 1);
  ASSERT_TRUE(RunOnWorker([&] { model().SetCheckState(2, 1); }));
  model().SetCheckStates({1});
  EXPECT_EQ(toggled.count(), 0);
  EXPECT_EQ(model().index(1, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);

  // A left click on the box toggles it and reports the new state.
  const QPoint box3 = view()->CheckBoxRect(3).center();
  QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, box3);
  ASSERT_EQ(toggled.count(), 1);
  EXPECT_EQ(toggled.at(0), (QVariantList{3, 1}));
  EXPECT_EQ(model().GetCheckState(3), 1);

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
  EXPECT_EQ(model().GetCheckState(2), 1);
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
  EXPECT_EQ(model().GetCurrentSelection(), -1);

  QTest::mouseClick(view()->viewport(), Qt::LeftButton, {},
                    view()->visualRect(shown(4, kColKeyword)).center());
  EXPECT_EQ(model().GetCurrentSelection(), 4);

  ASSERT_TRUE(RunOnWorker([&] { model().SetCurrentSelection(2); }));
  EXPECT_THAT(view()->selectionModel()->selectedRows(), ElementsAre(shown(2, 0)));

  model().DeleteRow(0);  // the selected row moves up with the rest
  EXPECT_EQ(model().GetCurrentSelection(), 1);
  EXPECT_THAT(view()->selectionModel()->selectedRows(), ElementsAre(shown(1, 0)));
  model().DeleteRows({0, 5, 9});  // scattered, the selected row survives
  EXPECT_EQ(model().GetCurrentSelection(), 0);
  EXPECT_THAT(view()->selectionModel()->selectedRows(), ElementsAre(shown(0, 0)));

  model().SetCurrentSelection(-1);
  EXPECT_TRUE(view()->selectionModel()->selectedRows().isEmpty());
  EXPECT_EQ(model().GetCurrentSelection(), -1);

  const int last = model().RowCount() - 1;
  model().ScrollIntoView(last);
  EXPECT_TRUE(view()->viewport()->rect().intersects(view()->visualRect(shown(last, 0))));
  EXPECT_GT(view()->verticalScrollBar()->value(), 0);
}

TEST_F(ResultListTest, ClearingKeepsTitlesAndColumnWidths) {
  Fill(10);
  model().SetColumnTitle(2, Gbk("搜索人气↓"));
  model().DeleteRows({1, 3, 5});
  model().DeleteAllRows();
  EXPECT_EQ(model().rowCount(), 0);
  EXPECT_EQ(model().headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
            QString::fromUtf8("搜索人气↓"));
  EXPECT_EQ(view()->columnWidth(7), 200);
  EXPECT_EQ(view()->columnWidth(0), 50);
}

}  // namespace
}  // namespace kwq::gui
