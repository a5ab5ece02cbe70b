// The list tools wired to the window: header clicks sort, the menu's commands work on the
// check boxes and rows, the filter button filters, and the export goes through the dialog.

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

#include "ProgramFixture.h"
#include "ThreadGate.h"
#include "gui/GuiText.h"
#include "gui/ResultView.h"

namespace kwq::gui {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

class ListToolsTest : public ProgramFixture {
 protected:
  // Rows numbered from 1 with these keywords and search popularities.
  void Fill(std::initializer_list<std::pair<const char*, const char*>> rows) {
    int number = 0;
    for (const auto& [keyword, popularity] : rows) {
      KeywordRow cells;
      cells[kColNumber] = std::to_string(++number);
      cells[kColKeyword] = Gbk(keyword);
      cells[kColPopularity] = popularity;
      table().AppendFullRow(cells);
    }
    model().FlushAppends();
  }
  ResultListModel& model() { return program->List(); }
  KeywordTable& table() { return program->Table(); }
  ResultView* view() { return window().List(); }
  void Choose(MainWindow::MenuItem item) { window().MenuAction(item)->trigger(); }
  void ClickHeader(int column) {
    QHeaderView* header = view()->horizontalHeader();
    const QPoint spot(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                      header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, spot);
  }
  void ClickBox(int row) {
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->CheckBoxRect(row).center());
  }
  QStringList Column(int column) {
    QStringList texts;
    for (int row = 0; row < model().rowCount(); ++row) {
      texts << model().index(row, column).data().toString();
    }
    return texts;
  }
  std::vector<int> Checks() {
    std::vector<int> states;
    for (int row = 0; row < table().RowCount(); ++row) states.push_back(table().GetCheckState(row));
    return states;
  }
  QString Title(int column) {
    return model().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  }
};

TEST_F(ListToolsTest, HeaderClicksSortMetricColumnsInTurn) {
  Fill({{"a", "10"}, {"b", "30"}, {"c", "20"}});
  view()->selectRow(2);  // c stays selected wherever it goes

  ClickHeader(kColPopularity);
  EXPECT_EQ(Column(kColKeyword), (QStringList{U("b"), U("c"), U("a")}));
  EXPECT_EQ(Title(kColPopularity), U("搜索人气↓"));
  EXPECT_EQ(model().CurrentSelection(), 1);
  EXPECT_EQ(view()->selectionModel()->selectedRows().value(0).row(), 1);

  ClickHeader(kColPopularity);
  EXPECT_EQ(Column(kColKeyword), (QStringList{U("a"), U("c"), U("b")}));
  EXPECT_EQ(Title(kColPopularity), U("搜索人气↑"));
  EXPECT_EQ(Column(kColNumber), (QStringList{U("1"), U("3"), U("2")}));  // not renumbered

  // The number and keyword columns do not sort.
  ClickHeader(kColKeyword);
  ClickHeader(kColNumber);
  EXPECT_EQ(Column(kColKeyword), (QStringList{U("a"), U("c"), U("b")}));
  EXPECT_EQ(Title(kColKeyword), U("关键词"));
}

TEST_F(ListToolsTest, MenuCommandsWorkOnTheCheckBoxesAndRows) {
  Fill({{"k0", "1"}, {"k1", "2"}, {"k2", "3"}, {"k3", "4"}, {"k4", "5"}});
  Choose(MainWindow::kCheckAll);
  EXPECT_EQ(Checks(), (std::vector<int>{1, 1, 1, 1, 1}));
  Choose(MainWindow::kUncheckAll);
  EXPECT_EQ(Checks(), (std::vector<int>{0, 0, 0, 0, 0}));
  ClickBox(1);
  ClickBox(3);
  Choose(MainWindow::kInvertChecks);
  EXPECT_EQ(Checks(), (std::vector<int>{1, 0, 1, 0, 1}));
  // The view draws what the list holds.
  EXPECT_EQ(model().index(2, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);

  Choose(MainWindow::kCopyChecked);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), U("k0\r\nk2\r\nk4\r\n"));
  EXPECT_EQ(dialogs.messages.last(), U("复制成功"));

  // A range: the seller's next two ticks are its ends.
  Choose(MainWindow::kUncheckAll);
  Choose(MainWindow::kRangeCheck);
  EXPECT_EQ(dialogs.messages.last(), U("您选择列表框的选项就可以了"));
  ClickBox(1);
  ClickBox(3);
  EXPECT_EQ(Checks(), (std::vector<int>{0, 1, 1, 1, 0}));
  EXPECT_EQ(program->Range().mode, 0);

  Choose(MainWindow::kDeleteChecked);
  EXPECT_EQ(Column(kColKeyword), (QStringList{U("k0"), U("k4")}));
  Choose(MainWindow::kClearList);
  EXPECT_EQ(model().rowCount(), 0);
  EXPECT_EQ(table().RowCount(), 0);
}

