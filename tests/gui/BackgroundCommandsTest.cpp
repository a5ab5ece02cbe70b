// Commands that run off the UI thread, through the real window: 打开表格 reads its file on a
// worker (cancelling leaves the list as it was; the seller's other commands run meanwhile
// and no keyword is lost or listed twice), and an export that fails half-way through
// writing leaves the old file as it was.

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <numeric>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include "ProgramFixture.h"
#include "ThreadGate.h"
#include "gui/BackgroundOpen.h"
#include "gui/BackgroundSort.h"
#include "gui/GuiText.h"

namespace kwq::gui {
namespace {

using ::testing::UnorderedElementsAre;

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

const char kTitles[] =
    "编号,关键词,搜索人气,搜索热度,点击率,商城点击占比,在线商品数,直通车参考价,支付转化率,"
    "竞争度,成交花费\r\n";

class BackgroundCommandsTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    ASSERT_TRUE(folder_.isValid());
  }
  ResultListModel& model() { return program->List(); }
  KeywordTable& table() { return program->Table(); }
  void Fill(std::initializer_list<std::pair<const char*, const char*>> rows) {
    for (const auto& [keyword, popularity] : rows) {
      KeywordRow cells;
      cells[kColNumber] = std::to_string(table().RowCount() + 1);
      cells[kColKeyword] = Gbk(keyword);
      cells[kColPopularity] = popularity;
      table().AppendFullRow(cells);
    }
    model().FlushAppends();
  }
  // A saved .csv list with these keywords and popularities, numbered from 1.
  QString SavedList(const char* name, const std::vector<std::pair<std::string, int>>& rows) {
    QByteArray text(kTitles);
    int number = 0;
    for (const auto& [keyword, popularity] : rows) {
      text += QByteArray::number(++number) + ',' + QByteArray::fromStdString(keyword) + ',' +
              QByteArray::number(popularity) + ",,,,,,,,\r\n";
    }
    const QString path = folder_.filePath(U(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
  }
  QStringList Column(int column) {
    QStringList texts;
    for (int row = 0; row < model().rowCount(); ++row) {
      texts << model().index(row, column).data().toString();
    }
    return texts;
  }
  void ClickOpen() { QTest::mouseClick(control<QToolButton>("打开表格"), Qt::LeftButton); }
  QProgressDialog* Progress() { return window().findChild<QProgressDialog*>(U("打开进度")); }

  QTemporaryDir folder_;
};

TEST_F(BackgroundCommandsTest, CancellingAnOpenWhileTheFileIsReadLeavesTheListAsItWas) {
  Fill({{"a", "10"}, {"b", "20"}});
  dialogs.openAnswer = SavedList("saved.csv", {{"c", 1}, {"d", 2}, {"a", 3}});
  ThreadGate gate(program->Workers());  // the reading waits here
  ClickOpen();
  EXPECT_EQ(program->Workers().Running(), 1);
  QProgressDialog* progress = Progress();
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->labelText(), U("正在打开…"));
  EXPECT_EQ(progress->windowTitle(), U("打开表格"));
  // It shows after a moment (300 ms), not after the dialog's own default of 4 s.
  ASSERT_TRUE(WaitUntil([&] { return progress->isVisible(); }, 2000));
  auto* cancel = progress->findChild<QPushButton*>();
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->text(), U("取消"));
  QTest::mouseClick(cancel, Qt::LeftButton);

