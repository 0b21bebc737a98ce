/*
 * Keeps the interface's windows in a bottom-first list that it owns, along with the hook that
 * receives its events. OpenWindow builds a window from a layout table and stacks it on top.
 * CloseTop, CloseAll and CloseWindow only flag windows as closing; RemoveWindow is what actually
 * deletes one. Every call that changes the list or the closing flags recomputes the top input
 * window afterwards. The device calls go to the interface bank first and then the in-game bank.
 */
#include "engine/interface_manager.h"

#include "engine/interface_tables.h"
#include "engine/log.h"
#include "engine/save_block.h"

CInterfaceManager g_interfaceManager;
InterfaceEventHandler g_interfaceEventHandler = nullptr;

CInterfaceControl::CInterfaceControl() {
  sprite.Reset();
}

// The early returns catch steps that cannot move the value; a step that overshoots is clamped
// instead. For example, value 3, maximum 4 and delta 5 gives 8, which is clamped to 4 with a
// normalised value of 1.0.
bool CInterfaceControl::StepValue(int delta) {
  if (delta == 0) return false;
  if (value == 0 && delta < 0) return false;
  if (value == maximum && delta > 0) return false;
  value += delta;
  if (value > maximum) value = maximum;
  if (value < 0) value = 0;
  // A maximum of 0 would divide by zero, so the normalised value is set to 0 instead.
  normalisedValue = maximum > 0 ? static_cast<float>(value) / static_cast<float>(maximum) : 0.0f;
  return true;
}

// The window owns its controls, and copying is deleted, so each control is freed exactly once.
CInterfaceWindow::~CInterfaceWindow() {
  for (CInterfaceControl* c : controls) delete c;
  controls.clear();
}

void CInterfaceWindow::MoveBy(int dx, int dy) {
  x += dx;
  y += dy;
  for (CInterfaceControl* c : controls) {
    c->x += dx;
    c->y += dy;
  }
}

// Going through MoveBy makes the controls move along with the origin.
void CInterfaceWindow::MoveTo(int newX, int newY) {
  MoveBy(newX - x, newY - y);
}

CInterfaceManager::CInterfaceManager() = default;

CInterfaceManager::~CInterfaceManager() {
  for (CInterfaceWindow* w : windows) delete w;
  windows.clear();
}

// With no handler set, every event is dropped and the answer is 0.
int CInterfaceManager::Send(int kind, int controlId, int windowId, int value) {
  if (!g_interfaceEventHandler) return 0;
  return g_interfaceEventHandler(InterfaceEvent{kind, controlId, windowId, value});
}

// The top input window is the topmost window that takes input. A window flagged as closing still
// counts until it is removed from the list.
void CInterfaceManager::UpdateTopInputWindow() {
  topInputWindow = nullptr;
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if ((*it)->takesInput) {
      topInputWindow = *it;
      return;
    }
  }
}

// The lookup compares serials rather than addresses, because a freed window's address can be
// reused by a new one.
CInterfaceWindow* CInterfaceManager::WindowBySerial(std::uint64_t serial) const {
  for (CInterfaceWindow* w : windows)
    if (w->serial == serial) return w;
  return nullptr;
}

// A pointer that is not in the list is not deleted, but the top input window is recomputed either
// way.
void CInterfaceManager::RemoveWindow(CInterfaceWindow* window) {
  for (auto it = windows.begin(); it != windows.end(); ++it) {
    if (*it == window) {
      windows.erase(it);
      delete window;
      break;
    }
  }
  UpdateTopInputWindow();
}

CInterfaceWindow* CInterfaceManager::OpenWindow(const int* table, int length, bool dimsScreen,
                                                bool takesInput, bool fadeIn, bool fadeOut, bool timed,
                                                float seconds, bool slideIn, bool slideOut, float slideDx,
                                                float slideDy) {
  auto* w = new CInterfaceWindow;
  // Serials count up from 1 and are never reused.
  w->serial = nextSerial_++;
  // The table's first three ints are the id, x and y. Missing entries default to 0, and a null
  // table gives an empty window.
  w->id = table && length > 0 ? table[0] : 0;
  w->x = table && length > 1 ? table[1] : 0;
  w->y = table && length > 2 ? table[2] : 0;
  w->dimsScreen = dimsScreen;
  w->takesInput = takesInput;
  w->fadeIn = fadeIn;
  w->fadeOut = fadeOut;
  w->timed = timed;
  w->secondsLeft = seconds;
  w->closing = 0;
  // baseX and baseY keep the resting position, because a sliding window's x and y start shifted
  // away from it.
  w->baseX = static_cast<float>(w->x);
  w->baseY = static_cast<float>(w->y);
  if (fadeIn) {
    w->alpha = 0.0f;
    w->drawAlpha = 0.0f;
    w->fading = 1.0f;
  } else {
    w->alpha = 1.0f;
    w->drawAlpha = 1.0f;
    w->fading = 0.0f;
  }
  w->slideIn = slideIn;
  w->slideOut = slideOut;
  w->slideDx = slideDx;
  w->slideDy = slideDy;
  // A sliding window starts at its base position plus the offset. For example, y 100 with slideDy
  // 200 starts at 300 with slideProgress 0.
  if (slideIn) {
    w->sliding = 1;
    w->slideProgress = 0.0f;
    w->x += static_cast<int>(slideDx);
    w->y += static_cast<int>(slideDy);
  } else {
    w->sliding = 0;
    w->slideProgress = 1.0f;
  }
  if (table) BuildControls(w, table, length);
  windows.push_back(w);
  // The screen counts as dimmed from the moment such a window opens, not only from the next
  // update: the updates that a dimming window holds (and the pause key) must not run under a
  // window opened earlier in the same frame, such as a queued hint.
  if (w->dimsScreen) dimming = 1;
  UpdateTopInputWindow();
  return w;
}

