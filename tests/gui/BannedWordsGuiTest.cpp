// Banned words in the window: the list menu's check command, the root table's 违禁 column,
// the title builder's red marks, warning line, copy question and word-list dialog.

#include <unistd.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "ProgramFixture.h"
#include "gui/GuiText.h"
#include "gui/analysis/RootTableWindow.h"
#include "gui/analysis/TitleBuilderWindow.h"
#include "gui/banned/BannedWordsDialog.h"
#include "gui/banned/BannedWordsStore.h"
#include "gui/banned/MarkedLineEdit.h"

namespace kwq::gui {
namespace {

// Drives the banned-word check through the real window and then through the store on its own. The
// window tests fill the keyword table, trigger a command or change a title, and read the result
// back from check boxes, labels, marks, the clipboard and the recorded dialogs. Title edits and
// word-list edits are checked directly after the call, so their effects must arrive synchronously;
// the analysis windows work in the background and must stop being busy before they are read. Words
// and keywords are held in GBK, while the literals here and the saved file are UTF-8.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Does nothing unless KWQ_SCREENSHOT_DIR is set, so ordinary runs write no pictures. The folder
// must already exist, as saving does not create it and a failed save fails the test.
void SaveScreenshot(QWidget* window, const char* file) {
  const QByteArray folder = qgetenv("KWQ_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  EXPECT_TRUE(window->grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + U(file)));
}

// Pixels drawn in strong red: the marks' text and wavy underline.
int RedPixels(QWidget* widget) {
  const QImage image = widget->grab().toImage();
  int red = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // The comparison adds 1 or 0. Green and blue must both be low, or white and other light
      // pixels with a high red part would count too.
      red += c.red() > 180 && c.green() < 90 && c.blue() < 90;
    }
  }
  return red;
}

class BannedWordsGuiTest : public ProgramFixture {
 protected:
  // Numbers go on from the rows already listed, so a second call does not start at 1 again. The
  // flush at the end brings the appended rows into the model before a test looks at them.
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
  ResultListModel& model() { return program->List(); }
  KeywordTable& table() { return program->Table(); }
  AnalysisTools& tools() { return program->Analysis(); }
  // Returns only once the builder has finished its work, up to a minute, so that a late proposal
  // cannot overwrite a title the test sets afterwards.
  TitleBuilderWindow* OpenTitleBuilder() {
    control<QToolButton>("标题组合")->click();
    TitleBuilderWindow* window = tools().TitleBuilder();
    EXPECT_NE(window, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return !window->Busy(); }, 60000));
    return window;
  }
};

TEST_F(BannedWordsGuiTest, MenuItemChecksRowsWithBannedWordsAndSaysHowMany) {
  Fill({{"连衣裙女", "10"}, {"最强连衣裙", "20"}, {"最近流行连衣裙", "30"}, {"特供茶叶", "5"}});
  table().SetCheckState(0, 1);  // a check of the seller's stays
  QAction* item = window().CheckBannedAction();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(window().ListMenu()->actions().last(), item);
  item->trigger();
  EXPECT_EQ(table().GetCheckState(0), 1);
  EXPECT_EQ(table().GetCheckState(1), 1);
  EXPECT_EQ(table().GetCheckState(2), 0);  // 最近 is fine
  EXPECT_EQ(table().GetCheckState(3), 1);
  ASSERT_FALSE(dialogs.messages.isEmpty());
  // Three rows are checked now, but the count covers just rows 1 and 3, which hold banned words;
  // row 0 was the seller's own check.
  EXPECT_EQ(dialogs.messages.last(), U("已勾选 2 行含违禁词的关键词"));
}

