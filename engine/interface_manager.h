// The interface manager: the game's own dialog windows (options, profiles, high scores, pause
// menu, questions, hints, tutorial dialogues). A window is built from a layout table
// (engine/interface_tables.h) into controls; every frame Update runs the windows' fades, slides and
// timers and feeds the mouse to the top input window, reporting what the player does as interface
// events to the shell's handler; Render draws every window with the interface sprite bank.
//
// Files: interface_manager.cpp (windows and lists), interface_controls.cpp (building controls from
// layout tables), interface_update.cpp (per-frame update, keys, characters), interface_render.cpp
// (drawing, tooltips, dialogues, the high-score list).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/sprite_bank.h"
#include "engine/sprite_instance.h"
#include "platform/d3d9.h"
#include "platform/wintypes.h"

// Event kinds sent to the handler.
namespace InterfaceEventKind {
enum : int {
  Clicked = 0,         // a button or image released over; Enter in a name box (control id 23)
  TimedOut = 1,        // a timed window's seconds ran out (control id -1)
  ScrollStepped = 2,   // a scroll bar without a linked control stepped by an end piece
  SliderMoved = 3,     // a slider's value changed
  CheckToggled = 4,    // a check box toggled
  HoverLeft = 6,       // the mouse left a hovered control
  ListRowChosen = 7,   // a list row other than the selected one was pressed (value = row)
  CounterPressed = 8,  // a counter button was released over (value = its count); game B
};
}  // namespace InterfaceEventKind

// Control id the Enter key reports from a window holding a name box.
constexpr int kEnterControlId = 23;
// Control id of game A's confirmation image under a text box of height -2 (game B's is in
// InterfaceArt).
constexpr int kConfirmImageId = 39;
// A counter button counts up to this and is then disabled.
constexpr int kCounterMaximum = 4;
// Glyph of the name box's text caret.
constexpr WORD kCaretGlyph = 75;

struct InterfaceEvent {
  int kind;
  int controlId;
  int windowId;
  int value;
  bool operator==(const InterfaceEvent&) const = default;
};

// The shell's handler of interface events, called synchronously from Update, OnChar and OnKey.
// It may open windows, mark them closing and even call CloseAll and Update itself. Null: events
// are dropped. The return value is read only after a counter button's event: 0 lets it count on.
using InterfaceEventHandler = int (*)(InterfaceEvent event);
extern InterfaceEventHandler g_interfaceEventHandler;

class CInterfaceControl {
 public:
  CInterfaceControl();
  ~CInterfaceControl() = default;
  CInterfaceControl(const CInterfaceControl&) = delete;
  CInterfaceControl& operator=(const CInterfaceControl&) = delete;

  // value += delta clamped to 0..maximum, normalised value = value / maximum. False without a
  // change when delta is 0, the value is 0 and delta negative, or the value is the maximum and
  // delta positive.
  bool StepValue(int delta);

  int id = 0;
  int type = 0;
  int x = 0, y = 0, width = 0, height = 0;  // screen pixels (the window origin included)
  int stringId = -1;
  // Measured sprite pieces: caps of buttons and name boxes, ends of sliders, the top (left) and
  // bottom (right) pieces of scroll bars.
  int leftWidth = 0, leftHeight = 0, rightWidth = 0, rightHeight = 0;
  // 0x000F hovered, 0x00F0 pressed; sliders and scroll bars: 0x10 first end, 0x20 thumb dragged,
  // 0x30 second end.
  std::uint16_t stateFlags = 0;
  int value = 0;
  int maximum = 0;
  float normalisedValue = 0.0f;
  int linkedControlId = -1;
  // Name boxes only: MaxNameLength + 1 entries each (empty for other controls).
  std::vector<WCHAR> textBuffer;
  std::vector<WORD> glyphBuffer;
  int glyphCount = 0;
  BYTE checked = 0;
  int thumbWidth = 0, thumbHeight = 0;
  int animation = 0;
  BYTE disabled = 0;
  int flags = 0;     // label alignment flags, or an arrow's frame
  int tooltip = -1;  // TooltipTable row, -1 none
  int font = 0;      // index into g_fonts
  RECT textRect = {0, 0, 0, 0};
  int selectedRow = 0;
  int rowCount = 0;
  CSpriteInstance sprite;
  float hoverGlow = 0.0f;
};

