// The bridge between workers and the UI thread: calls run on the UI thread, closing frees
// a worker that waits for a UI thread that no longer serves it, and a worker's message box
// leaves the window usable.

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <thread>

#include "ProgramFixture.h"
#include "WaitFor.h"
#include "WorkerThread.h"
#include "gui/Dialogs.h"
#include "gui/UiThread.h"

namespace kwq::gui {
namespace {

TEST(UiThreadTest, RunsCallsOnTheUiThreadFromAnyThread) {
  WakeSignal wake;
  QObject context;
  UiThread ui(&context, wake);
  QThread* ranOn = nullptr;
  EXPECT_EQ(ui.Call(
                [&] {
                  ranOn = QThread::currentThread();
                  return 1;
                },
                -1),
            1);
  EXPECT_EQ(ranOn, QThread::currentThread());

  int result = 0;
  ASSERT_TRUE(RunOnWorker([&] {
    EXPECT_FALSE(ui.IsCurrent());
    result = ui.Call(
        [&] {
          ranOn = QThread::currentThread();
          return 2;
        },
        -1);
  }));
  EXPECT_EQ(result, 2);
  EXPECT_EQ(ranOn, context.thread());
}

TEST(UiThreadTest, ClosingFreesAWaitingWorkerAndDropsItsCall) {
  WakeSignal wake;
  QObject context;
  UiThread ui(&context, wake);
  std::atomic<bool> ran{false};
  std::atomic<int> result{-1};
  // The UI thread is busy elsewhere (as when it joins the workers) and runs no events.
  std::thread worker([&] {
    result = ui.Call(
        [&] {
          ran = true;
          return 7;
        },
        -5);
  });
  // Blocked in Call, its call posted; the loop below runs no events.
  EXPECT_TRUE(test::WaitFor([&] { return ui.WaitingCallers() == 1; }));
  EXPECT_EQ(result.load(), -1);  // still waiting
  wake.Close();
  worker.join();
  EXPECT_EQ(result.load(), -5);  // the fallback the caller named
  // The posted call finds its caller gone and does nothing.
  QCoreApplication::processEvents();
  EXPECT_FALSE(ran.load());
  // Once closing, calls from workers return at once.
  ASSERT_TRUE(RunOnWorker([&] { result = ui.Call([] { return 9; }, -5); }));
  EXPECT_EQ(result.load(), -5);
}

// Once the program closes, a worker's call comes back without running; what it returns must
// not pass for a real answer (0 is a valid row).
struct ClosingCase {
  const char* name;
  std::function<int(Program&)> call;
  int expected;
};

void PrintTo(const ClosingCase& c, std::ostream* os) { *os << c.name; }

class ClosingCallTest : public ProgramFixture, public testing::WithParamInterface<ClosingCase> {};

TEST_P(ClosingCallTest, AnswersNothingRatherThanARow) {
  KeywordTable& table = program->Table();
  table.AppendFullRow(KeywordRow{"1", "w0", "10"});
  table.AppendFullRow(KeywordRow{"2", "w1", "20"});
  table.SetCheckState(0, 1);
  program->Wake().Close();
  int result = 12345;
  std::thread worker([&] { result = GetParam().call(*program); });
  worker.join();
  EXPECT_EQ(result, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, ClosingCallTest,
    testing::Values(
        ClosingCase{"FindKeyword", [](Program& p) { return p.Table().FindKeyword("w0"); }, -1},
        ClosingCase{"GetCheckState", [](Program& p) { return p.Table().GetCheckState(0); }, -1},
        ClosingCase{"AppendFullRow",
                    [](Program& p) {
                      return p.Context().rows.AppendFullRow(KeywordRow{"3", "w2"});
                    },
                    -1},
        ClosingCase{"AppendRowsIfNewKeyword",
                    [](Program& p) {
                      return static_cast<int>(
                          p.Table().AppendRowsIfNewKeyword({KeywordRow{"3", "w2"}}, 3).size());
                    },
                    0},
        ClosingCase{"AppendPackedRowsIfNewKeyword",
                    [](Program& p) {
                      std::vector<PackedCells> rows;
                      rows.emplace_back(KeywordRow{"", "w2"});
                      return static_cast<int>(
                          p.Context().rows.AppendPackedRowsIfNewKeyword(std::move(rows), 3).size());
                    },
                    0},
        ClosingCase{"RowCount", [](Program& p) { return p.Table().RowCount(); }, 0},
        ClosingCase{"DeleteRowsWhere",
                    [](Program& p) {
                      return static_cast<int>(
                          p.Table().DeleteRowsWhere([](const KeywordRow&) { return true; }).size());
                    },
                    0},
        ClosingCase{"ReadSearchOrder", [](Program& p) { return p.Context().order().delayIndex; },
                    -1}),
    [](const testing::TestParamInfo<ClosingCase>& info) { return std::string(info.param.name); });

using WorkerMessageTest = ProgramFixture;

TEST_F(WorkerMessageTest, RealBoxFromAWorkerIsPlainAndLeavesTheWindowUsable) {
  QtDialogs real;
  QWidget* parent = &window();
  bool closed = false;
  real.OpenMessage(parent, QStringLiteral("筛选完成"), [&] { closed = true; });
  QMessageBox* box = window().findChild<QMessageBox*>();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return box->isVisible(); }));
  EXPECT_EQ(box->windowTitle(), QString::fromUtf8("信息："));
  EXPECT_EQ(box->text(), QString::fromUtf8("筛选完成"));
  EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
  EXPECT_EQ(box->buttons().size(), 1);
  EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
  EXPECT_EQ(box->windowModality(), Qt::NonModal);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_FALSE(closed);

  QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  EXPECT_TRUE(closed);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(window().findChild<QMessageBox*>(), nullptr);  // gone once closed
}

TEST_F(WorkerMessageTest, WorkerWaitsForItsBoxWhileTheUiThreadGoesOn) {
  dialogs.closeWorkerBoxesAtOnce = false;
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    program->Context().reports.ShowMessage(Gbk("筛选完成"));
    returned = true;
  });
  ASSERT_TRUE(WaitUntil([&] { return !dialogs.openBoxes.empty(); }));
  // The window goes on answering while the worker waits.
  window().ShowFilterPanel();
  EXPECT_EQ(window().width(), MainWindow::kWideWidth);
  EXPECT_EQ(program->Ui().WaitingCallers(), 1);  // held in the box
  EXPECT_FALSE(returned.load());
  dialogs.CloseWorkerBoxes();
  EXPECT_TRUE(WaitUntil([&] { return returned.load(); }));
  worker.join();
  EXPECT_EQ(dialogs.messages, QStringList{QString::fromUtf8("筛选完成")});
}

// A worker's burst of status texts: it does not wait for each, a later call from the worker
// sees the last, and the label's repaints come back on for it.
TEST_F(WorkerMessageTest, StatusTextsFromAWorkerArriveInOrderAndTheLastIsPainted) {
  QLabel* label = control<QLabel>("透明标签5");
  Text seenAfter;
  ASSERT_TRUE(RunOnWorker([&] {
    for (int i = 1; i <= 500; ++i) program->Context().reports.SetStatusText(std::to_string(i));
    seenAfter = program->Controls().GetCaption(control::kStatusLine);
  }));
  EXPECT_EQ(seenAfter, "500");
  EXPECT_EQ(statusText(), QStringLiteral("500"));
  // Repaints held back within a burst come back for its last text.
  EXPECT_TRUE(WaitUntil([&] { return label->updatesEnabled(); }));
}

}  // namespace
}  // namespace kwq::gui
