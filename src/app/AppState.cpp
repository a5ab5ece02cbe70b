/*
 * Resets the range check when the main window opens and empties the state's texts at exit.
 */
#include "app/AppState.h"

namespace kwq {

void OnMainWindowCreated(AppState& state) {
  state.rangeFirstRow = -1;
  state.rangeSecondRow = -1;
}

void ProgramExit(AppState& state) {
  state.deviceCode.clear();
  state.recentDays.clear();
  state.endDateText.clear();
  state.startDateText.clear();
  state.token.Set({});
}

}  // namespace kwq
