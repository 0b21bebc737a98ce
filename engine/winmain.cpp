#include "engine/winmain.h"

#include <cstdlib>
#include <string>

#include "engine/edition.h"
#include "engine/framework_adapt.h"
#include "engine/globals.h"
#include "engine/interface_events.h"
#include "engine/log.h"
#include "engine/profiles.h"
#include "engine/save_block.h"
#include "engine/settings.h"
#include "engine/shell_callbacks.h"
#include "engine/shell_links.h"
#include "engine/sound_manager.h"
#include "engine/string_table.h"
#include "engine/user_data_folder.h"
#include "engine/user_files.h"
#include "engine/util.h"
#include "platform/dxut.h"
#include "platform/end_signals.h"
#include "platform/single_instance.h"
#include "platform/win32.h"
#include "platform/winfile.h"
#include "scenes/publishers.h"

namespace {

// Held until WinMain ends; the lock goes with it.
HANDLE g_instanceMutex = nullptr;

// What every end of WinMain does last: the private scratch folder and the single-instance lock
// (with its socket file) go. The end signals stay caught: one that comes while the process ends
// (a logout sends SIGHUP and SIGTERM together) ends nothing more. Returns code.
int EndProgram(int code) {
  RemovePrivateTempPath();
  if (g_instanceMutex) CloseHandle(g_instanceMutex);
  g_instanceMutex = nullptr;
  return code;
}

// One game per data folder. True when another game holds it: its window is brought forward when
// it answers, and this start ends either way, so that two games never share the player's files.
bool AnotherGameRuns() {
  platform::SetSingleInstanceFolder(g_noUserDataFolder ? std::string() : HostPath(g_userDataFolder));
  platform::SetSingleInstanceNoteSink(
      [](const std::string& note) { LogMessage("Single-instance guard: %s\n", note.c_str()); });
  g_instanceMutex = CreateMutexW(nullptr, TRUE, Edition().windowClass);
  const bool held = g_instanceMutex && GetLastError() == ERROR_ALREADY_EXISTS;
  const std::string problem = platform::SingleInstanceLockProblem();
  if (!g_instanceMutex) {
    // No lock folder of this user's own: the game runs, but nothing stops a second instance.
    LogMessage("No single-instance guard (%s): a second start will not be stopped\n",
               problem.empty() ? "the lock file cannot be made" : problem.c_str());
  } else if (!problem.empty()) {
    LogMessage("Single-instance guard: %s\n", problem.c_str());
  }
  if (!held) return false;
  if (HWND other = FindWindowW(Edition().windowClass, nullptr)) {
    ShowWindow(other, SW_SHOWNORMAL);
    SetFocus(other);
    SetForegroundWindow(other);
    SetActiveWindow(other);
  } else {
    LogMessage("A game is already running on this data folder (%s) and did not answer: this start ends\n",
               platform::SingleInstanceLockPath(Edition().windowClass).c_str());
  }
  return true;
}

// Asks the player whether to go on with an old DirectX; false ends the program.
bool AcceptDirectXVersion() {
  DWORD version = 0;
  if (FAILED(GetDXVersion(&version, nullptr, 0))) version = 0;
  int major = static_cast<int>((version >> 16) & 0xFFFF);
  int minor = static_cast<int>((version >> 8) & 0xFF);
  int letterIndex = static_cast<int>(version & 0xFF);
  WCHAR letter = letterIndex == 0 ? u' ' : static_cast<WCHAR>(u'a' + letterIndex - 1);
  if (!IsDirectXTooOld(major, minor, letter)) return true;

  WCHAR first[256];
  std::u16string text = FormatWide(
      u"You need to update your DirectX version to DirectX 9.0c\nYour current DirectX version is %d.%d%c\n"
      u"To update your DirectX version please visit the Microsoft Download Center at %s\n",
      major, minor, static_cast<int>(letter), u"http://www.microsoft.com/downloads");
  wcsncpy_s(first, 256, text.c_str(), _TRUNCATE);
  WCHAR message[2048];
  wcsncpy_s(message, 2048, first, _TRUNCATE);
  wcscat_s(message, 2048,
           u"\n The application may not work properly if run.  Do you wish to continue anyway?");
  return MessageBoxW(nullptr, message, u"Minimum Requirements", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

}  // namespace

bool IsDirectXTooOld(int major, int minor, WCHAR letter) {
  return major < 9 || (major == 9 && minor == 0 && letter < u'c');
}

void ApplyDesktopSizeRule(HRESULT (*toggleFullScreen)()) {
  if (g_workAreaWidth > 800) {
    if (g_fullScreen) toggleFullScreen();
  } else if (g_fullScreen) {
    toggleFullScreen();
  } else if (g_workAreaHeight <= 600) {
    g_customCursorSetting = 1;
    LogMessage("Minimum Desktop Resolution found (800x600) ! Forcing custom mouse cursor !\n");
  }
}

void LoadStringFile() {
  ResetTransitionGlobals();
  ResetInputGlobals();
  g_queuedHint = -1;
  g_queuedHintDelay = 0.0f;
  DXUTSetCursorSettings(true, true);
  ResetRenderGlobals();
  ResetFrameMoveGlobals();
  LoadStringTable();
}

void Cleanup() {
  delete g_pSoundManager;
  g_pSoundManager = nullptr;
  FreeStringTable();
  g_profiles.clear();
  g_profiles.shrink_to_fit();
}

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
  // A signal to end (the terminal closed, Ctrl+C, a termination request) ends the game as closing
  // its window does, also when it comes during start-up. The program's entry has taken them
  // already; a host that calls WinMain itself has them taken here.
  platform::CatchEndSignals();
  std::srand(GetTickCount());
  g_pauseWhenInactive = 0;
  g_customCursor = 0;
  g_systemCursorShown = 0;
  g_soundOn = 0;

  GetExeFolder(g_exeFolder, MAX_PATH);
  ChooseUserDataFolder();

  // One instance per data folder: a second start brings the first one's window forward and ends.
  if (AnotherGameRuns()) return EndProgram(0);
  TellPlayerOfNoUserDataFolder();

  // The sounds and the first splash picture are decoded on worker threads while the window and the
  // device are made.
  PrepareSounds();
  PrefetchFirstSplash();

  if (!AcceptDirectXVersion()) return EndProgram(-1);

  g_deviceCaps = 0;
  InstallFrameworkAdaptations();
  DXUTSetCallbackD3D9DeviceCreated(OnCreateDevice);
  DXUTSetCallbackD3D9DeviceReset(OnResetDevice);
  DXUTSetCallbackD3D9DeviceLost(OnLostDevice);
  DXUTSetCallbackD3D9DeviceDestroyed(OnDestroyDevice);
  DXUTSetCallbackMsgProc(MsgProc);
  DXUTSetCallbackKeyboard(OnKeyboard);
  DXUTSetCallbackD3D9FrameRender(OnFrameRender);
  DXUTSetCallbackFrameMove(OnFrameMove);
  DXUTSetCallbackMouse(OnMouse, true);
  g_interfaceEventHandler = OnInterfaceEvent;

  DXUTSetCursorSettings(true, true);
  LoadStringFile();

  DXUTInit(true, true, true, commandLine);
  DXUTSetShortcutKeySettings(true, true);

  WCHAR title[MAX_PATH];
  if (swprintf_s(title, MAX_PATH, Edition().titleFormat, Edition().version) < 0) title[0] = 0;
  CreateMainWindow(title, instance, nullptr, nullptr, CW_USEDEFAULT, CW_USEDEFAULT);

  DXUTCreateDevice(D3DADAPTER_DEFAULT, true, 800, 600, IsDeviceAcceptable, ModifyDeviceSettings);
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));

  LoadUsers();
  LoadProgress();
  LoadSettings();

  ApplyDesktopSizeRule(ToggleFullScreen);

  InitSound();
  ApplyVolumes(g_soundVolume, g_musicVolume);

  SetScreenState(0, 0, 0);

  RunMainLoop(nullptr);
  // Saves that failed during the run are made once more, however the game was ended.
  RetryDueSaves();
  Cleanup();
  return EndProgram(DXUTGetExitCode());
}
