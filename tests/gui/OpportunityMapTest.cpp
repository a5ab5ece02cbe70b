// The opportunity map over the real window: its button, a click on a point selects the row,
// a dragged rectangle checks rows, the profitable rows get checked, the picture is saved
// through the dialog, and the map follows the list.

#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QToolButton>
#include <cmath>

#include "ProgramFixture.h"
#include "gui/ResultView.h"
#include "gui/find/KeywordFindModel.h"
#include "gui/opportunity/MapView.h"
#include "gui/opportunity/OpportunityWindow.h"
#include "text/Numbers.h"

namespace kwq::gui {
namespace {

struct Cells {
  const char* keyword;
  double popularity;
  double competition;
  const char* conversion;
  const char* clickPrice;
};

class OpportunityMapTest : public ProgramFixture {
 protected:
  ResultListModel& model() { return program->List(); }
  KeywordTable& table() { return program->Table(); }

  void Fill(const std::vector<Cells>& rows) {
    for (const Cells& row : rows) {
      KeywordRow cells;
      cells[kColNumber] = std::to_string(table().RowCount() + 1);
      cells[kColKeyword] = Gbk(row.keyword);
      cells[kColPopularity] = NumberToText(row.popularity);
      cells[kColCompetition] = NumberToText(row.competition);
      cells[kColConversion] = row.conversion;
      cells[kColClickPrice] = row.clickPrice;
      table().AppendFullRow(cells);
    }
    model().FlushAppends();
  }
  // A grid of rows a fifth of a decade apart on both axes, keywords "r<index>".
  void FillGrid(int columns, int rows) {
    keywords_.clear();
    // Reserved first: the cells point into these strings, which must not move.
    keywords_.reserve(static_cast<std::size_t>(columns) * rows);
    std::vector<Cells> cells;
    for (int i = 0; i < columns * rows; ++i) {
      keywords_.push_back("r" + std::to_string(i));
      cells.push_back({keywords_.back().c_str(), std::pow(10, 1 + (i % columns) * 0.2),
                       std::pow(10, (i / columns) * 0.2), "2%", "1"});
    }
    Fill(cells);
  }

  OpportunityWindow& Open() {
    QTest::mouseClick(control<QToolButton>("机会图"), Qt::LeftButton);
    auto* map = window().findChild<OpportunityWindow*>();
    EXPECT_NE(map, nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(map));
    // The markers are thinned for the plot's size once the map is laid out; the points come
    // from the thread pool.
    EXPECT_TRUE(WaitUntil([map] { return !map->Map()->PlotArea().isEmpty() && !map->Busy(); }));
    return *map;
  }
  QPoint At(OpportunityWindow& map, double popularity, double competition) {
    return map.Map()->ViewportPosition(popularity, competition).toPoint();
  }
  void Drag(OpportunityWindow& map, QPoint from, QPoint to) {
    QWidget* viewport = map.Map()->viewport();
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
      QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, buttons, {});
      QApplication::sendEvent(viewport, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
  }
  void Type(OpportunityWindow& map, const char* field, const char* text) {
    auto* edit = qobject_cast<QLineEdit*>(map.Control(field));
    ASSERT_NE(edit, nullptr) << field;
    edit->setText(QString::fromUtf8(text));
  }
  QString LabelText(OpportunityWindow& map, const char* name) {
    auto* label = qobject_cast<QLabel*>(map.Control(name));
    return label ? label->text() : QStringLiteral("<missing>");
  }
  void Press(OpportunityWindow& map, const char* button) {
    auto* push = qobject_cast<QPushButton*>(map.Control(button));
    ASSERT_NE(push, nullptr) << button;
    QTest::mouseClick(push, Qt::LeftButton);
  }
  std::vector<int> Checks() {
    std::vector<int> states;
    for (int row = 0; row < table().RowCount(); ++row) states.push_back(table().GetCheckState(row));
    return states;
  }

  std::vector<std::string> keywords_;
};

TEST_F(OpportunityMapTest, ButtonSitsInItsSlotWithItsCaptionBelow) {
  auto* button = control<QToolButton>("机会图");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->geometry(), QRect(968, 8, 55, 55));
  EXPECT_EQ(button->accessibleName(), QStringLiteral("机会图"));
  auto* caption = control<QLabel>("机会图标题");
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->y(), 68);
  EXPECT_EQ(caption->text(), QStringLiteral("机会图"));
}

