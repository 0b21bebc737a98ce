// The play screen's links to the shell around the board (see play_internal.h).
#include "board/play_internal.h"
#include "engine/hints.h"
#include "engine/input.h"
#include "engine/interface_manager.h"
#include "engine/shell_links.h"
#include "engine/transitions.h"
#include "scenes/back.h"

namespace play_shell {

// Only a nonzero dimming value counts as open; the play update checks this before it queues the
// mode hint, so that hint never stacks on a dimmed window.
bool DimmingWindowOpen() {
  return g_interfaceManager.dimming != 0;
}

void ShowTooltip(int id) {
  g_interfaceManager.ShowTooltip(id);
}

void ClearTooltip() {
  g_interfaceManager.ClearTooltip();
}

void QueueHint(float delay, int id, bool force, bool dims) {
  ::QueueHint(delay, id, force, dims);
}

// Shows hint id, drops its window 350 pixels when asked, then places control 14 at the given
// point. Its width and height take arrowX and arrowY minus 10, so an arrow at (200, 300) gets
// width 200 and height 290.
void ShowFirstSightHint(int id, bool moveDown, int arrowX, int arrowY) {
  ShowHint(id, 0, 1);
  if (moveDown) {
    if (CInterfaceWindow* w = g_interfaceManager.FindWindow(id)) w->MoveBy(0, 350);
  }
  // The hint's arrow points at the piece.
  if (CInterfaceControl* arrow = g_interfaceManager.FindControl(14)) {
    arrow->x = arrowX;
    arrow->y = arrowY;
    arrow->width = arrowX;
    arrow->height = arrowY - 10;
  }
}

void PauseGame() {
  ::PauseGame();
}

void ResetBackZoom() {
  g_back.SetZoom(1.0f, 0.0f, 0.0f);
}

// Starts transition 5 with arg as a page transition. When closeInterface is set, it skips the page
// fade-in, closes every window and runs one zero-time interface update straight after the close.
void LeaveToMap(int arg, bool closeInterface) {
  BeginTransition(5, arg, 0, kTransitionPage);
  if (closeInterface) {
    SkipPageFadeIn(1);
    g_interfaceManager.CloseAll(true);
    g_interfaceManager.Update(0.0f, 0.0);
  }
}

}  // namespace play_shell