TEST_F(ListToolsTest, FilterButtonFiltersOnItsOwnThread) {
  QPushButton* start = control<QPushButton>("按钮3");
  window().ShowFilterPanel();
  QTest::mouseClick(start, Qt::LeftButton);
  EXPECT_EQ(dialogs.messages, QStringList{U("没有数据 请先搜索数据")});

  Fill({{"a", "10"}, {"b", "30"}, {"c", "20"}, {"dd", "40"}});
  control<QLineEdit>("编辑框4")->setText(QStringLiteral("15"));
  control<QLineEdit>("编辑框7")->setText(QStringLiteral("1"));
  QTest::mouseClick(start, Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return dialogs.messages.size() == 2; }));
  EXPECT_EQ(dialogs.messages.last(), U("筛选完成"));
  ASSERT_TRUE(WaitUntil([&] { return program->Workers().Running() == 0; }));
  EXPECT_EQ(Column(kColKeyword), (QStringList{U("b"), U("c")}));
  EXPECT_EQ(Column(kColNumber), (QStringList{U("1"), U("2")}));
}

TEST_F(ListToolsTest, ExportAsksForAFileStartingOnTheDesktop) {
  Fill({{"连衣裙", "10"}, {"b", "30"}});
  ClickHeader(kColPopularity);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  auto* exportButton = control<QToolButton>("图形按钮6");

  // Cancelled: nothing written, nothing said.
  dialogs.saveAnswer.reset();
  QTest::mouseClick(exportButton, Qt::LeftButton);
  EXPECT_EQ(dialogs.saveDialogs, 1);
  EXPECT_EQ(dialogs.askedFilters,
            (QStringList{U("制表符分隔文本 (*.xls)"), U("Excel 工作簿 (*.xlsx)"),
                         U("CSV UTF-8 (*.csv)")}));
  EXPECT_FALSE(dialogs.askedFolder.isEmpty());
  EXPECT_TRUE(dialogs.messages.isEmpty());

  dialogs.saveAnswer = folder.filePath(QStringLiteral("表格.xls"));
  QTest::mouseClick(exportButton, Qt::LeftButton);
  // The file is written on a worker; its message says when it is done.
  ASSERT_TRUE(WaitUntil([&] { return !dialogs.messages.isEmpty(); }));
  EXPECT_EQ(dialogs.messages, QStringList{U("导出成功")});
  QFile file(*dialogs.saveAnswer);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  const QString text = ToQString(std::string_view(bytes.constData(), bytes.size()));
  const QStringList lines = text.split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 4);  // header, two rows, nothing after the last CR LF
  EXPECT_TRUE(lines[0].startsWith(U("编号\t关键词\t搜索人气↓\t搜索热度\t")));
  EXPECT_EQ(lines[0].count(QLatin1Char('\t')), 11);
  EXPECT_TRUE(lines[1].startsWith(U("2\tb\t30\t")));
  EXPECT_TRUE(lines[2].startsWith(U("1\t连衣裙\t10\t")));
  EXPECT_EQ(lines[3], QString());
  // The file is GBK: 连衣裙 takes two bytes a character.
  EXPECT_TRUE(bytes.contains(QByteArray::fromStdString(Gbk("连衣裙"))));
}

// The chosen file type gives a name without extension its format; a name the dialog did
// not confirm is asked about before an existing file is replaced.
TEST_F(ListToolsTest, ExportFileTypeChoiceAndTheReplaceQuestion) {
  Fill({{"连衣裙", "10"}});
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  auto* exportButton = control<QToolButton>("图形按钮6");
  dialogs.saveAnswer = folder.filePath(QStringLiteral("words"));

  dialogs.saveFilter = 1;
  QTest::mouseClick(exportButton, Qt::LeftButton);
  dialogs.saveFilter = 2;
  QTest::mouseClick(exportButton, Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return dialogs.messages.size() == 2; }));
  EXPECT_EQ(dialogs.messages, (QStringList{U("导出成功"), U("导出成功")}));
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
            (QStringList{U("words.csv"), U("words.xlsx")}));
  QFile csv(folder.filePath(QStringLiteral("words.csv")));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  EXPECT_TRUE(csv.readAll().startsWith("\xEF\xBB\xBF"));
  EXPECT_TRUE(dialogs.questions.isEmpty());

  // "words" again as .csv: that file exists, so the seller is asked; no keeps it.
  dialogs.messages.clear();
  dialogs.yesAnswer = false;
  QTest::mouseClick(exportButton, Qt::LeftButton);
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_TRUE(dialogs.questions[0].contains(U("words.csv")));
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