TEST_F(OpportunityMapTest, ClickingAPointSelectsItsRowAndScrollsItIntoView) {
  FillGrid(20, 15);  // 300 rows: the last ones lie below the list's fold
  OpportunityWindow& map = Open();
  const int row = 287;
  const QPoint spot = At(map, std::pow(10, 1 + (row % 20) * 0.2), std::pow(10, (row / 20) * 0.2));
  QTest::mouseClick(map.Map()->viewport(), Qt::LeftButton, {}, spot);
  EXPECT_EQ(model().CurrentSelection(), row);
  ResultView* list = window().List();
  ASSERT_TRUE(WaitUntil([&] {
    return list->viewport()->rect().intersects(list->visualRect(list->ShownRows().ViewIndex(row)));
  }));
  EXPECT_EQ(list->selectionModel()->selectedRows().value(0).row(), row);

  // A click beside every point selects nothing new.
  model().SelectRow(3);
  QTest::mouseClick(map.Map()->viewport(), Qt::LeftButton, {}, spot + QPoint(20, 0));
  EXPECT_EQ(model().CurrentSelection(), 3);
}

TEST_F(OpportunityMapTest, ClickFindsTheRowAfterRowsAboveItWereDeleted) {
  FillGrid(5, 5);
  OpportunityWindow& map = Open();
  const QPoint spot = At(map, std::pow(10, 1 + 4 * 0.2), std::pow(10, 4 * 0.2));  // r24
  table().DeleteRows({0, 1});  // the map has not followed yet
  QTest::mouseClick(map.Map()->viewport(), Qt::LeftButton, {}, spot);
  EXPECT_EQ(model().CurrentSelection(), 22);
  EXPECT_EQ(table().GetCellText(22, kColKeyword), "r24");
}

TEST_F(OpportunityMapTest, DraggingARectangleChecksTheRowsInsideIt) {
  FillGrid(5, 5);
  Fill({{"off the map", 0, 5, "2%", "1"}});  // row 25
  table().SetCheckState(0, 1);               // outside the rectangle: stays checked
  OpportunityWindow& map = Open();
  // Around the middle 3 × 3 block: columns and rows 1..3, half a step beyond.
  const QPoint from = At(map, std::pow(10, 1 + 0.1), std::pow(10, 3 * 0.2 + 0.1));
  const QPoint to = At(map, std::pow(10, 1 + 0.7), std::pow(10, 0.1));
  Drag(map, from, to);
  std::vector<int> expected(26, 0);
  expected[0] = 1;
  for (int y = 1; y <= 3; ++y) {
    for (int x = 1; x <= 3; ++x) expected[y * 5 + x] = 1;
  }
  EXPECT_EQ(Checks(), expected);
}

TEST_F(OpportunityMapTest, CheckProfitableChecksExactlyTheProfitableRows) {
  // Price 100 yuan, margin 50 %: a click earns 0.5 × the conversion rate in yuan.
  Fill({{"equal", 100, 10, "2%", "1"},         // break-even 1: profitable
        {"dearer", 200, 10, "2%", "1.01"},     // not
        {"cheap", 300, 10, "10%", "0.5"},      // break-even 5: profitable
        {"no price", 400, 10, "10%", ""},      // not on the map
        {"no rate", 500, 10, "0%", "0.01"}});  // not on the map
  table().SetCheckStates({0, 1, 0, 1, 1});
  OpportunityWindow& map = Open();
  Type(map, "客单价", "１００");  // full-width digits read as ASCII
  Type(map, "毛利率", "50%");
  Press(map, "勾选可盈利的词");
  EXPECT_EQ(Checks(), (std::vector<int>{1, 0, 1, 0, 0}));
  EXPECT_EQ(LabelText(map, "盈利汇总"), QStringLiteral("可盈利的词 2 个，搜索人气合计 400。"));
  EXPECT_EQ(LabelText(map, "未画出的行"),
            QStringLiteral("2 行未画出：搜索人气、竞争度、支付转化率或直通车参考价为空、为 0 "
                           "或不是有限数。"));
  // The map rings both, under the legend entry "可盈利".
  ASSERT_FALSE(map.Map()->LegendNames().isEmpty());
  EXPECT_EQ(map.Map()->LegendNames().back(), QStringLiteral("可盈利"));
  EXPECT_EQ(map.Map()->RingCount(), 2);

  // A bad figure: a hint beside it, no marks, and the button checks nothing.
  Type(map, "毛利率", "五十");
  ASSERT_TRUE(WaitUntil([&] { return !LabelText(map, "毛利率提示").isEmpty(); }));
  EXPECT_EQ(LabelText(map, "毛利率提示"), QStringLiteral("只能填数字，如 35 即 35%"));
  table().SetCheckStates({0, 1, 0, 1, 1});
  Press(map, "勾选可盈利的词");
  EXPECT_EQ(Checks(), (std::vector<int>{0, 1, 0, 1, 1}));
  EXPECT_EQ(map.Assessment().profitableCount, 0);
}

