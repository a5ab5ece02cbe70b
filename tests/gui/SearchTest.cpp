// The search wired to the window: refused before sign-in, then run against a related-word
// service on 127.0.0.1, with pause, continue and stop from the list menu, a worker's
// message box, and the window closed in the middle of a run.

#include <atomic>

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "AnswerFixtures.h"
#include "FakeRelatedWordService.h"
#include "GateSleeper.h"
#include "ProgramFixture.h"
#include "gui/GuiText.h"

namespace kwq::gui {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

class SearchTest : public ProgramFixture {
 protected:
  void SetUp() override {
    service.SetAnswer("dress", test::AnswerFor({"连衣裙", "长裙", "裙子"}));
    service.SetAnswer("skirt", test::AnswerFor({"裙子", "半身裙"}));
    service.SetAnswer("shoe", test::AnswerFor({"鞋"}));
    StartWith(&sleeper);
  }
  void TearDown() override {
    sleeper.Open();
    ProgramFixture::TearDown();
  }

  void StartWith(Sleeper* chosen) {
    Start(Hosts{.scheme = "http://",
                .marketTrendHost = service.Host(),
                .analyticsPortalHost = "127.0.0.1:9"},
          chosen);
    program->UserSession().SetToken("tok");
  }
  void SignIn() { program->UserSession().MarkSignedIn(); }
  void TypeSeeds(const char* lines) { control<QPlainTextEdit>("编辑框2")->setPlainText(U(lines)); }
  void ClickSearch() { QTest::mouseClick(control<QPushButton>("按钮1"), Qt::LeftButton); }
  void Choose(MainWindow::MenuItem item) { window().MenuAction(item)->trigger(); }
  QStringList Keywords() {
    QStringList keywords;
    for (const Text& keyword : program->Table().ReadColumn(kColKeyword))
      keywords << ToQString(keyword);
    return keywords;
  }
  bool Finished() { return statusText() == U("关键词已经处理完毕"); }

