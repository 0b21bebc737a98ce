// The play screen's links to the shell around the board (see play_internal.h).
//
// NOT YET CONNECTED: the interface manager, the hints, the pause, the background object and the
// screen transitions are being built alongside the board; each function below is the one place
// where its call goes once that part of the shell is in the build.
#include "board/play_internal.h"

namespace play_shell {

bool DimmingWindowOpen() {
  return false;  // CInterfaceManager::dimming
}

void ShowTooltip(int /*id*/) {}  // CInterfaceManager::ShowTooltip

void ClearTooltip() {}  // CInterfaceManager::ClearTooltip

void QueueHint(float /*delay*/, int /*id*/, bool /*force*/, bool /*dims*/) {}  // QueueHint

// ShowHint(id, false, true); FindWindow(id)->MoveBy(0, 350) when moveDown; control 14's layout
// numbers (arrowX, arrowY, arrowX, arrowY - 10).
void ShowFirstSightHint(int /*id*/, bool /*moveDown*/, int /*arrowX*/, int /*arrowY*/) {}

void PauseGame() {}  // PauseGame

void ResetBackZoom() {}  // CBack::SetZoom(1.0, 0, 0)

// BeginTransition(5, arg, 0, page turn); with closeInterface: g_transitionPhase = 1,
// CInterfaceManager::CloseAll(true) and CInterfaceManager::Update(0, 0).
void LeaveToMap(int /*arg*/, bool /*closeInterface*/) {}

}  // namespace play_shell
