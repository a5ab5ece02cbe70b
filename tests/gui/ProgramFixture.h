/*
 * Builds a fresh Program before each test and destroys it afterwards. SetUp starts it with default
 * hosts; a test that needs its own hosts, sleeper or store folder calls Start again, which
 * replaces the running program. The accessors go through the current program, so window and
 * control pointers taken before a second Start dangle.
 */
#pragma once
// The real program with its window shown offscreen and its dialogs answered by the test.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <memory>

#include "FakeDialogs.h"
#include "WaitUntil.h"
#include "gui/Program.h"

namespace kwq::gui {

class ProgramFixture : public ::testing::Test {
 protected:
  void SetUp() override { Start({}); }
  void TearDown() override { program.reset(); }

  void Start(Hosts hosts, Sleeper* sleeper = nullptr, std::filesystem::path storeFolder = {}) {
    // The old program goes first; the assignment alone would build the new one while the old still
    // existed.
    program.reset();
    program = std::make_unique<Program>(ProgramOptions{.hosts = std::move(hosts),
                                                       .dialogs = &dialogs,
                                                       .sleeper = sleeper,
                                                       .listStoreFolder = std::move(storeFolder)});
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
  }

  MainWindow& window() { return program->Window(); }
  QString statusText() { return control<QLabel>("透明标签5")->text(); }
  template <class Widget = QWidget>
  Widget* control(const char* layoutName) {
    auto* widget = qobject_cast<Widget*>(window().Control(layoutName));
    EXPECT_NE(widget, nullptr) << layoutName;
    return widget;
  }

  // Declared before program and so destroyed after it: the program holds a pointer to this object.
  FakeDialogs dialogs;
  std::unique_ptr<Program> program;
};

}  // namespace kwq::gui