  test::FakeRelatedWordService service;
  test::GateSleeper sleeper;
};

TEST_F(SearchTest, RefusedBeforeSignInThenRunsIntoTheList) {
  TypeSeeds("dress\nskirt");
  ClickSearch();
  EXPECT_EQ(dialogs.messages, QStringList{U("请您先登录淘宝账号")});
  EXPECT_EQ(program->Workers().Running(), 0);
  EXPECT_TRUE(service.Requests().empty());
  EXPECT_EQ(statusText(), U("关键词处理工具已准备好为您工作。。。"));

  SignIn();
  sleeper.Shut();
  ClickSearch();
  // After the first seed keyword the run pauses with its progress on the status line.
  ASSERT_TRUE(WaitUntil([&] { return sleeper.Pauses() == 1; }));
  EXPECT_EQ(statusText(), U("dress共有3个关键词，正在处理第3个关键词"));
  EXPECT_EQ(Keywords(), (QStringList{U("连衣裙"), U("长裙"), U("裙子")}));
  sleeper.Open();
  ASSERT_TRUE(WaitUntil([&] { return Finished(); }));

  // 裙子 came again for the second seed and is listed once; the view has every row.
  EXPECT_EQ(Keywords(), (QStringList{U("连衣裙"), U("长裙"), U("裙子"), U("半身裙")}));
  ASSERT_TRUE(WaitUntil([&] { return program->List().rowCount() == 4; }));
  const QAbstractItemModel& model = program->List();
  EXPECT_EQ(model.index(3, kColNumber).data().toString(), U("4"));
  EXPECT_EQ(model.index(1, kColConversion).data().toString(), U("5%"));
  EXPECT_EQ(model.index(0, kColClickPrice).data().toString(), U("1.5"));
  ASSERT_EQ(service.Requests().size(), 2u);
  EXPECT_NE(service.Requests()[0].target.find("sycmToken=tok"), std::string::npos);
  // The delay drop-down still reads 50-120秒极慢: a pause of 50 to 120 seconds.
  for (auto pause : sleeper.Requested()) {
    EXPECT_GE(pause.count(), 50000);
    EXPECT_LE(pause.count(), 120000);
  }
  EXPECT_EQ(dialogs.messages.size(), 1);
}

TEST_F(SearchTest, PauseContinueAndStopFromTheListMenu) {
  SignIn();
  TypeSeeds("dress\nskirt\nshoe");
  sleeper.Shut();
  ClickSearch();
  ASSERT_TRUE(WaitUntil([&] { return sleeper.Pauses() == 1; }));
  Choose(MainWindow::kPause);
  EXPECT_EQ(program->Search().pauseRequested.load(), 1);
  // A request that arrives while the pause stands is the fault this looks for.
  std::atomic<bool> requestedWhilePaused{false};
  service.OnRequest([&](int) {
    if (program->Search().pauseRequested.load() == 1) requestedWhilePaused = true;
  });
  sleeper.Open();
  // Paused at the next seed keyword, before asking for it.
  ASSERT_TRUE(WaitUntil([&] { return statusText() == U("已经暂停获取"); }));
  EXPECT_EQ(service.Requests().size(), 1u);
  EXPECT_EQ(statusText(), U("已经暂停获取"));

  Choose(MainWindow::kResume);
  EXPECT_EQ(program->Search().pauseRequested.load(), 0);
  EXPECT_FALSE(requestedWhilePaused);
  service.OnRequest({});
  ASSERT_TRUE(WaitUntil([&] { return Finished(); }));
  EXPECT_EQ(service.Requests().size(), 3u);

  // A new run stops at the next seed keyword once 停止 is chosen.
  program->Table().DeleteAllRows();
  sleeper.Shut();
  ClickSearch();
  ASSERT_TRUE(WaitUntil([&] { return sleeper.Pauses() == 4; }));
  Choose(MainWindow::kStop);
  EXPECT_EQ(program->Search().stopRequested.load(), 1);
  sleeper.Open();
  ASSERT_TRUE(WaitUntil([&] { return Finished() && program->Workers().Running() == 0; }));
  EXPECT_EQ(service.Requests().size(), 4u);
  EXPECT_EQ(Keywords(), (QStringList{U("连衣裙"), U("长裙"), U("裙子")}));
}

TEST_F(SearchTest, WorkersMessageBoxHoldsTheWorkerButNotTheWindow) {
  service.SetAnswer("nobuy", R"({"code":0,"message":"No Buy"})");
  dialogs.closeWorkerBoxesAtOnce = false;
  SignIn();
  TypeSeeds("nobuy\ndress");
  ClickSearch();
  ASSERT_TRUE(WaitUntil([&] { return !dialogs.openBoxes.empty(); }));
  EXPECT_EQ(dialogs.messages.back(), U("您没有订购市场行情基础版  无法获取数据"));

  // The window answers the seller while the worker waits for the box.
  QTest::mouseClick(control<QToolButton>("图形按钮10"), Qt::LeftButton);
  EXPECT_EQ(window().width(), MainWindow::kWideWidth);
  // The worker is held in its box, not merely slow to go on.
  EXPECT_EQ(program->Ui().WaitingCallers(), 1);
  EXPECT_FALSE(Finished());
  EXPECT_EQ(program->Workers().Running(), 1);

  dialogs.CloseWorkerBoxes();
  ASSERT_TRUE(WaitUntil([&] { return Finished(); }));
  EXPECT_EQ(service.Requests().size(), 1u);
}

// Where the run is when the seller closes the window.
enum class RunPoint { kDelay, kTransfer, kWorkerBox };

class CloseMidRunTest : public SearchTest, public ::testing::WithParamInterface<RunPoint> {};

TEST_P(CloseMidRunTest, EndsTheRunAndLeavesNothingBehind) {
  // The real pauses: 50 to 120 seconds after each seed keyword unless closing cuts them.
  StartWith(nullptr);
  SignIn();
  // A service that holds its answer until the test lets it go (at the latest on leaving).
  // Shared with the service's handler, which may still be waking when the test ends.
  struct Hold {
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::atomic<int> waiting{0};
    ~Hold() { Release(); }
    void Release() {
      std::lock_guard lock(mutex);
      release = true;
      released.notify_all();
    }
  };
  const auto hold = std::make_shared<Hold>();
  switch (GetParam()) {
    case RunPoint::kDelay:
      TypeSeeds("dress\nskirt");
      break;
    case RunPoint::kTransfer:
      service.OnRequest([hold](int) {
        ++hold->waiting;
        std::unique_lock lock(hold->mutex);
        hold->released.wait_for(lock, std::chrono::seconds(30), [&] { return hold->release; });
      });
      TypeSeeds("dress");
      break;
    case RunPoint::kWorkerBox:
      service.SetAnswer("nobuy", R"({"message":"No Buy"})");
      dialogs.closeWorkerBoxesAtOnce = false;
      TypeSeeds("nobuy");
      break;
  }
  ClickSearch();
  switch (GetParam()) {
    case RunPoint::kDelay:
      ASSERT_TRUE(WaitUntil([&] { return program->Table().RowCount() == 3; }));
      break;
    case RunPoint::kTransfer:
      ASSERT_TRUE(WaitUntil([&] { return hold->waiting.load() == 1; }));
      break;
    case RunPoint::kWorkerBox:
      ASSERT_TRUE(WaitUntil([&] { return !dialogs.openBoxes.empty(); }));
      break;
  }
  EXPECT_EQ(program->Workers().Running(), 1);

  window().close();
  EXPECT_TRUE(program->Wake().Closing());
  // What main() does after its loop ends: join the workers, then tear everything down.
  program->Shutdown();
  EXPECT_EQ(program->Workers().Running(), 0);
  EXPECT_NE(statusText(), U("关键词已经处理完毕"));  // nothing written once closing
  const QStringList messagesAtClose = dialogs.messages;
  program.reset();
  hold->Release();
  // Calls the worker had posted went with the window: running what is still queued shows
  // no message and touches nothing destroyed.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(dialogs.messages, messagesAtClose);
}

INSTANTIATE_TEST_SUITE_P(Points, CloseMidRunTest,
                         ::testing::Values(RunPoint::kDelay, RunPoint::kTransfer,
                                           RunPoint::kWorkerBox),
                         [](const auto& info) {
                           switch (info.param) {
                             case RunPoint::kDelay:
                               return "duringDelay";
                             case RunPoint::kTransfer:
                               return "duringTransfer";
                             default:
                               return "withWorkerBoxOpen";
                           }
                         });

}  // namespace
}  // namespace kwq::gui
