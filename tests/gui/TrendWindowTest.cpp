// 关键词趋势 and the root table's 人气变化 over a history made by the test: the menu item and
// Ctrl+T, the table's texts, the chart of the selected row, 勾选上升的词, 导出趋势 and
// 清除历史….

#include <stdlib.h>

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QFile>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QToolButton>
#include <filesystem>

#include "ProgramFixture.h"
#include "gui/GuiText.h"
#include "gui/analysis/RootTableWindow.h"
#include "gui/history/TrendWindow.h"

namespace kwq::gui {
namespace {

namespace fs = std::filesystem;

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// With KWQ_SCREENSHOT_DIR set (a run under Xvfb for the README), saves the window there.
void SaveScreenshot(QWidget* window, const char* file) {
  const QByteArray folder = qgetenv("KWQ_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  EXPECT_TRUE(window->grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + U(file)));
}

constexpr int kEarlier = 19787;  // 2024-03-05
constexpr int kLater = 19794;    // a week on

class TrendWindowTest : public ProgramFixture {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kwq-trend-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    program =
        std::make_unique<Program>(ProgramOptions{.dialogs = &dialogs, .historyFolder = folder});
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    ASSERT_NE(program->History(), nullptr);
  }
  void TearDown() override {
    program.reset();
    fs::remove_all(folder);
  }

  // One answer on `day`: keyword (UTF-8) with its popularity and conversion.
  void Answered(int day, std::initializer_list<std::tuple<const char*, double, double>> words) {
    std::vector<AnsweredWord> answered;
    for (const auto& [keyword, popularity, conversion] : words) {
      AnsweredWord& word = answered.emplace_back();
      word.keyword = Gbk(keyword);
      word.metrics.fill(1);
      word.metrics[kMetricPopularity] = popularity;
      word.metrics[kMetricConversion] = conversion;
    }
    ASSERT_EQ(program->History()->Record({Gbk("种子"), 0, 0, DateOfDay(day)}, answered), "");
  }
  void Fill(std::initializer_list<std::pair<const char*, bool>> rows) {
    KeywordTable& list = program->Table();
    for (const auto& [keyword, checked] : rows) {
      KeywordRow cells;
      cells[kColNumber] = std::to_string(list.RowCount() + 1);
      cells[kColKeyword] = Gbk(keyword);
      cells[kColPopularity] = "1";
      const int index = list.AppendFullRow(cells);
      if (checked) list.SetCheckState(index, 1);
    }
    program->List().FlushAppends();
  }
  // The usual history: a +75 %, b -12.5 %, c +20 %, d new in the later run, e once earlier.
  void UsualHistory() {
    Answered(kEarlier, {{"连衣裙 a", 100, 2.5}, {"b", 80, 1}, {"c", 50, 1}, {"e", 9, 1}});
    Answered(kLater, {{"连衣裙 a", 175, 3.25}, {"b", 70, 1}, {"c", 60, 1}, {"d", 40, 1}});
    Fill({{"连衣裙 a", false}, {"b", false}, {"c", false}, {"d", false}, {"e", false}});
  }
  TrendWindow* OpenByMenu() {
    window().TrendAction()->trigger();
    TrendWindow* trend = program->Trend();
    EXPECT_NE(trend, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return !trend->Busy(); }));
    return trend;
  }
  // The table's text columns by keyword, in source order.
  static QMap<QString, QStringList> Texts(TrendWindow* trend) {
    QMap<QString, QStringList> rows;
    TrendModel* model = trend->Model();
    for (int row = 0; row < model->rowCount(); ++row) {
      QStringList cells;
      for (int column = 0; column < TrendModel::kColumns; ++column) {
        if (column != TrendModel::kLine) cells << model->index(row, column).data().toString();
      }
      rows[cells.front()] = cells;
    }
    return rows;
  }
  QList<int> CheckedRows() {
    QList<int> rows;
    for (int row = 0; row < program->Table().RowCount(); ++row) {
      if (program->Table().GetCheckState(row) == 1) rows << row;
    }
    return rows;
  }

  fs::path folder;
};