  gate.Open();
  ASSERT_TRUE(WaitUntil([&] { return program->Workers().Running() == 0; }));
  ASSERT_TRUE(WaitUntil([&] { return Progress() == nullptr; }));
  model().FlushAppends();
  EXPECT_EQ(Column(kColKeyword), (QStringList{U("a"), U("b")}));
  EXPECT_EQ(Column(kColNumber), (QStringList{U("1"), U("2")}));
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(BackgroundCommandsTest, OtherCommandsRunWhileFilesAreOpenedAndNoKeywordIsLostOrListedTwice) {
  Fill({{"a", "10"}, {"b", "30"}, {"c", "20"}});
  table().SetCheckState(2, 1);
  dialogs.openAnswer = SavedList("saved.csv", {{"b", 5}, {"d", 40}, {"e", 50}, {"f", 60}});
  ThreadGate gate(program->Workers());
  ClickOpen();
  ClickOpen();  // the same file twice, both waiting to be read
  EXPECT_EQ(program->Workers().Running(), 2);

  // The window answers meanwhile: a deletion, a sort, a row a search adds.
  window().MenuAction(MainWindow::kDeleteChecked)->trigger();
  emit window().columnClicked(kColPopularity);
  Fill({{"g", "15"}});
  EXPECT_EQ(Column(kColKeyword), (QStringList{U("b"), U("a"), U("g")}));
  EXPECT_TRUE(dialogs.messages.isEmpty());

  gate.Open();
  ASSERT_TRUE(WaitUntil([&] { return dialogs.messages.size() == 2; }));
  ASSERT_TRUE(WaitUntil([&] { return program->Workers().Running() == 0; }));
  model().FlushAppends();
  // Each file is checked against the list as it stands when its rows go in.
  EXPECT_THAT(dialogs.messages,
              UnorderedElementsAre(U("打开成功：添加 3 行，跳过 1 个已有的关键词"),
                                   U("打开成功：添加 0 行，跳过 4 个已有的关键词")));
  EXPECT_EQ(Column(kColKeyword), (QStringList{U("b"), U("a"), U("g"), U("d"), U("e"), U("f")}));
  EXPECT_EQ(Column(kColNumber).mid(3), (QStringList{U("4"), U("5"), U("6")}));
  EXPECT_EQ(Column(kColPopularity).mid(3), (QStringList{U("40"), U("50"), U("60")}));
}

TEST_F(BackgroundCommandsTest, AFileOfManyRowsGoesInInPartsNumberedOn) {
  Fill({{"x", "1"}});
  std::vector<std::pair<std::string, int>> rows;
  const int count = 2 * kOpenRowsPerCall + 7;  // three calls on the UI thread
  for (int i = 0; i < count; ++i) rows.emplace_back("k" + std::to_string(i), i + 1);
  rows.emplace_back("x", 99);  // listed already
  dialogs.openAnswer = SavedList("many.csv", rows);
  ClickOpen();
  ASSERT_TRUE(WaitUntil([&] { return !dialogs.messages.isEmpty(); }, 20000));
  model().FlushAppends();
  EXPECT_EQ(dialogs.messages,
            QStringList{U("打开成功：添加 %1 行，跳过 1 个已有的关键词").arg(count)});
  ASSERT_EQ(model().rowCount(), count + 1);
  const QStringList numbers = Column(kColNumber);
  const QStringList keywords = Column(kColKeyword);
  for (int row = 0; row <= count; ++row) {
    ASSERT_EQ(numbers[row], QString::number(row + 1)) << row;
    ASSERT_EQ(keywords[row], row == 0 ? U("x") : U("k%1").arg(row - 1)) << row;
  }
}

// The file size limit of the process makes every write past it fail (EFBIG), as a full
// disk would; put back on leaving.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);  // a failing write, not a killed process
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_{};
  sighandler_t oldHandler_;
};

TEST_F(BackgroundCommandsTest, AnExportFailingHalfWayLeavesTheOldFileAsItWas) {
  for (int i = 0; i < 3000; ++i) {
    KeywordRow cells;
    cells[kColNumber] = std::to_string(i + 1);
    cells[kColKeyword] = Gbk("连衣裙女夏季新款") + std::to_string(i);
    cells[kColPopularity] = "12345";
    table().AppendFullRow(cells);
  }
  model().FlushAppends();
  constexpr rlim_t kLimit = 16 * 1024;
  const auto exportTo = [&](const QString& path) {
    dialogs.messages.clear();
    dialogs.saveAnswer = path;
    dialogs.yesAnswer = true;
    QTest::mouseClick(control<QToolButton>("图形按钮6"), Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return !dialogs.messages.isEmpty(); }));
    EXPECT_TRUE(WaitUntil([&] { return program->Workers().Running() == 0; }));
  };
  for (const char* extension : {"xls", "xlsx", "csv"}) {
    SCOPED_TRACE(extension);
    // Written whole, the list takes more than the limit in this format.
    const QString whole = folder_.filePath(U("whole.") + U(extension));
    exportTo(whole);
    ASSERT_EQ(dialogs.messages, QStringList{U("导出成功")});
    ASSERT_GT(QFile(whole).size(), static_cast<qint64>(kLimit));
    QFile::remove(whole);

    const QString path = folder_.filePath(U("list.") + U(extension));
    {
      QFile old(path);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("the old file");
    }
    {
      FileSizeLimit limit(kLimit);
      exportTo(path);
    }
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith(U("导出失败：")))
        << dialogs.messages[0].toStdString() << " size " << QFile(path).size();
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("the old file"));
    // Nothing of the failed attempt is left beside it.
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden).size(),
              QDir(folder_.path()).entryList({U("list.*")}, QDir::Files).size());
  }
}

