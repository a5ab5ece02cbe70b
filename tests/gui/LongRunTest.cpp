// Long runs in the window: the progress bar beside the status line, 继续未完成的种子 after a
// stop, and the list offered back at the next start unless it was saved.

#include <stdlib.h>

#include <QAction>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>

#include "AnswerFixtures.h"
#include "FakeRelatedWordService.h"
#include "GateSleeper.h"
#include "ProgramFixture.h"
#include "ThreadGate.h"
#include "gui/GuiText.h"
#include "gui/runs/RunProgressBar.h"

namespace kwq::gui {
namespace {

namespace fs = std::filesystem;

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

class LongRunTest : public ProgramFixture {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kwq-longrun-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    storeFolder_ = pattern;
    service.SetAnswer("dress", test::AnswerFor({"连衣裙", "长裙"}));
    service.SetAnswer("skirt", test::AnswerFor({"半身裙"}));
    service.SetAnswer("shoe", test::AnswerFor({"鞋"}));
    Restart();
  }
  void TearDown() override {
    sleeper.Open();
    ProgramFixture::TearDown();
    fs::remove_all(storeFolder_);
  }
  // A new start of the program over the same data folder.
  void Restart() {
    StartOnly();
    program->OfferStoredList();
    // The stored list is read on a worker and put back in parts.
    ASSERT_TRUE(WaitUntil([&] { return !program->Restoring(); }));
  }
  // A new start, before the stored list is offered.
  void StartOnly() {
    Start(Hosts{.scheme = "http://",
                .marketTrendHost = service.Host(),
                .analyticsPortalHost = "127.0.0.1:9"},
          &sleeper, storeFolder_);
    program->UserSession().SignIn("tok");
  }
  void Search(const char* lines) {
    control<QPlainTextEdit>("编辑框2")->setPlainText(U(lines));
    QTest::mouseClick(control<QPushButton>("按钮1"), Qt::LeftButton);
  }
  bool Finished() { return statusText() == U("关键词已经处理完毕"); }
  QStringList Keywords() {
    QStringList keywords;
    for (const Text& keyword : program->Table().ReadColumn(kColKeyword))
      keywords << ToQString(keyword);
    return keywords;
  }
  QProgressBar* bar() { return control<QProgressBar>("运行进度"); }

