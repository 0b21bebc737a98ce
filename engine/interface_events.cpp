#include "engine/interface_events.h"

#include <cmath>
#include <memory>

#include "board/board.h"
#include "engine/edition.h"
#include "engine/edition_roles.h"
#include "engine/framework_adapt.h"
#include "engine/globals.h"
#include "engine/high_scores.h"
#include "engine/input.h"
#include "engine/name_text.h"
#include "engine/profiles.h"
#include "engine/progress_reset.h"
#include "engine/save_block.h"
#include "engine/settings.h"
#include "engine/sound_manager.h"
#include "engine/transitions.h"
#include "platform/window.h"
#include "platform/winfile.h"
#include "scenes/back.h"

namespace {

// Window ids.
constexpr int kOptionsWindow = 1;
constexpr int kNewProfileWindow = 2;
constexpr int kHighScoresWindow = 7;
constexpr int kQuitWindow = 8;
constexpr int kDeleteProfileWindow = 11;
constexpr int kMessageWindow = 17;
constexpr int kTimedPlayWindow = 27;

// Control ids.
constexpr int kFullScreenBox = 1;
constexpr int kSoundSlider = 2;
constexpr int kMusicSlider = 3;
constexpr int kProfileListOk = 4;
constexpr int kProfileList = 6;
constexpr int kNewButton = 7;
constexpr int kDeleteButton = 8;
constexpr int kPauseQuitLevel = 16;
constexpr int kCreditsButton = 18;
constexpr int kDeleteConfirmed = 19;
constexpr int kCustomCursorBox = 20;
constexpr int kEffectsOffBox = 21;
constexpr int kNewProfileOk = 23;  // also sent by Enter in the name box
constexpr int kMessageOk = 28;     // also the leave-level question's cancel
constexpr int kLeaveLevelConfirmed = 29;
constexpr int kBackButton = 31;
constexpr int kNameBox = 32;
constexpr int kPauseHighScores = 33;
constexpr int kPauseOptions = 34;
constexpr int kQuitConfirmed = 35;
constexpr int kHighScoreList = 36;
constexpr int kTimedYes = 37;
constexpr int kTimedNo = 38;

// The shortest name a profile takes.
constexpr int kMinNameLength = 3;

// The main menu's items, as the menu background numbers them.
constexpr int kPlayItem = 0;
constexpr int kOptionsItem = 1;
constexpr int kHighScoresItem = 2;
constexpr int kQuitItem = 3;

constexpr int kMainMenuState = 3;
constexpr int kPlayState = 4;
constexpr int kChapterMapState = 5;
constexpr int kChapterSceneState = 6;
constexpr int kCreditsState = 7;
constexpr int kComicsState = 8;

CInterfaceControl* Control(int id) {
  return g_interfaceManager.FindControl(id);
}

int ProfileCount() {
  return static_cast<int>(g_profiles.size());
}

// The menu item is armed again once the window it opened has closed on the main menu.
void RearmMenuItem(int item) {
  if (g_screenState == kMainMenuState) g_back.itemActivated[item] = 0.0f;
}

void SetSlider(CInterfaceControl* slider, float volume) {
  if (!slider) return;
  slider->value = static_cast<int>(std::ceil(static_cast<float>(slider->maximum) * volume));
  slider->normalisedValue =
      slider->maximum > 0 ? static_cast<float>(slider->value) / static_cast<float>(slider->maximum) : 0.0f;
}

void SetBox(int id, bool checked) {
  if (CInterfaceControl* box = Control(id)) box->checked = checked ? 1 : 0;
}

void ShowCursorChoice() {
  SetCursor(g_customCursor ? nullptr : LoadCursorW(nullptr, IDC_ARROW));
}

void OpenNameMessage(InterfaceLayout message) {
  if (g_interfaceManager.FindWindow(kMessageWindow)) return;
  OpenMenuWindow(message, false);
}

void OnSliderMoved(int controlId) {
  if (controlId != kSoundSlider && controlId != kMusicSlider) return;
  const CInterfaceControl* slider = Control(controlId);
  if (!slider || slider->maximum <= 0) return;
  const float volume = static_cast<float>(slider->value) / static_cast<float>(slider->maximum);
  if (controlId == kSoundSlider) {
    g_soundVolume = volume;
  } else {
    g_musicVolume = volume;
  }
  ApplyVolumes(g_soundVolume, g_musicVolume);
}

void OnCheckBoxToggled(int controlId) {
  switch (controlId) {
    case kFullScreenBox:
      ToggleFullScreen();  // also sets the box and saves the settings
      if (IsSmallDesktop()) {
        g_customCursor = 1;
        SetBox(kCustomCursorBox, true);
      }
      break;
    case kCustomCursorBox: {
      CInterfaceControl* box = Control(kCustomCursorBox);
      if (!box) return;
      g_customCursor = box->checked ? 1 : 0;
      if (IsSmallDesktop()) {
        g_customCursor = 1;
        box->checked = 1;
      }
      ShowCursorChoice();
      break;
    }
    case kEffectsOffBox:
      if (const CInterfaceControl* box = Control(kEffectsOffBox)) g_effectsOn = box->checked ? 0 : 1;
      break;
    default:
      break;
  }
}

void ChooseProfile() {
  if (ProfileCount() < 1) return;
  const CInterfaceControl* list = Control(kProfileList);
  if (!list || list->selectedRow < 0 || list->selectedRow >= ProfileCount()) return;
  g_currentProfile = list->selectedRow;
  SaveUsers();
  LoadProgress();
  BeginTransition(kMainMenuState, 0, 0, kTransitionZoom);
}

// The name typed into the name box, at most MaxNameLength characters; false without a name box.
bool TypedName(WCHAR (&name)[kProfileNameCapacity], int& length) {
  const CInterfaceControl* box = Control(kNameBox);
  if (!box) return false;
  int n = box->glyphCount;
  if (n > Edition().maxNameLength) n = Edition().maxNameLength;
  if (n > static_cast<int>(box->textBuffer.size())) n = static_cast<int>(box->textBuffer.size());
  if (n > kProfileNameCapacity - 1) n = kProfileNameCapacity - 1;
  if (n < 0) n = 0;
  for (int i = 0; i < n; ++i) name[i] = box->textBuffer[static_cast<std::size_t>(i)];
  name[n] = 0;
  length = 0;
  while (length < n && name[length]) ++length;
  return true;
}

void CreateProfile() {
  WCHAR name[kProfileNameCapacity] = {};
  int length = 0;
  if (!TypedName(name, length)) return;
  // A name is also a file name: only what the save layer accepts is taken.
  if (length < kMinNameLength || !IsValidProfileName(name)) {
    OpenNameMessage(InterfaceLayout::NameTooShort);
    return;
  }
  for (const auto& profile : g_profiles) {
    if (SameProfileName(profile->name, name)) {
      OpenNameMessage(InterfaceLayout::NameTaken);
      return;
    }
  }
  auto record = std::make_unique<ProfileRecord>();
  *record = ProfileRecord{};
  for (int i = 0; i <= length; ++i) record->name[i] = name[i];
  record->score = 0;
  g_profiles.push_back(std::move(record));
  g_currentProfile = ProfileCount() - 1;
  // A save file of this name already in the folder is this player's progress, left behind when
  // the profile list was lost: it is taken over, never replaced by a new game. Only without one
  // does the new game get its file.
  const UserFileStatus save = LoadProgress();
  g_profiles.back()->score = g_saveBlock[SaveSlot::Score];
  SaveUsers();
  if (save == UserFileStatus::Missing) SaveProgress();
  BuildProfileStrings();
  BeginTransition(kMainMenuState, 0, 0, kTransitionZoom);
}

void DeleteProfile() {
  const CInterfaceControl* list = Control(kProfileList);
  if (!list) return;
  // The chosen row is checked before it becomes the current profile.
  const int row = list->selectedRow;
  if (row < 0 || row >= ProfileCount()) return;
  g_currentProfile = row;
  DeleteProgress();
  g_profiles.erase(g_profiles.begin() + row);
  if (g_currentProfile >= ProfileCount()) g_currentProfile = 0;
  SaveUsers();
  BuildProfileStrings();
  g_interfaceManager.CloseAll(false);
  OpenMenuWindow(InterfaceLayout::ProfileList, true);
  g_interfaceManager.CloseWindow(kDeleteProfileWindow, true);
  RefreshProfileList();
}

// Clears the screen of windows at once (the page turn photographs the scene without them).
void CloseWindowsNow() {
  g_interfaceManager.CloseAll(true);
  g_interfaceManager.Update(0.0f, 0.0);
}

void LeaveLevel() {
  SaveProgress();
  if (g_screenState == kPlayState) {
    BeginTransition(kChapterMapState, 1, 0, kTransitionPage);
    if (g_effectsOn == 1) {
      SkipPageFadeIn(1);
      CloseWindowsNow();
    }
    g_board.ClearSelection(true);
    return;
  }
  if (g_saveBlock[SaveSlot::SceneMarker] == -1 && g_saveBlock[SaveSlot::Level] == 0) {
    // The very first scene of a new game: leaving it starts the game afresh.
    ResetProgress(true);
    SaveProgress();
    BeginTransition(kMainMenuState, 0, 0, kTransitionPage);
  } else {
    BeginTransition(kChapterMapState, 1, 0, kTransitionPage);
  }
  if (g_effectsOn == 1) {
    CloseWindowsNow();
    SkipPageFadeIn(1);
  }
}

void OpenPauseHighScores() {
  const int row = BuildHighScoreTableWithBonus(g_board.levelScore);
  OpenMenuWindow(InterfaceLayout::HighScores, true);
  if (CInterfaceControl* list = Control(kHighScoreList)) list->stringId = row;
}

void OpenPauseOptions() {
  OpenMenuWindow(InterfaceLayout::OptionsPause, true);
  FillOptionsWindow();
}

void AnswerTimedPlay(int controlId) {
  g_saveBlock[SaveSlot::TimedPlay] = controlId == kTimedYes ? 1 : 0;
  if (CInterfaceWindow* question = g_interfaceManager.FindWindow(kTimedPlayWindow)) {
    question->fadeOut = 0;
    question->slideOut = 0;
  }
  if (g_saveBlock[SaveSlot::IntroComicSeen] != 0) {
    BeginTransition(kChapterMapState, 0, 0, kTransitionZoom);
  } else {
    BeginTransition(kComicsState, 0, 0, kTransitionPage);
  }
}

// The timed-play question and its answers exist only where play may be timed; elsewhere their ids
// are other windows' and controls'.
bool IsTimedPlayWindow(int windowId) {
  return Roles().boardRules.timedPlay && windowId == kTimedPlayWindow;
}
bool IsTimedPlayAnswer(int controlId) {
  return Roles().boardRules.timedPlay && (controlId == kTimedYes || controlId == kTimedNo);
}

void OnBack(int windowId) {
  if (IsTimedPlayWindow(windowId)) {
    SaveSettings();
    g_interfaceManager.CloseTop();
    RearmMenuItem(kPlayItem);
    return;
  }
  switch (windowId) {
    case kOptionsWindow:
      SaveSettings();
      g_interfaceManager.CloseTop();
      RearmMenuItem(kOptionsItem);
      break;
    case kNewProfileWindow:
      g_interfaceManager.CloseTop();
      break;
    case kHighScoresWindow:
      g_interfaceManager.CloseTop();
      RearmMenuItem(kHighScoresItem);
      break;
    case kQuitWindow:
      g_interfaceManager.CloseTop();
      RearmMenuItem(kQuitItem);
      break;
    case kDeleteProfileWindow:
      g_interfaceManager.CloseTop();
      RefreshProfileList();
      break;
    default:  // the pause window's resume
      g_interfaceManager.CloseTop();
      if (g_screenState == kChapterSceneState) g_back.pausePressed = 0;
      break;
  }
}

void OnClicked(int controlId, int windowId) {
  // The confirmation image under a hint's text (game A 39, game B 37) closes the hint.
  if (controlId == GetInterfaceArt().confirmImageId) {
    g_interfaceManager.CloseTop();
    return;
  }
  if (IsTimedPlayAnswer(controlId)) {
    AnswerTimedPlay(controlId);
    return;
  }
  switch (controlId) {
    case kProfileListOk:
      ChooseProfile();
      break;
    case kNewButton:
      OpenMenuWindow(InterfaceLayout::NewProfile, false);
      break;
    case kDeleteButton:
      OpenMenuWindow(InterfaceLayout::DeleteProfile, true);
      break;
    case kPauseQuitLevel:
      OpenMenuWindow(InterfaceLayout::LeaveLevel, true);
      break;
    case kCreditsButton:
      BeginTransition(kCreditsState, 0, 0, kTransitionZoom);
      break;
    case kDeleteConfirmed:
      DeleteProfile();
      break;
    case kNewProfileOk:
      CreateProfile();
      break;
    case kMessageOk:
      g_interfaceManager.CloseTop();
      break;
    case kLeaveLevelConfirmed:
      LeaveLevel();
      break;
    case kBackButton:
      OnBack(windowId);
      break;
    case kPauseHighScores:
      OpenPauseHighScores();
      break;
    case kPauseOptions:
      OpenPauseOptions();
      break;
    case kQuitConfirmed:
      // Quitting before the saves: a save that fails says the game is ending, and the focus the
      // failed-save box takes does not pause the game.
      g_quitting = 1;
      SaveProgress();
      SaveHighScores();
      PostQuitMessage(0);
      break;
    default:
      break;
  }
}

}  // namespace

