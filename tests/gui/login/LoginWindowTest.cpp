// The login window with the real browser against a portal on 127.0.0.1: the seller signs in
// with the portal's own form (which sets a normal and an HttpOnly cookie), and the confirm
// button takes that sign-in over.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <string>
#include <system_error>
#include <vector>

#include "FakePortal.h"
#include "FakeWindow.h"
#include "LoginSteps.h"
#include "gui/login/LoginWindow.h"
#include "gui/login/OpenLoginWindow.h"
#include "session/CookieJar.h"

namespace kwq::gui {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class LoginWindowTest : public ::testing::Test {
 protected:
  LoginWindowTest() { controls.Watch(session); }

  Text PortalAddress() const { return portal.hosts().analyticsPortalHost + "/portal/home.htm"; }

  // Waits for the login window's page to finish loading.
  static bool WaitForLoad(LoginWindow& window) {
    QSignalSpy loaded(window.browser(), &QWebEngineView::loadFinished);
    return loaded.wait(kBrowserWaitMs) && loaded.at(0).at(0).toBool();
  }
  test::FakePortal portal;
  CookieJar jar;
  Session session;
  test::FakeWindow controls;
  QWidget mainWindow;
};

TEST_F(LoginWindowTest, RejectsBeforeTheSellerSignsInAndAcceptsAfterwards) {
  LoginWindow window(LoginProfile(&mainWindow, jar), session, controls, jar, portal.hosts(),
                     &mainWindow);
  window.show();
  ASSERT_TRUE(WaitForLoad(window));

  // Not signed in yet: the page names no user; caption and token stay, the window stays.
  ASSERT_EQ(Confirm(window), false);
  EXPECT_THAT(controls.Messages(), ElementsAre(Gbk("登录失败 请重新登录")));
  EXPECT_EQ(session.Caption(), Gbk("点击登录淘宝账号"));
  EXPECT_EQ(session.Token(), "");
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(window.confirmButton()->isEnabled());

  SignInInBrowser(window);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return ReadUrlCookies(jar, PortalAddress()).find("h=2") != Text::npos; },
      kBrowserWaitMs));

  ASSERT_EQ(Confirm(window), true);
  EXPECT_THAT(controls.Messages(), ElementsAre(Gbk("登录失败 请重新登录"), Gbk("登录成功")));
  EXPECT_EQ(session.Caption(), Gbk("登录成功"));
  EXPECT_EQ(session.Token(), "=abc");
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.result(), QDialog::Accepted);
  const std::vector<test::FakePortal::Request> sent = portal.homeRequests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_THAT(sent[1].cookie, HasSubstr("a=1"));
  EXPECT_THAT(sent[1].cookie, HasSubstr("h=2"));
}

TEST_F(LoginWindowTest, MirrorsWhatTheBrowserAddsAndRemovesHttpOnlyIncluded) {
  LoginWindow window(LoginProfile(&mainWindow, jar), session, controls, jar, portal.hosts(),
                     &mainWindow);
  window.show();
  ASSERT_TRUE(WaitForLoad(window));
  EXPECT_EQ(ReadUrlCookies(jar, PortalAddress()), "");  // every profile starts signed out

  SignInInBrowser(window);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return ReadUrlCookies(jar, PortalAddress()).find("h=2") != Text::npos; },
      kBrowserWaitMs));
  // The form's answer sets both at once; scripts see only the one without HttpOnly.
  EXPECT_EQ(jar.ScriptCookies(PortalAddress()), "a=1");
  EXPECT_THAT(jar.AllCookies(PortalAddress()), HasSubstr("h=2"));

  window.browser()->page()->runJavaScript(
      QStringLiteral("document.cookie = 'a=; expires=Thu, 01 Jan 1970 00:00:00 GMT; path=/'"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return ReadUrlCookies(jar, PortalAddress()) == "h=2"; },
                              kBrowserWaitMs))
      << ReadUrlCookies(jar, PortalAddress());
}

TEST_F(LoginWindowTest, EscapeIsLeftToThePageAndClosesNothing) {
  LoginWindow window(LoginProfile(&mainWindow, jar), session, controls, jar, portal.hosts(),
                     &mainWindow);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_TRUE(window.isVisible());
  QTest::keyClick(window.confirmButton(), Qt::Key_Escape);  // passed up from a child
  EXPECT_TRUE(window.isVisible());
  window.close();  // the frame's close button still closes it
  EXPECT_FALSE(window.isVisible());
}

TEST_F(LoginWindowTest, NoThreadForTheConfirmationIsReportedAndItCanBeTriedAgain) {
  LoginWindow window(LoginProfile(&mainWindow, jar), session, controls, jar, portal.hosts(),
                     &mainWindow);
  window.SetThreadLauncher([](std::function<void()>) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  });
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTest::mouseClick(window.confirmButton(), Qt::LeftButton);
  EXPECT_THAT(controls.Messages(), ElementsAre(Gbk(kThreadStartFailedMessage)));
  EXPECT_TRUE(window.confirmButton()->isEnabled());
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(portal.homeRequests().empty());
}

TEST_F(LoginWindowTest, ClosingDuringAConfirmationCancelsItsRequestAndDropsItsResult) {
  auto* window = new LoginWindow(LoginProfile(&mainWindow, jar), session, controls, jar,
                                 portal.hosts(), &mainWindow);
  window->show();
  ASSERT_TRUE(WaitForLoad(*window));
  portal.HoldHomePage();
  QTest::mouseClick(window->confirmButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return portal.HeldRequests() == 1; }, kBrowserWaitMs));

  // Returns without waiting for the held answer: the window joins its worker, so the
  // request was given up while the portal still holds it.
  delete window;

  EXPECT_EQ(portal.HeldRequests(), 1);
  portal.ReleaseHomePage();
  // The worker has ended, so its result is already posted: running the queue shows it
  // went with the window.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  EXPECT_TRUE(controls.Messages().empty());
  EXPECT_EQ(session.Caption(), Gbk("点击登录淘宝账号"));
}

}  // namespace
}  // namespace kwq::gui