class CInterfaceWindow {
 public:
  CInterfaceWindow() = default;
  ~CInterfaceWindow();
  CInterfaceWindow(const CInterfaceWindow&) = delete;
  CInterfaceWindow& operator=(const CInterfaceWindow&) = delete;

  // Moves the origin and every control (text rectangles and arrow targets stay).
  void MoveBy(int dx, int dy);
  void MoveTo(int newX, int newY);

  CSpriteInstance brush;  // draws the controls; carries the window colour while drawing
  int id = 0;
  BYTE dimsScreen = 0;
  BYTE takesInput = 0;
  BYTE timed = 0;
  float secondsLeft = 0.0f;
  BYTE fadeIn = 0, fadeOut = 0;
  float alpha = 1.0f;
  int x = 0, y = 0;
  BYTE sliding = 0, slideIn = 0, slideOut = 0;
  float slideDx = 0.0f, slideDy = 0.0f;
  float baseX = 0.0f, baseY = 0.0f;
  float slideProgress = 1.0f;
  std::vector<CInterfaceControl*> controls;  // owned, in table order
  float fading = 0.0f;                       // non-zero while a fade runs
  BYTE closing = 0;
  float drawAlpha = 1.0f;

  // Identifies the window while it lives, so that an update can tell whether a window it was
  // working on was removed by the event handler (addresses may be reused).
  std::uint64_t serial = 0;
};

class CInterfaceManager {
 public:
  CInterfaceManager();
  ~CInterfaceManager();
  CInterfaceManager(const CInterfaceManager&) = delete;
  CInterfaceManager& operator=(const CInterfaceManager&) = delete;

  // Builds a window from a layout table of `length` ints and puts it on top.
  CInterfaceWindow* OpenWindow(const int* table, int length, bool dimsScreen, bool takesInput, bool fadeIn,
                               bool fadeOut, bool timed, float seconds, bool slideIn, bool slideOut,
                               float slideDx, float slideDy);
  // The first window with the id counting from the bottom, or null.
  CInterfaceWindow* FindWindow(int id) const;
  // The first control with the id, searching windows from the top down, or null.
  CInterfaceControl* FindControl(int id) const;
  CInterfaceWindow* TopInputWindow() const { return topInputWindow; }
  // Marks the topmost window not yet closing as closing.
  void CloseTop();
  // Marks every window closing; with noFade also clears their fade-out and slide-out.
  void CloseAll(bool noFade);
  // The topmost window with the id becomes closing with the given fade-out and no slide-out.
  void CloseWindow(int id, bool fadeOut);

  int LoadInterfaceSprites(int spriteSet);
  int LoadIngameSprites(int spriteSet);
  HRESULT OnCreateDevice(IDirect3DDevice9* device);
  HRESULT OnResetDevice(IDirect3DDevice9* device) { return OnCreateDevice(device); }
  HRESULT OnLostDevice();
  void OnDestroyDevice();

  // Per-frame update (dt seconds; time has no effect) and the two keyboard hooks.
  void Update(float dt, double time);
  void OnChar(WCHAR character);
  void OnKey(UINT virtualKey);

  // Drawing (time: the running clock in seconds, used by arrows).
  void Render(double time);
  void DrawFrame(int animation, int x, int y, int width, int height, int stringId, float alpha);
  void DrawFrameVariant(int animation, int x, int y, int width, int height, int stringId, float alpha);
  void DrawBand(int animation, int height, int stringId, float alpha);
  void DrawHighScoreList(int leftX, int rightX, int y, float alpha, float rowsShown, int highlightedRow);
  // Requests a tooltip (-1, or a number outside the tooltip table, hides).
  void ShowTooltip(int tooltip);
  // Hides the tooltip at once.
  void ClearTooltip();
  // Opens the tutorial dialogue once per profile; null when already shown or not a dialogue id.
  CInterfaceWindow* OpenDialogueOnce(int dialogueId);