TEST_F(OpportunityMapTest, FiguresStayWhileTheProgramRuns) {
  OpportunityWindow& map = Open();
  Type(map, "客单价", "59.9");
  map.close();
  OpportunityWindow& again = Open();
  EXPECT_EQ(&again, &map);
  EXPECT_EQ(qobject_cast<QLineEdit*>(again.Control("客单价"))->text(), QStringLiteral("59.9"));
}

TEST_F(OpportunityMapTest, SavePictureWritesAPngThroughTheSaveDialog) {
  FillGrid(5, 5);
  OpportunityWindow& map = Open();
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("机会图.png"));

  dialogs.saveAnswer = std::nullopt;  // cancelled: nothing written
  Press(map, "保存图片");
  EXPECT_EQ(dialogs.saveDialogs, 1);
  EXPECT_FALSE(QFile::exists(path));

  dialogs.saveAnswer = path;
  Press(map, "保存图片");
  EXPECT_EQ(dialogs.saveDialogs, 2);
  EXPECT_EQ(dialogs.askedFilters, QStringList{QStringLiteral("PNG 图片 (*.png)")});
  QImageReader reader(path);
  EXPECT_EQ(reader.format(), QByteArray("png"));
  EXPECT_EQ(reader.size(), map.Map()->size() * map.Map()->devicePixelRatio());
  EXPECT_TRUE(dialogs.messages.isEmpty());

  dialogs.saveAnswer = folder.filePath(QStringLiteral("no such folder/map.png"));
  Press(map, "保存图片");
  EXPECT_EQ(dialogs.messages.size(), 1);

  // A name without extension gets ".png"; that file exists, so the seller is asked first.
  const qint64 size = QFileInfo(path).size();
  dialogs.saveAnswer = folder.filePath(QStringLiteral("机会图"));
  dialogs.yesAnswer = false;
  Press(map, "保存图片");
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_TRUE(dialogs.questions[0].contains(QStringLiteral("机会图.png")));
  EXPECT_EQ(QFileInfo(path).size(), size);
  EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("机会图"))));
}

TEST_F(OpportunityMapTest, MapFollowsRowsAddedAndDeleted) {
  FillGrid(3, 1);
  OpportunityWindow& map = Open();
  EXPECT_EQ(map.Points().points.size(), 3u);
  Fill({{"new", 50, 5, "3%", "1"}, {"blank", 0, 0, "", ""}});
  ASSERT_TRUE(WaitUntil([&] { return map.Points().points.size() == 4u; }));
  EXPECT_EQ(map.Points().leftOut, 1);
  table().DeleteRows({0, 1});
  ASSERT_TRUE(WaitUntil([&] { return map.Points().points.size() == 2u; }));
  EXPECT_EQ(map.Points().points[0].keyword, "r2");
}

// Refreshes in quick succession: only the newest one's map is ever shown, whichever run
// finishes first.
TEST_F(OpportunityMapTest, ARefreshDuringARunShowsOnlyTheNewerMap) {
  FillGrid(10, 10);
  OpportunityWindow& map = Open();
  std::vector<std::size_t> shown;
  QObject::connect(&map, &OpportunityWindow::refreshed,
                   [&] { shown.push_back(map.Points().points.size()); });
  map.Refresh();  // 100 points
  table().DeleteRows({0, 1, 2});
  map.Refresh();  // 97 points
  EXPECT_TRUE(map.Busy());
  ASSERT_TRUE(WaitUntil([&] { return !map.Busy(); }));
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::processEvents();
  EXPECT_EQ(shown, std::vector<std::size_t>{97});
  EXPECT_EQ(map.Points().points.front().keyword, "r3");
  EXPECT_EQ(map.Map()->MarkerCount(), 97);
}

// Closed while a refresh runs: the map is there when it opens again. Destroyed while one
// runs: the run reads only its own copies, and its map goes nowhere.
TEST_F(OpportunityMapTest, ClosingOrDestroyingTheWindowDuringARunIsSafe) {
  FillGrid(6, 5);
  OpportunityWindow& map = Open();
  table().DeleteRows({0});
  map.Refresh();
  map.close();
  ASSERT_TRUE(WaitUntil([&] { return !map.Busy(); }));
  EXPECT_EQ(&Open(), &map);
  EXPECT_EQ(map.Points().points.size(), 29u);

  auto other = std::make_unique<OpportunityWindow>(model(), dialogs, nullptr);
  other->show();
  ASSERT_TRUE(other->Busy());
  table().DeleteRows({0});
  other->Refresh();
  other.reset();
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::processEvents();
  EXPECT_EQ(map.Points().points.size(), 29u);  // the map the program owns did not follow yet
}

}  // namespace
}  // namespace kwq::gui