TEST_F(TrendWindowTest, MenuItemAndCtrlTOpenTheWindowWithEachKeywordsTrend) {
  UsualHistory();
  TrendWindow* trend = OpenByMenu();
  EXPECT_TRUE(trend->isVisible());
  EXPECT_TRUE(trend->windowFlags() & Qt::Tool);
  const auto rows = Texts(trend);
  // 关键词, 首次记录, 记录次数, 搜索人气, 上次, 变化, 新词
  EXPECT_EQ(rows.value(U("连衣裙 a")), (QStringList{U("连衣裙 a"), U("2024-03-05"), U("2"),
                                                    U("175"), U("100"), U("+75.0%"), U("")}));
  EXPECT_EQ(rows.value(U("b")),
            (QStringList{U("b"), U("2024-03-05"), U("2"), U("70"), U("80"), U("-12.5%"), U("")}));
  EXPECT_EQ(rows.value(U("d")),
            (QStringList{U("d"), U("2024-03-12"), U("1"), U("40"), U(""), U(""), U("新词")}));
  EXPECT_EQ(rows.value(U("e")),
            (QStringList{U("e"), U("2024-03-05"), U("1"), U("9"), U(""), U(""), U("")}));
  // Sorted by 变化, highest first, the keywords without one last.
  trend->Table()->sortByColumn(TrendModel::kChange, Qt::DescendingOrder);
  EXPECT_EQ(trend->Table()->model()->index(0, 0).data().toString(), U("连衣裙 a"));
  EXPECT_EQ(trend->Table()->model()->index(2, 0).data().toString(), U("b"));

  // Closed, then Ctrl+T on the main window opens it again.
  trend->close();
  EXPECT_FALSE(trend->isVisible());
  window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window(), Qt::Key_T,
                  Qt::ControlModifier);
  EXPECT_TRUE(trend->isVisible());
  EXPECT_TRUE(WaitUntil([&] { return !trend->Busy(); }));
  EXPECT_EQ(trend->Model()->rowCount(), 5);
}

TEST_F(TrendWindowTest, OnlyCheckedRowsWhenAnyAreChecked) {
  UsualHistory();
  program->Table().SetCheckState(1, 1);
  TrendWindow* trend = OpenByMenu();
  EXPECT_EQ(Texts(trend).keys(), QStringList{U("b")});
}

TEST_F(TrendWindowTest, SelectingARowDrawsPopularityAndConversionOverTheDates) {
  UsualHistory();
  TrendWindow* trend = OpenByMenu();
  EXPECT_TRUE(trend->Chart()->series().isEmpty());
  QTableView* table = trend->Table();
  table->sortByColumn(TrendModel::kKeyword, Qt::DescendingOrder);  // 连衣裙 a first
  table->selectRow(0);
  const QList<QAbstractSeries*> series = trend->Chart()->series();
  ASSERT_EQ(series.size(), 2);
  auto* popularity = qobject_cast<QLineSeries*>(series[0]);
  auto* conversion = qobject_cast<QLineSeries*>(series[1]);
  ASSERT_NE(popularity, nullptr);
  ASSERT_NE(conversion, nullptr);
  EXPECT_EQ(popularity->name(), U("搜索人气"));
  ASSERT_EQ(popularity->count(), 2);
  EXPECT_EQ(popularity->at(0).y(), 100);
  EXPECT_EQ(popularity->at(1).y(), 175);
  EXPECT_EQ(conversion->at(1).y(), 3.25);
  // A week apart on the date axis.
  EXPECT_EQ(popularity->at(1).x() - popularity->at(0).x(), 7 * 24 * 3600 * 1000.0);
  EXPECT_EQ(trend->Chart()->axes(Qt::Vertical).size(), 2);
  trend->resize(900, 700);
  SaveScreenshot(trend, "trend-window.png");
}

// The table sorts itself: each column both ways through the header, the selected row and its
// chart kept, and rows built while the header was clicked shown in the header's order.
TEST_F(TrendWindowTest, SortingKeepsTheSelectedRowAndFollowsTheHeader) {
  UsualHistory();
  TrendWindow* trend = OpenByMenu();
  QTableView* table = trend->Table();
  const auto order = [&] {
    QString keywords;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
      keywords += table->model()->index(row, 0).data().toString().left(1);
    }
    return keywords;
  };
  // Opened sorted by 变化, highest first, the keywords without one last in list order.
  EXPECT_EQ(order(), U("连cbde"));
  table->sortByColumn(TrendModel::kLatest, Qt::AscendingOrder);
  EXPECT_EQ(order(), U("edcb连"));
  table->selectRow(3);  // b
  table->sortByColumn(TrendModel::kKeyword, Qt::AscendingOrder);
  EXPECT_EQ(order(), U("bcde连"));
  const QModelIndexList selected = table->selectionModel()->selectedRows();
  ASSERT_EQ(selected.size(), 1);
  EXPECT_EQ(selected.front().data().toString(), U("b"));
  EXPECT_EQ(trend->Chart()->title(), U("b"));

  // Clicked while the rows are being built: they are shown in the order clicked.
  trend->Refresh();
  table->sortByColumn(TrendModel::kCount, Qt::AscendingOrder);
  ASSERT_TRUE(WaitUntil([&] { return !trend->Busy(); }));
  EXPECT_EQ(order(), U("debc连"));  // ties keep the order by keyword
}

