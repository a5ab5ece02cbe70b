// Signing in from the main window: 按钮2 opens the login window modally, the portal is
// signed in to inside its browser, the confirmation's message boxes go through the
// program's dialogs, and a search afterwards carries the new token and the browser's cookies.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QWebEngineProfile>
#include <functional>

#include "FakePortal.h"
#include "FakeSleeper.h"
#include "LoginSteps.h"
#include "ProgramFixture.h"
#include "gui/login/OpenLoginWindow.h"

namespace kwq::gui {
namespace {

using ::testing::HasSubstr;

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

class SignInFlowTest : public ProgramFixture {
 protected:
  void SetUp() override {
    Start(portal.hosts(), &noPause);
    ConnectSignIn(*program);
  }

  // Clicks 按钮2 and runs `drive` inside the modal login window; returns once the window is
  // closed (by an accepted sign-in, or here when `drive` leaves it open).
  void WithLoginWindow(const std::function<void(LoginWindow&)>& drive) {
    bool driven = false;
    QTimer::singleShot(0, &window(), [&] {
      auto* login = qobject_cast<LoginWindow*>(QApplication::activeModalWidget());
      ASSERT_NE(login, nullptr);
      driven = true;
      drive(*login);
      if (login->isVisible()) login->reject();
    });
    QTest::mouseClick(control<QPushButton>("按钮2"), Qt::LeftButton);
    EXPECT_TRUE(driven);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }

  void SignInAndConfirm(LoginWindow& login) {
    ASSERT_TRUE(WaitForScript(login, QStringLiteral("!!document.getElementById('f')")));
    SignInInBrowser(login);
    ASSERT_TRUE(WaitForScript(
        login, QStringLiteral("!!document.body && document.body.innerText == 'signed in'")));
    EXPECT_EQ(Confirm(login), true);
  }

  test::FakePortal portal;
  test::FakeSleeper noPause;
};

TEST_F(SignInFlowTest, SignInFromTheMainWindowThenSearchWithTheNewSession) {
  WithLoginWindow([&](LoginWindow& login) {
    EXPECT_TRUE(login.isModal());
    EXPECT_EQ(login.size(), QSize(888, 433));
    EXPECT_TRUE(login.windowTitle().isEmpty());
    EXPECT_EQ(login.browser()->objectName(), U("超文本浏览框1"));
    EXPECT_EQ(login.browser()->geometry(), QRect(-352, -96, 1224, 440));
    EXPECT_EQ(login.browser()->url().host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(login.confirmButton()->objectName(), U("按钮1"));
    EXPECT_EQ(login.confirmButton()->text(), U("确认登录以后点我"));
    EXPECT_EQ(login.confirmButton()->geometry(), QRect(281, 353, 312, 40));
    EXPECT_TRUE(login.browser()->page()->profile()->isOffTheRecord());

    // Before signing in, the confirmation is refused and the window stays.
    ASSERT_TRUE(WaitForScript(login, QStringLiteral("!!document.getElementById('f')")));
    ASSERT_EQ(Confirm(login), false);
    EXPECT_TRUE(login.isVisible());
    EXPECT_EQ(control<QPushButton>("按钮2")->text(), U("点击登录淘宝账号"));

    SignInAndConfirm(login);
  });
  EXPECT_EQ(dialogs.messages, (QStringList{U("登录失败 请重新登录"), U("登录成功")}));
  EXPECT_EQ(control<QPushButton>("按钮2")->text(), U("登录成功"));
  EXPECT_EQ(program->UserSession().Token(), "=abc");
  ASSERT_EQ(portal.homeRequests().size(), 2u);
  EXPECT_THAT(portal.homeRequests()[1].cookie, HasSubstr("h=2"));

  control<QPlainTextEdit>("编辑框2")->setPlainText(QStringLiteral("dress"));
  QTest::mouseClick(control<QPushButton>("按钮1"), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return statusText() == U("关键词已经处理完毕"); }));

  const std::vector<test::FakePortal::Request> searches = portal.marketRequests();
  ASSERT_EQ(searches.size(), 1u);
  // The token goes into the URL as it was cut, "=" included.
  EXPECT_THAT(searches[0].target, HasSubstr("&sycmToken==abc&"));
  EXPECT_THAT(searches[0].cookie, HasSubstr("a=1"));
  EXPECT_THAT(searches[0].cookie, HasSubstr("h=2"));
}

TEST_F(SignInFlowTest, OpensAgainAfterSignInAndAFailedConfirmationKeepsTheCaption) {
  WithLoginWindow([&](LoginWindow& login) { SignInAndConfirm(login); });
  ASSERT_EQ(control<QPushButton>("按钮2")->text(), U("登录成功"));

  WithLoginWindow([&](LoginWindow& login) {
    // The same browser session: the portal still knows the seller...
    ASSERT_TRUE(WaitForScript(
        login, QStringLiteral("!!document.body && document.body.innerText == 'signed in'")));
    // ...until its cookie is dropped, and the confirmation is refused.
    login.browser()->page()->runJavaScript(
        QStringLiteral("document.cookie = 'a=; expires=Thu, 01 Jan 1970 00:00:00 GMT; path=/'"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return program->Cookies().ScriptCookies(portal.hosts().analyticsPortalHost).empty();
        },
        kBrowserWaitMs));
    EXPECT_EQ(Confirm(login), false);
    EXPECT_TRUE(login.isVisible());
  });
  EXPECT_EQ(dialogs.messages, (QStringList{U("登录成功"), U("登录失败 请重新登录")}));
  EXPECT_EQ(control<QPushButton>("按钮2")->text(), U("登录成功"));
  EXPECT_EQ(program->UserSession().Token(), "=abc");
  EXPECT_EQ(window().findChildren<QWebEngineProfile*>().size(), 1);
}

}  // namespace
}  // namespace kwq::gui