CInterfaceWindow* CInterfaceManager::FindWindow(int id) const {
  for (CInterfaceWindow* w : windows)
    if (w->id == id) return w;
  return nullptr;
}

// The search runs from the top window down, so a newer window's control hides an older window's
// control with the same id. FindWindow, by contrast, searches from the bottom.
CInterfaceControl* CInterfaceManager::FindControl(int id) const {
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    for (CInterfaceControl* c : (*it)->controls)
      if (c->id == id) return c;
  return nullptr;
}

// Windows already closing are skipped, so repeated calls close successive windows. Once every
// window is closing, the call does nothing.
void CInterfaceManager::CloseTop() {
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if (!(*it)->closing) {
      (*it)->closing = 1;
      break;
    }
  }
  UpdateTopInputWindow();
}

void CInterfaceManager::CloseAll(bool noFade) {
  for (CInterfaceWindow* w : windows) {
    w->closing = 1;
    if (noFade) {
      w->fadeOut = 0;
      w->slideOut = 0;
    }
  }
  UpdateTopInputWindow();
}

void CInterfaceManager::CloseWindow(int id, bool fadeOut) {
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if ((*it)->id == id) {
      (*it)->closing = 1;
      (*it)->fadeOut = fadeOut;
      (*it)->slideOut = 0;
      break;
    }
  }
  UpdateTopInputWindow();
}

int CInterfaceManager::LoadInterfaceSprites(int spriteSet) {
  const int result = interfaceBank.Load(spriteSet);
  if (result != 0) LogMessage("CInterfaceManager::Failed load interface sprites\n");
  return result;
}

int CInterfaceManager::LoadIngameSprites(int spriteSet) {
  const int result = ingameBank.Load(spriteSet);
  if (result != 0) LogMessage("CInterfaceManager::Failed loading ingame interface sprites\n");
  return result;
}

// The first negative result is returned straight away, and the in-game bank is then left
// untouched.
HRESULT CInterfaceManager::OnCreateDevice(IDirect3DDevice9* newDevice) {
  device = newDevice;
  HRESULT hr = interfaceBank.OnCreateDevice(newDevice);
  if (hr < 0) return hr;
  hr = ingameBank.OnCreateDevice(newDevice);
  if (hr < 0) return hr;
  return S_OK;
}

HRESULT CInterfaceManager::OnLostDevice() {
  HRESULT hr = interfaceBank.OnLostDevice();
  if (hr < 0) return hr;
  hr = ingameBank.OnLostDevice();
  if (hr < 0) return hr;
  return S_OK;
}

void CInterfaceManager::OnDestroyDevice() {
  interfaceBank.OnDestroyDevice();
  ingameBank.OnDestroyDevice();
}

// The dialogue id must fall inside both the dialogue table and the save block's shown range. The
// shown flag is set before the window is built, so each dialogue opens at most once per save
// block.
CInterfaceWindow* CInterfaceManager::OpenDialogueOnce(int dialogueId) {
  const InterfaceTables* t = GetInterfaceTables();
  if (!t) return nullptr;
  const int row = dialogueId - t->firstDialogueId;
  if (row < 0 || row >= t->dialogueCount) return nullptr;
  if (dialogueId < SaveSlot::DialogueShown || dialogueId > SaveSlot::DialogueShownLast) return nullptr;
  if (g_saveBlock[dialogueId] != 0) return nullptr;
  g_saveBlock[dialogueId] = 1;
  const int type = TableTypeNumber(ControlType::Dialogue);
  if (type < 0) return nullptr;
  const int table[10] = {26, 0, 0, type, 0, 0, 0, 800, 600, row};
  return OpenWindow(table, 10, true, true, true, true, false, 0.0f, false, false, 0.0f, 0.0f);
}