// The file is written on a worker while the window goes on: the list changes meanwhile
// (a deletion, a sort, new rows), and the file still holds the list as it was at the click.
TEST_F(ListToolsTest, ExportWritesTheListAsItWasAtTheClickWhileTheWindowGoesOn) {
  Fill({{"a", "10"}, {"b", "30"}, {"c", "20"}});
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // The export's thread starts only when the test lets it (at the latest on leaving).
  ThreadGate gate(program->Workers());
  dialogs.saveAnswer = folder.filePath(QStringLiteral("list.csv"));
  QTest::mouseClick(control<QToolButton>("图形按钮6"), Qt::LeftButton);
  EXPECT_EQ(program->Workers().Running(), 1);
  // While the file waits, "正在导出…" shows after a moment (300 ms), not after 4 s.
  auto* progress = window().findChild<QProgressDialog*>(U("导出进度"));
  ASSERT_NE(progress, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return progress->isVisible(); }, 2000));
  EXPECT_EQ(progress->labelText(), U("正在导出…"));

  // The window answers while the file waits to be written.
  table().SetCheckState(0, 1);
  Choose(MainWindow::kDeleteChecked);
  ClickHeader(kColPopularity);
  Fill({{"d", "40"}});
  EXPECT_EQ(Column(kColKeyword), (QStringList{U("b"), U("c"), U("d")}));
  EXPECT_TRUE(dialogs.messages.isEmpty());

  gate.Open();
  ASSERT_TRUE(WaitUntil([&] { return !dialogs.messages.isEmpty(); }));
  EXPECT_EQ(dialogs.messages, QStringList{U("导出成功")});
  QFile file(*dialogs.saveAnswer);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 5);
  EXPECT_TRUE(lines[1].startsWith(U("1,a,10,")));
  EXPECT_TRUE(lines[2].startsWith(U("2,b,30,")));
  EXPECT_TRUE(lines[3].startsWith(U("3,c,20,")));
  ASSERT_TRUE(WaitUntil([&] { return program->Workers().Running() == 0; }));
}

TEST_F(ListToolsTest, OpenTableAppendsTheSavedRows) {
  auto* openButton = control<QToolButton>("打开表格");
  EXPECT_EQ(openButton->geometry(), QRect(713, 8, 55, 55));
  EXPECT_EQ(openButton->accessibleName(), U("打开表格"));
  auto* caption = control<QLabel>("打开表格标签");
  EXPECT_EQ(caption->text(), U("打开表格"));
  EXPECT_EQ(caption->y(), 68);

  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(QStringLiteral("saved.csv"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QStringLiteral("编号,关键词,搜索人气,搜索热度,点击率,商城点击占比,在线商品数,"
                            "直通车参考价,支付转化率,竞争度,成交花费\r\n"
                            "1,连衣裙,10,,13.21%,,,,,,\r\n9,新款,20,,,,,,,,\r\n")
                 .toUtf8());
  file.close();
  Fill({{"新款", "5"}});

  dialogs.openAnswer.reset();  // cancelled: nothing happens
  QTest::mouseClick(openButton, Qt::LeftButton);
  EXPECT_EQ(dialogs.openDialogs, 1);
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_FALSE(dialogs.askedFolder.isEmpty());

  dialogs.openAnswer = path;
  QTest::mouseClick(openButton, Qt::LeftButton);
  // The file is read on a worker; its message comes once the rows went in.
  ASSERT_TRUE(WaitUntil([&] { return !dialogs.messages.isEmpty(); }));
  model().FlushAppends();
  EXPECT_EQ(dialogs.messages, QStringList{U("打开成功：添加 1 行，跳过 1 个已有的关键词")});
  EXPECT_EQ(Column(kColKeyword), (QStringList{U("新款"), U("连衣裙")}));
  EXPECT_EQ(Column(kColNumber), (QStringList{U("1"), U("2")}));
  EXPECT_EQ(Column(kColClickRate), (QStringList{QString(), U("13.21%")}));

  dialogs.messages.clear();
  dialogs.openAnswer = folder.filePath(QStringLiteral("missing.xlsx"));
  QTest::mouseClick(openButton, Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return !dialogs.messages.isEmpty(); }));
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages[0].startsWith(U("打开失败："))) << dialogs.messages[0].toStdString();
  EXPECT_EQ(model().rowCount(), 2);
}

}  // namespace
}  // namespace kwq::gui