// A large list's order is worked out on the thread pool and arrives through the event loop,
// so whatever the test does before it waits happens while the sort is under way.
TEST_F(BackgroundCommandsTest, ALargeListSortsOffTheUiThreadWhileTheListChanges) {
  std::vector<KeywordRow> rows(BackgroundSort::kBackgroundRows + 10);
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    rows[i][kColKeyword] = "k" + std::to_string(i);
    rows[i][kColPopularity] = std::to_string((i * 7919) % 1000);
  }
  table().AppendRowsIfNewKeyword(rows, 1);
  model().FlushAppends();
  const auto popularities = [&] {
    std::vector<int> values;
    for (const Text& text : table().ReadColumn(kColPopularity)) values.push_back(std::stoi(text));
    return values;
  };

  // Rows deleted under it (as a filter run's last step may): the click is read again, and
  // the click waiting behind it follows, whether the list is still sorted off the thread or
  // has become small enough to sort at once.
  for (const int deleted : {1, 10}) {
    SCOPED_TRACE(deleted);
    const int before = table().RowCount();
    emit window().columnClicked(kColPopularity);
    ASSERT_TRUE(program->Sorter().Busy());
    std::vector<int> doomed(deleted);
    std::iota(doomed.begin(), doomed.end(), 0);
    table().DeleteRows(doomed);
    emit window().columnClicked(kColPopularity);  // waits for the first
    ASSERT_TRUE(WaitUntil([&] { return !program->Sorter().Busy(); }));
    EXPECT_EQ(table().RowCount(), before - deleted);
    const std::vector<int> values = popularities();
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << "down, then up";
    EXPECT_EQ(ToQString(table().GetColumnTitle(kColPopularity)), U("搜索人气↑"));
  }
  ASSERT_LT(table().RowCount(), BackgroundSort::kBackgroundRows);
  Fill({{"x1", "1"}, {"x2", "2"}, {"x3", "3"}, {"x4", "4"}, {"x5", "5"}, {"x6", "6"}});
  ASSERT_EQ(table().RowCount(), BackgroundSort::kBackgroundRows + 5);
  const int sorted = table().RowCount();

  emit window().columnClicked(kColPopularity);
  Fill({{"late", "5"}});  // a row a search adds meanwhile stays after the sorted ones
  ASSERT_TRUE(WaitUntil([&] { return !program->Sorter().Busy(); }));
  const int count = sorted + 1;
  ASSERT_EQ(table().RowCount(), count);
  std::vector<int> values;
  EXPECT_EQ(table().GetCellText(count - 1, kColKeyword), "late");
  values = popularities();
  EXPECT_TRUE(std::is_sorted(values.rbegin() + 1, values.rend()));
  EXPECT_EQ(ToQString(table().GetColumnTitle(kColPopularity)), U("搜索人气↓"));
  EXPECT_EQ(Column(kColKeyword).size(), count) << "the view hears of every row";

  // A command given right after a click works on the sorted list.
  table().SetCheckStates(std::vector<int>(count, 1));
  emit window().columnClicked(kColPopularity);
  ASSERT_TRUE(program->Sorter().Busy());
  window().MenuAction(MainWindow::kCopyChecked)->trigger();
  EXPECT_FALSE(program->Sorter().Busy());
  values = popularities();
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  QStringList keywords;
  for (const Text& keyword : table().ReadColumn(kColKeyword)) keywords << ToQString(keyword);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), keywords.join(U("\r\n")) + U("\r\n"));
}

}  // namespace
}  // namespace kwq::gui
