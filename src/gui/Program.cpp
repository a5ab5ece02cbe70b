#include "gui/Program.h"

#include <QAction>

namespace kwq::gui {

Program::Program(ProgramOptions options)
    : dialogs_(options.dialogs ? *options.dialogs : realDialogs_),
      ui_(&uiContext_, state_.wake),
      model_(ui_),
      window_(model_),
      controls_(window_, ui_, dialogs_),
      desktop_(&window_, dialogs_),
      wakeSleeper_(state_.wake),
      context_{state_,
               model_,
               controls_,
               cookies_,
               desktop_,
               options.clock ? *options.clock : SystemClock::Instance(),
               options.sleeper ? *options.sleeper : wakeSleeper_,
               workers_,
               std::move(options.hosts)} {
  OnMainWindowCreated(state_);
  BindEvents();
}

Program::~Program() { Shutdown(); }

void Program::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  // Closing wakes sleeps and pause waits, aborts transfers and releases workers waiting
  // on the UI thread, which from here on runs no more of their calls.
  state_.wake.Close();
  workers_.JoinAll();
  ProgramExit(state_);
}

void Program::BindEvents() {
  // Closing the window ends runs at once; main() then joins them.
  QObject::connect(&window_, &MainWindow::closing, &uiContext_, [this] { state_.wake.Close(); });
}

}  // namespace kwq::gui
