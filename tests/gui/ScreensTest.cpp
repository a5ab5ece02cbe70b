// The main window on common screens side by side (an offscreen platform with three screens):
// with the filter panel open, every control of the panel is on the screen.

#include <QGroupBox>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <cstdlib>

#include "CaseName.h"
#include "FakeDialogs.h"
#include "gui/Program.h"

namespace kwq::gui {
namespace {

struct ScreenCase {
  std::string name;
  const char* screen;
  QSize size;
  bool windowMoves;  // with the panel open
};

// Does not build on ProgramFixture, whose Start shows the window at once: here it must be placed
// on the wanted screen before it is shown.
class ScreensTest : public ::testing::TestWithParam<ScreenCase> {
 protected:
  QScreen* Screen(const char* name) {
    for (QScreen* screen : QGuiApplication::screens()) {
      if (screen->name() == QLatin1String(name)) return screen;
    }
    // No screen of that name; the test stops there, before it builds a program.
    return nullptr;
  }

  FakeDialogs dialogs;
};

TEST_P(ScreensTest, FilterPanelStaysOnScreenAndTheWindowGoesBack) {
  const ScreenCase& c = GetParam();
  QScreen* screen = Screen(c.screen);
  ASSERT_NE(screen, nullptr) << "screens.json was not read";
  ASSERT_EQ(screen->availableGeometry().size(), c.size);
  const QRect available = screen->availableGeometry();

  Program program(ProgramOptions{.dialogs = &dialogs});
  MainWindow& window = program.Window();
  window.move(available.topLeft());  // on that screen; centred there when shown
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The position with the panel closed, to which the window must return at the end.
  const QPoint narrowAt = window.pos();
  // Centred as ever before the panel opens.
  ASSERT_TRUE(available.contains(window.frameGeometry()));
  // One pixel of tolerance, because the centre of a QRect is rounded to whole pixels.
  EXPECT_LE(std::abs(window.frameGeometry().center().x() - available.center().x()), 1);

  window.ShowFilterPanel();
  const QRect frame = window.frameGeometry();
  // Opening the panel may shift the window sideways only.
  EXPECT_EQ(frame.top(), narrowAt.y());
  EXPECT_LE(frame.right(), available.right());
  EXPECT_EQ(window.pos() != narrowAt, c.windowMoves);
  // A frame wider than the screen cannot fit whole: its right edge then lines up with the screen's
  // and the left part runs off. Otherwise the left edge must stay on screen as well.
  if (frame.width() > available.width()) {
    EXPECT_EQ(frame.right(), available.right());
  } else {
    EXPECT_GE(frame.left(), available.left());
  }
  auto* panel = window.findChild<QGroupBox*>(QStringLiteral("分组框1"));
  ASSERT_NE(panel, nullptr);
  QList<QWidget*> controls = panel->findChildren<QWidget*>();
  // The panel's children do not include the panel itself, and the button is looked up through the
  // window, so both are added by hand.
  controls << panel << window.Control("按钮2");
  for (QWidget* control : controls) {
    const QRect onScreen(control->mapToGlobal(QPoint(0, 0)), control->size());
    EXPECT_TRUE(available.contains(onScreen))
        << control->objectName().toStdString() << " at " << onScreen.x() << "," << onScreen.y();
  }

  window.HideFilterPanel();
  EXPECT_EQ(window.pos(), narrowAt);
}

// Centred, a window 1178 wide leaves about 94, 211 and 371 pixels on its right on these screens.
// Only the last is enough for the panel, so only there the window stays put.
INSTANTIATE_TEST_SUITE_P(
    Screens, ScreensTest,
    ::testing::Values(ScreenCase{"laptop1366x768", "laptop", {1366, 768}, true},
                      ScreenCase{"hdPlus1600x900", "hdPlus", {1600, 900}, true},
                      ScreenCase{"fullHd1920x1080", "fullHd", {1920, 1080}, false}),
    test::CaseName{});

}  // namespace
}  // namespace kwq::gui