TEST_F(BannedWordsGuiTest, RootTableShowsTheCategoryInItsLastColumn) {
  Fill({{"顶级连衣裙", "100"}, {"连衣裙女", "300"}, {"连衣裙夏季", "50"}});
  control<QToolButton>("词根分析")->click();
  RootTableWindow* window = tools().RootTable();
  ASSERT_TRUE(WaitUntil([&] { return !window->Busy(); }, 60000));
  const QAbstractItemModel* shown = window->Table()->model();
  const int last = shown->columnCount() - 1;
  EXPECT_EQ(shown->headerData(last, Qt::Horizontal).toString(), U("违禁"));
  QStringList flagged;
  for (int row = 0; row < shown->rowCount(); ++row) {
    const QString category = shown->index(row, last).data().toString();
    if (!category.isEmpty()) flagged << shown->index(row, 0).data().toString() + U(":") + category;
  }
  // Comparing the whole list also proves that the other roots, such as 连衣裙, have an empty
  // category.
  EXPECT_EQ(flagged, QStringList{U("顶级:广告法极限用语")});
}

TEST_F(BannedWordsGuiTest, TitleMarksBannedWordsInRedWithTheirReasons) {
  Fill({{"连衣裙女", "300"}});
  TitleBuilderWindow* window = OpenTitleBuilder();
  EXPECT_EQ(window->BannedLine()->text(), U("未发现违禁词"));
  // Taken as a baseline because a clean title's widget may contain some red of its own; the later
  // counts are compared with it, not with zero.
  const int cleanRed = RedPixels(window->TitleEdit());

  window->TitleEdit()->setText(U("最强连衣裙女特供"));
  EXPECT_EQ(window->BannedLine()->text(),
            U("含 2 个违禁词：最强（广告法极限用语）、特供（权威宣称）"));
  const auto& marks = window->MarkedTitle()->Marks();
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0].start, 0);
  EXPECT_EQ(marks[0].length, 2);
  // Positions count characters, not bytes: 最强 is 0-1, 连衣裙女 is 2-5 and 特供 is 6-7. Hence tips at 1
  // and 7, inside the marks, and none at 3.
  EXPECT_EQ(marks[1].start, 6);
  EXPECT_TRUE(window->MarkedTitle()->TipAt(1).startsWith(U("广告法极限用语：")));
  EXPECT_TRUE(window->MarkedTitle()->TipAt(7).startsWith(U("权威宣称：")));
  EXPECT_EQ(window->MarkedTitle()->TipAt(3), QString());
  EXPECT_GT(RedPixels(window->TitleEdit()), cleanRed + 20);
  SaveScreenshot(window, "title-builder-banned.png");

  window->TitleEdit()->setText(U("连衣裙女"));
  EXPECT_TRUE(window->MarkedTitle()->Marks().empty());
  EXPECT_EQ(window->BannedLine()->text(), U("未发现违禁词"));
  EXPECT_LE(RedPixels(window->TitleEdit()), cleanRed);
}

TEST_F(BannedWordsGuiTest, ProposalLeavesOutKeywordsWithBannedWords) {
  // The most popular keywords hold banned words.
  Fill({{"最新款连衣裙", "9000"},
        {"顶级连衣裙", "8000"},
        {"减肥连衣裙", "7000"},
        {"连衣裙女", "300"},
        {"连衣裙夏季", "200"},
        {"连衣裙韩版", "100"}});
  TitleBuilderWindow* window = OpenTitleBuilder();
  const QString title = window->TitleEdit()->text();
  EXPECT_FALSE(title.isEmpty());
  // The matcher searches GBK, so the title is converted first. This checks the joined title, where
  // a banned word could also form across two neighbouring keywords.
  EXPECT_TRUE(tools().BannedWords().Matcher()->FindAll(ToText(title)).empty())
      << title.toStdString();
  EXPECT_EQ(window->BannedLine()->text(), U("未发现违禁词"));
  EXPECT_TRUE(window->Status()->text().contains(U("跳过 3 个含违禁词的关键词")))
      << window->Status()->text().toStdString();
}