bool IsSmallDesktop() {
  return g_workAreaWidth <= 800 && g_workAreaHeight <= 600 && g_fullScreen == 0;
}

CInterfaceWindow* OpenMenuWindow(InterfaceLayout layout, bool slide) {
  const WindowLayout w = GetWindowLayout(layout);
  if (!w.table) return nullptr;
  return g_interfaceManager.OpenWindow(w.table, w.length, true, true, true, true, false, 0.0f, slide, slide,
                                       0.0f, slide ? 200.0f : 0.0f);
}

void FillOptionsWindow() {
  SetSlider(Control(kSoundSlider), g_soundVolume);
  SetSlider(Control(kMusicSlider), g_musicVolume);
  SetBox(kFullScreenBox, g_fullScreen != 0);
  SetBox(kCustomCursorBox, g_customCursor != 0);
  SetBox(kEffectsOffBox, g_effectsOn == 0);
}

void RefreshProfileList() {
  if (CInterfaceControl* list = Control(kProfileList)) {
    list->selectedRow = g_currentProfile;
    list->rowCount = ProfileCount();
  }
  if (ProfileCount() <= 1) {
    if (CInterfaceControl* remove = Control(kDeleteButton)) remove->disabled = 1;
  }
}

int OnInterfaceEvent(InterfaceEvent event) {
  switch (event.kind) {
    case InterfaceEventKind::Clicked:
      OnClicked(event.controlId, event.windowId);
      break;
    case InterfaceEventKind::TimedOut:
      g_interfaceManager.CloseWindow(event.windowId, false);
      break;
    case InterfaceEventKind::SliderMoved:
      OnSliderMoved(event.controlId);
      break;
    case InterfaceEventKind::CheckToggled:
      OnCheckBoxToggled(event.controlId);
      break;
    default:  // scroll bars, hovers and list rows: a chosen row is read by the buttons
      break;
  }
  return 0;
}