  // Fields.
  std::vector<CInterfaceWindow*> windows;  // bottom first; owned
  IDirect3DDevice9* device = nullptr;
  CInterfaceWindow* topInputWindow = nullptr;
  // Tooltip.
  float tooltipAlpha = 0.0f;
  int requestedTooltip = -1;
  int shownTooltip = -1;
  float tooltipScroll = 0.0f;
  float tooltipOverflow = 0.0f;
  float tooltipScrollWait = 0.0f;
  float tooltipWobble = 0.0f;
  float tooltipWobblePhase = 0.0f;
  float tooltipDelay = 1.0f;
  int tooltipStringId = -1;
  BYTE tooltipOverflows = 0;
  RECT tooltipBox = {0, 0, 0, 0};
  BYTE dimming = 0;
  CSpriteBank interfaceBank;
  CSpriteBank ingameBank;

  // Interface state shared by all windows.
  float caretClock = 0.0f;
  BYTE dragging = 0;
  int dragId = -1;
  float arrowRepeatClock = 0.0f;
  int previousMouseX = 0, previousMouseY = 0;
  // Speakers 0 and 1 have portraits; game B's speaker 2 is the 3D figure.
  static constexpr int kSpeakers = 3;
  struct Speaker {
    int active = 0;
    float portraitSlide = 0.0f;
    float bubbleAlpha = 0.0f;
    int stringId = -1;
  };
  int currentSpeaker = -1;
  Speaker speakers[kSpeakers];

 private:
  void UpdateTopInputWindow();
  // The window with the serial, or null when it was removed.
  CInterfaceWindow* WindowBySerial(std::uint64_t serial) const;
  void RemoveWindow(CInterfaceWindow* window);
  // Sends an event to the handler and returns its answer (0 without a handler).
  static int Send(int kind, int controlId, int windowId, int value);

  // Building (interface_controls.cpp).
  void BuildControls(CInterfaceWindow* window, const int* table, int length);
  void CompleteControl(CInterfaceWindow* window, CInterfaceControl* c, const int* extras);
  CInterfaceControl* MakeScrollBar(int linkedId, int x, int y, int height, int thumbFrame);
  void StartDialogue(CInterfaceControl* c);
  SpriteBox MeasureFrame(int animation, int frame) const;
  void MeasureScrollBar(CInterfaceControl* c, int thumbFrame) const;

  // Update steps (interface_update.cpp). Each returns false when the update must end.
  void UpdateWindows(float dt);
  bool UpdateInput(float dt);
  bool UpdateControl(CInterfaceWindow* window, std::uint64_t serial, CInterfaceControl* c, int dx, int dy,
                     float dt);
  bool DialogueStep(CInterfaceWindow* window, CInterfaceControl* c, float dt);
  // The release over a counter button: false (the update ends).
  bool CounterReleased(CInterfaceWindow* window, std::uint64_t serial, CInterfaceControl* c);
  // One step of a scroll bar's end piece: false when the update must end.
  bool ScrollStep(CInterfaceWindow* window, std::uint64_t serial, CInterfaceControl* c, int delta,
                  bool endOnEvent);
  void UpdateTooltip(float dt);
  // The dialogue row entry at `index` of the control's row; -2 (the end mark) outside the row.
  int DialogueEntry(const CInterfaceControl* c, int index) const;

  // Drawing (interface_render.cpp).
  void DrawControl(CInterfaceWindow* window, CInterfaceControl* c, D3DCOLOR colour, double time);
  void DrawDialogue(CInterfaceWindow* window, double time);
  // Game B's controls (game_b/interface_b.cpp).
  void DrawCounterButton(CInterfaceWindow* window, CInterfaceControl* c, D3DCOLOR colour);
  void DrawMorpherView(CInterfaceWindow* window, CInterfaceControl* c, double time);
  // The figure's glow: two turning additive rings of the effects bank at (x, y).
  void DrawFigureGlow(float x, float y, float scale1, float scale2, float alpha, double time);
  // Flushes the sprite and darkens the whole screen with the colour (untextured full-screen quad).
  void DrawDarkening(D3DCOLOR colour);
  void DrawBar(float top, float bottom);
  void SetPointFilters(bool point);

  std::uint64_t nextSerial_ = 1;
};

extern CInterfaceManager g_interfaceManager;