  test::FakeRelatedWordService service;
  test::GateSleeper sleeper;
  fs::path storeFolder_;
};

TEST_F(LongRunTest, ProgressBarShowsTheRunBesideTheStatusLine) {
  ASSERT_NE(bar(), nullptr);
  EXPECT_EQ(bar()->geometry(), QRect(730, 612, 438, 32));
  EXPECT_EQ(bar()->accessibleDescription(), U("运行进度"));
  EXPECT_FALSE(bar()->isVisible()) << "no run yet";
  const QRect status = control<QLabel>("透明标签5")->geometry();
  EXPECT_EQ(status, QRect(8, 612, 712, 32));

  sleeper.Shut();
  Search("dress\nskirt");
  ASSERT_TRUE(WaitUntil([&] { return sleeper.Pauses() == 1; }));
  program->RefreshRunProgress();
  EXPECT_TRUE(bar()->isVisible());
  EXPECT_EQ(bar()->maximum(), 2);
  EXPECT_EQ(bar()->value(), 1);
  EXPECT_TRUE(bar()->text().startsWith(U("种子 1/2 · 暂停 "))) << bar()->text().toStdString();
  EXPECT_TRUE(bar()->text().contains(U("约剩"))) << bar()->text().toStdString();
  EXPECT_EQ(bar()->accessibleName(), bar()->text());
  EXPECT_EQ(statusText(), U("dress共有2个关键词，正在处理第2个关键词"));
  // The README's picture of a running search, taken when asked for (under Xvfb).
  if (const char* shots = std::getenv("KWQ_SCREENSHOT_DIR")) {
    program->List().FlushAppends();
    // The status line holds its paint back for a moment after a burst of texts.
    ASSERT_TRUE(WaitUntil([&] { return control<QLabel>("透明标签5")->updatesEnabled(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(window().grab().save(QString::fromUtf8(shots) + U("/long-run.png")));
  }

  sleeper.Open();
  // The bar hides when the run reports its end, a moment before its thread returns.
  EXPECT_TRUE(WaitUntil([&] { return Finished() && !bar()->isVisible(); }));
  EXPECT_TRUE(WaitUntil([&] { return program->Workers().Running() == 0; }));
}

TEST_F(LongRunTest, ResumeAfterAStopAsksTheSeedsLeft) {
  QAction* resume = window().ResumeUnfinishedAction();
  sleeper.Shut();
  Search("dress\nskirt\nshoe");
  ASSERT_TRUE(WaitUntil([&] { return sleeper.Pauses() == 1; }));
  program->RefreshRunProgress();
  EXPECT_FALSE(resume->isEnabled()) << "a run is going on";
  window().MenuAction(MainWindow::kStop)->trigger();
  sleeper.Open();
  ASSERT_TRUE(WaitUntil([&] { return Finished() && resume->isEnabled(); }));
  ASSERT_EQ(service.Requests().size(), 1u);

  resume->trigger();
  ASSERT_TRUE(WaitUntil([&] { return program->Workers().Running() == 0 && Finished(); }));
  EXPECT_EQ(service.EncodedKeywords(),
            (std::vector<std::string>{"%64%72%65%73%73", "%73%6B%69%72%74", "%73%68%6F%65"}));
  EXPECT_EQ(Keywords(), (QStringList{U("连衣裙"), U("长裙"), U("半身裙"), U("鞋")}));
  EXPECT_EQ(program->Table().ReadColumn(kColNumber), (std::vector<Text>{"1", "2", "1", "2"}));
  program->RefreshRunProgress();
  EXPECT_FALSE(resume->isEnabled()) << "nothing left";
}

TEST_F(LongRunTest, AListNeitherExportedNorClearedIsOfferedBackAtTheNextStart) {
  Search("dress");
  ASSERT_TRUE(WaitUntil([&] { return Finished() && program->Workers().Running() == 0; }));
  program->Table().SetCheckState(1, 1);
  program->Table().SetColumnTitle(kColKeyword, Gbk("关键词↑"));

  // Closed normally: nothing is asked, and the list is kept.
  dialogs.yesAnswer = true;
  Restart();
  EXPECT_EQ(dialogs.questions, QStringList{U("恢复上次的 2 行关键词？")});
  EXPECT_EQ(Keywords(), (QStringList{U("连衣裙"), U("长裙")}));
  EXPECT_EQ(program->Table().GetCheckState(1), 1);
  EXPECT_EQ(program->Table().GetColumnTitle(kColKeyword), Gbk("关键词↑"));

  // Restored is not saved: asked again; No forgets it for good.
  dialogs.yesAnswer = false;
  Restart();
  EXPECT_EQ(dialogs.questions.size(), 2);
  EXPECT_TRUE(Keywords().isEmpty());
  Restart();
  EXPECT_EQ(dialogs.questions.size(), 2);
}

// The stored list is read on a worker and put back in parts: a close before it is back
// loses nothing, and rows a search added meanwhile are kept along with it.
TEST_F(LongRunTest, AListRestoredOffTheUiThreadLosesNothingToACloseOrToRowsAddedMeanwhile) {
  constexpr int kRows = 10003;  // more than two parts
  for (int i = 0; i < kRows; ++i) {
    KeywordRow cells;
    cells[kColNumber] = std::to_string(i + 1);
    cells[kColKeyword] = "k" + std::to_string(i);
    program->Table().AppendFullRow(cells);
  }
  program->Table().SetCheckState(kRows - 1, 1);
  QStringList expected;
  for (int i = 0; i < kRows; ++i) expected << U("k%1").arg(i);
  dialogs.yesAnswer = true;

  // Closed while the stored list is still being read: nothing was written over it.
  StartOnly();
  {
    ThreadGate gate(program->Workers());
    program->OfferStoredList();
    EXPECT_TRUE(program->Restoring());
    EXPECT_FALSE(program->KeepsList());
    EXPECT_TRUE(dialogs.questions.isEmpty());
    gate.Open();
    StartOnly();  // the program closes before the list it read is offered
  }
  EXPECT_TRUE(dialogs.questions.isEmpty());

  // A row added while the list is read (as a search would): kept before the restored rows.
  {
    ThreadGate gate(program->Workers());
    program->OfferStoredList();
    KeywordRow cells;
    cells[kColNumber] = "1";
    cells[kColKeyword] = "new";
    program->Table().AppendFullRow(cells);
  }
  ASSERT_TRUE(WaitUntil([&] { return !program->Restoring(); }));
  EXPECT_EQ(dialogs.questions, QStringList{U("恢复上次的 %1 行关键词？").arg(kRows)});
  EXPECT_TRUE(program->KeepsList());
  EXPECT_EQ(Keywords(), QStringList{U("new")} + expected);
  EXPECT_EQ(program->Table().GetCheckState(kRows), 1);

  // Both are on disk: the next start offers them all, and the one after that again.
  for (int start = 0; start < 2; ++start) {
    dialogs.questions.clear();
    Restart();
    EXPECT_EQ(dialogs.questions, QStringList{U("恢复上次的 %1 行关键词？").arg(kRows + 1)});
    EXPECT_EQ(Keywords(), QStringList{U("new")} + expected);
    EXPECT_EQ(program->Table().GetCheckState(kRows), 1);
  }
}

TEST_F(LongRunTest, ClearingTheListMarksItSaved) {
  Search("dress");
  ASSERT_TRUE(WaitUntil([&] { return Finished() && program->Workers().Running() == 0; }));
  window().MenuAction(MainWindow::kClearList)->trigger();
  Restart();
  EXPECT_TRUE(dialogs.questions.isEmpty());
  EXPECT_TRUE(program->KeepsList());
}

TEST_F(LongRunTest, ASecondCopyRunsWithoutTheStore) {
  ASSERT_TRUE(program->KeepsList());
  Program second(ProgramOptions{.dialogs = &dialogs, .listStoreFolder = storeFolder_});
  second.OfferStoredList();
  EXPECT_FALSE(second.KeepsList());
  EXPECT_TRUE(dialogs.questions.isEmpty());
}

TEST(RunTextTest, ProgressAndNoticeTexts) {
  RunProgress p;
  p.active = true;
  p.seed = 2;
  p.seedCount = 5;
  p.word = 3;
  p.wordCount = 20;
  EXPECT_EQ(RunProgressText(p), U("种子 2/5 · 词 3/20 · 估算中"));
  p.timeLeft = std::chrono::seconds(9000 + 65);
  EXPECT_EQ(RunProgressText(p), U("种子 2/5 · 词 3/20 · 约剩 2小时31分"));
  p.pausing = true;
  p.pauseSecondsLeft = 37;
  p.timeLeft = std::chrono::seconds(725);
  EXPECT_EQ(RunProgressText(p), U("种子 2/5 · 暂停 37秒 · 约剩 12分05秒"));
  EXPECT_EQ(RunEndNotice(RunEnd::kFinished, 12), U("关键词已经处理完毕，新增 12 行"));
  EXPECT_EQ(RunEndNotice(RunEnd::kClosing, 12), QString());
}

}  // namespace
}  // namespace kwq::gui