TEST_F(TrendWindowTest, CheckRisingRowsChecksThoseAtOrAboveThePercentage) {
  UsualHistory();
  program->Table().SetCheckState(1, 1);  // b, falling: stays checked
  TrendWindow* trend = OpenByMenu();
  program->Table().SetCheckState(1, 1);
  struct Case {
    const char* percent;
    QList<int> checked;
  };
  // b alone is shown while it is the only checked row: 20 % checks nothing more.
  trend->RiseEdit()->setText(U("20"));
  trend->findChild<QPushButton*>(U("勾选上升的词"))->click();
  EXPECT_EQ(CheckedRows(), QList<int>{1});

  program->Table().SetCheckState(1, 0);
  trend->Refresh();
  ASSERT_TRUE(WaitUntil([&] { return !trend->Busy(); }));
  program->Table().SetCheckState(4, 1);  // e: no change, stays checked
  for (const Case& c : {Case{"20", {0, 2, 4}}, Case{"80", {0, 2, 4}}, Case{"-50", {0, 1, 2, 4}}}) {
    SCOPED_TRACE(c.percent);
    trend->RiseEdit()->setText(U(c.percent));
    trend->findChild<QPushButton*>(U("勾选上升的词"))->click();
    EXPECT_EQ(CheckedRows(), c.checked);
  }
}

TEST_F(TrendWindowTest, ExportWritesTheTableByTheTypedExtension) {
  UsualHistory();
  TrendWindow* trend = OpenByMenu();
  trend->Table()->sortByColumn(TrendModel::kChange, Qt::DescendingOrder);
  const QString path = QString::fromStdString((folder / "trend.csv").string());
  dialogs.saveAnswer = path;
  trend->findChild<QPushButton*>(U("导出趋势"))->click();
  EXPECT_EQ(dialogs.askedFilters,
            (QStringList{U("Excel 工作簿 (*.xlsx)"), U("CSV UTF-8 (*.csv)")}));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
  ASSERT_GE(lines.size(), 3);
  EXPECT_TRUE(lines[0].endsWith(U("关键词,首次记录,记录次数,搜索人气,上次,变化,新词")))
      << lines[0].toStdString();
  // The CSV writer keeps a leading "+" from being read as a formula.
  EXPECT_EQ(lines[1], U("连衣裙 a,2024-03-05,2,175,100,'+75.0%,"));
}

TEST_F(TrendWindowTest, ClearHistoryAsksThenEmptiesTheStore) {
  UsualHistory();
  TrendWindow* trend = OpenByMenu();
  auto* clear = trend->findChild<QPushButton*>(U("清除历史"));
  dialogs.yesAnswer = false;
  clear->click();
  EXPECT_EQ(dialogs.questions, QStringList{U("清除全部 8 条历史记录？")});
  EXPECT_EQ(program->History()->RecordCount(), 8);

  dialogs.yesAnswer = true;
  clear->click();
  ASSERT_TRUE(WaitUntil([&] { return !trend->Busy(); }));
  EXPECT_EQ(program->History()->RecordCount(), 0);
  EXPECT_EQ(Texts(trend).value(U("b")).value(2), U("0"));
}

TEST_F(TrendWindowTest, RootTableShowsEachRootsPopularityChange) {
  // 连衣裙: 100 + 50 -> 175 + 75 = +66.7 %; 女: 100 -> 175 = +75.0 %; 拖鞋: 40 -> 30 = -25.0 %.
  Answered(kEarlier, {{"连衣裙女", 100, 1}, {"连衣裙男", 50, 1}, {"拖鞋男", 40, 1}});
  Answered(kLater, {{"连衣裙女", 175, 1}, {"连衣裙男", 75, 1}, {"拖鞋男", 30, 1}});
  Fill({{"连衣裙女", false}, {"连衣裙男", false}, {"拖鞋男", false}});
  control<QToolButton>("词根分析")->click();
  RootTableWindow* roots = program->Analysis().RootTable();
  ASSERT_NE(roots, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return !roots->Busy(); }, 60000));
  QMap<QString, QString> changes;
  const QAbstractItemModel* shown = roots->Table()->model();
  EXPECT_EQ(shown->headerData(RootTableModel::kPopularityChange, Qt::Horizontal).toString(),
            U("人气变化"));
  for (int row = 0; row < shown->rowCount(); ++row) {
    changes[shown->index(row, RootTableModel::kRoot).data().toString()] =
        shown->index(row, RootTableModel::kPopularityChange).data().toString();
  }
  EXPECT_EQ(changes.value(U("连衣裙")), U("+66.7%"));
  EXPECT_EQ(changes.value(U("女")), U("+75.0%"));
  EXPECT_EQ(changes.value(U("拖鞋")), U("-25.0%"));
  roots->Table()->sortByColumn(RootTableModel::kPopularityChange, Qt::DescendingOrder);
  EXPECT_EQ(shown->index(0, RootTableModel::kRoot).data().toString(), U("女"));
  EXPECT_EQ(shown->index(1, RootTableModel::kRoot).data().toString(), U("连衣裙"));
  roots->resize(780, 300);  // every column in view
  SaveScreenshot(roots, "root-table-change.png");
}

}  // namespace
}  // namespace kwq::gui