TEST_F(BannedWordsGuiTest, CopyAsksBeforeCopyingATitleWithBannedWords) {
  TitleBuilderWindow* window = OpenTitleBuilder();
  auto* copy = window->findChild<QPushButton*>(U("复制标题"));
  ASSERT_NE(copy, nullptr);
  // A known earlier text shows that answering no leaves the clipboard untouched.
  QGuiApplication::clipboard()->setText(U("之前"));
  window->TitleEdit()->setText(U("最强连衣裙顶级"));
  dialogs.yesAnswer = false;
  copy->click();
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions.last(), U("标题含 2 个违禁词，仍要复制吗？"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), U("之前"));
  dialogs.yesAnswer = true;
  copy->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), U("最强连衣裙顶级"));

  window->TitleEdit()->setText(U("连衣裙女"));
  copy->click();
  // The two questions are from the refused and the confirmed copy above; the third click added
  // none.
  EXPECT_EQ(dialogs.questions.size(), 2);  // no question for a clean title
  EXPECT_EQ(QGuiApplication::clipboard()->text(), U("连衣裙女"));
}

TEST_F(BannedWordsGuiTest, DialogEditsTheSellersWordsAndRefusesBadLines) {
  TitleBuilderWindow* window = OpenTitleBuilder();
  window->TitleEdit()->setText(U("某牌同款连衣裙"));
  EXPECT_EQ(window->BannedLine()->text(), U("未发现违禁词"));
  auto* open = window->findChild<QPushButton*>(U("违禁词表…"));
  ASSERT_NE(open, nullptr);
  open->click();
  BannedWordsDialog* dialog = window->WordsDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());

  dialog->Words()->setPlainText(U("某牌\n"));
  EXPECT_EQ(dialog->Message()->text(), U("已保存 1 个自定义违禁词"));
  // The title was not touched since the word was added, so saving the list must make the window
  // check its present title again.
  EXPECT_EQ(window->BannedLine()->text(), U("含 1 个违禁词：某牌（自定义）"));

  // One case for each rule: duplicate, blank line, length. The last word has 31 characters, 62
  // bytes in GBK, just over the limit of 60. A final line break is no blank line, as the accepted
  // 某牌 above shows.
  const struct {
    const char* text;
    const char* message;
  } refused[] = {
      {"某牌\n某牌\n", "第 2 行“某牌”与第 1 行重复"},
      {"某牌\n\n别牌\n", "第 2 行是空行：每行写一个词"},
      {"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一\n",
       "第 1 行“一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一”超过 60 字节"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.text);
    dialog->Words()->setPlainText(U(r.text));
    EXPECT_EQ(dialog->Message()->text(), U(r.message));
    ASSERT_EQ(tools().BannedWords().Words().size(), 1u);  // the last good list stays
    EXPECT_EQ(GbkToUtf8(tools().BannedWords().Words()[0]), "某牌");
  }
}

// The store reads its file at start, writes it on every good change, and names a bad line
// of a file it was given while the built-in words still work.
TEST(BannedWordsStoreTest, ReadsAtStartSavesAtOnceAndReportsABadFile) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const auto folder =
      std::filesystem::temp_directory_path() / ("kwq-gui-banned-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto file = folder / "banned-words.txt";
  {
    // The inner scope closes the stream, so the text is on disk before the store reads it.
    std::ofstream out(file, std::ios::binary);
    out << "某牌\n\n别牌\n";
  }
  {
    BannedWordsStore store(file, nullptr);
    EXPECT_EQ(store.LoadProblem(), U("第 2 行是空行：每行写一个词"));
    EXPECT_EQ(store.Words().size(), 2u);  // the good lines still count
    EXPECT_FALSE(store.Matcher()->FindAll(Gbk("顶级")).empty());
    BannedWordsDialog dialog(store, nullptr);
    EXPECT_EQ(dialog.Message()->text(), U("第 2 行是空行：每行写一个词"));
    // An empty string means the list was accepted; otherwise Replace would return the problem's
    // text.
    EXPECT_EQ(store.Replace(U("某牌\nABC\n")), QString());
  }
  {
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "某牌\nABC\n");
    // A second store knows only what the file holds, which proves the replacement was saved.
    BannedWordsStore again(file, nullptr);
    EXPECT_TRUE(again.LoadProblem().isEmpty());
    EXPECT_EQ(again.Words().size(), 2u);
    // ABC keeps its capitals in the file, yet lower-case text matches it.
    EXPECT_FALSE(again.Matcher()->FindAll(Gbk("abc")).empty());
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kwq::gui
