// The framework and the program's versions of its loop: pause counters, the command line, the frame
// step's order and sleeps, the minimum-requirements question and the device change rules.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/edition.h"
#include "engine/framework_adapt.h"
#include "engine/globals.h"
#include "engine/settings.h"
#include "engine/user_files.h"
#include "platform/d3d9_device_base.h"
#include "platform/dxut.h"
#include "platform/win32.h"
#include "platform/window_internal.h"
#include "platform/winfile.h"

namespace {

// What happened, in order: callbacks, device calls and sleeps.
std::vector<std::string> g_log;

// A device whose lost/reset answers and caps a test scripts.
class ScriptedDevice final : public platform::d3d9::DeviceBase {
 public:
  ScriptedDevice() : DeviceBase(nullptr, 0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING) {
    caps.MaxTextureWidth = caps.MaxTextureHeight = 4096;
    caps.AlphaCmpCaps = D3DCMPCAPS_GREATEREQUAL;
  }
  std::vector<HRESULT> cooperativeAnswers;  // consumed front first; then D3D_OK
  std::vector<HRESULT> resetAnswers;
  HRESULT presentAnswer = D3D_OK;
  D3DCAPS9 caps{};

  HRESULT TestCooperativeLevel() override {
    g_log.push_back("TestCooperativeLevel");
    return Next(cooperativeAnswers);
  }
  HRESULT Reset(D3DPRESENT_PARAMETERS*) override {
    g_log.push_back("Reset");
    return Next(resetAnswers);
  }
  HRESULT Present(const RECT*, const RECT*, HWND, const void*) override {
    g_log.push_back("Present");
    return presentAnswer;
  }
  HRESULT GetDeviceCaps(D3DCAPS9* out) override {
    *out = caps;
    return D3D_OK;
  }
  HRESULT GetDisplayMode(UINT, D3DDISPLAYMODE*) override { return D3DERR_INVALIDCALL; }
  HRESULT GetBackBuffer(UINT, UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface9**) override {
    return D3DERR_INVALIDCALL;
  }
  HRESULT GetRenderTarget(DWORD, IDirect3DSurface9**) override { return D3DERR_INVALIDCALL; }
  HRESULT GetDepthStencilSurface(IDirect3DSurface9**) override { return D3DERR_INVALIDCALL; }
  HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override { return D3D_OK; }

 protected:
  HRESULT DoDraw(const Draw&, const platform::d3d9::VertexInput&) override { return D3D_OK; }

 private:
  static HRESULT Next(std::vector<HRESULT>& answers) {
    if (answers.empty()) return D3D_OK;
    HRESULT hr = answers.front();
    answers.erase(answers.begin());
    return hr;
  }
};

void RecordSleep(DWORD ms) {
  g_log.push_back("Sleep " + std::to_string(ms));
}
void FrameMove(IDirect3DDevice9*, double, float) {
  g_log.push_back("FrameMove");
}
void FrameRender(IDirect3DDevice9*, double, float) {
  g_log.push_back("FrameRender");
}
HRESULT DeviceReset(IDirect3DDevice9*, const D3DSURFACE_DESC*) {
  g_log.push_back("OnReset");
  return S_OK;
}
void DeviceLost() {
  g_log.push_back("OnLost");
}

double g_fakeNow = 100.0;
double FakeClock() {
  return g_fakeNow;
}

class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DXUTResetStateForTests();
    g_log.clear();
    g_frameworkSleep = RecordSleep;
    device_ = new ScriptedDevice;
    DXUTState& s = DXUTGetState();
    s.device = device_;  // the state holds the one reference
    s.deviceCreated = true;
    s.deviceObjectsCreated = s.deviceObjectsReset = true;
    s.inited = s.initCalled = s.windowCreated = true;
    s.haveSettings = true;
    s.settings.pp.Windowed = TRUE;
    DXUTSetCallbackFrameMove(FrameMove);
    DXUTSetCallbackD3D9FrameRender(FrameRender);
    DXUTSetCallbackD3D9DeviceReset(DeviceReset);
    DXUTSetCallbackD3D9DeviceLost(DeviceLost);
    DXUTSetTimerSourceForTests(FakeClock);
    g_pauseWhenInactive = 0;
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  void TearDown() override {
    g_frameworkSleep = Sleep;
    DXUTSetTimerSourceForTests(nullptr);
    DXUTGetState().deviceLostCallback = nullptr;  // keep the cleanup out of the log
    DXUTResetStateForTests();
    SetMessageBoxHandlerForTests(nullptr);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  ScriptedDevice* device_ = nullptr;
};

TEST(FrameworkPause, CountersMoveByOneAndNeverBelowZero) {
  DXUTResetStateForTests();
  struct Step {
    bool time, rendering;
    int timeCount, renderingCount;
  } steps[] = {
      {true, true, 1, 1},  {true, false, 2, 0},  {false, false, 1, 0},
      {false, true, 0, 1}, {false, false, 0, 0}, {false, false, 0, 0},
  };
  for (const Step& st : steps) {
    DXUTPause(st.time, st.rendering);
    EXPECT_EQ(DXUTGetState().pauseTimeCount, st.timeCount);
    EXPECT_EQ(DXUTGetState().pauseRenderingCount, st.renderingCount);
    EXPECT_EQ(DXUTIsTimePaused(), st.timeCount > 0);
    EXPECT_EQ(DXUTIsRenderingPaused(), st.renderingCount > 0);
  }
}

// The flags a test reads stay in the framework's state: a program run later in the same process
// would ask for adapter 1 and find no device. Each test starts and ends on a fresh state.
class FrameworkCommandLine : public ::testing::Test {
 protected:
  void SetUp() override { DXUTResetStateForTests(); }
  void TearDown() override { DXUTResetStateForTests(); }
};

TEST_F(FrameworkCommandLine, FlagsAreReadCaseInsensitivelyWithTheirValues) {
  DXUTParseCommandLine(
      u"-Adapter:1 /WINDOWED -fullscreen -forcehal -forceref -forcepurehwvp -forcehwvp -forceswvp -width:640 "
      u"-height:480 -startx:10 -starty:20 -constantframetime:0.05 -QuitAfterFrame:120 -noerrormsgboxes "
      u"other");
  const DXUTState& s = DXUTGetState();
  EXPECT_EQ(s.overrideAdapterOrdinal, 1);
  EXPECT_TRUE(s.overrideWindowed);
  EXPECT_TRUE(s.overrideFullScreen);
  EXPECT_TRUE(s.overrideForceHAL && s.overrideForceREF && s.overrideForcePureHWVP && s.overrideForceHWVP &&
              s.overrideForceSWVP);
  EXPECT_EQ(s.overrideWidth, 640);
  EXPECT_EQ(s.overrideHeight, 480);
  EXPECT_EQ(s.overrideStartX, 10);
  EXPECT_EQ(s.overrideStartY, 20);
  EXPECT_TRUE(s.overrideConstantFrameTime);
  EXPECT_FLOAT_EQ(s.overrideConstantTimePerFrame, 0.05f);
  EXPECT_EQ(s.overrideQuitAfterFrame, 120);
  EXPECT_TRUE(s.noErrorMessageBoxes);
}

TEST_F(FrameworkCommandLine, BadValuesAndUnknownWordsAreIgnored) {
  DXUTParseCommandLine(u"-width:abc -height:-5 -quitafterframe -windowedx -adapter:99999999999 -startx:");
  const DXUTState& s = DXUTGetState();
  EXPECT_EQ(s.overrideWidth, 0);
  EXPECT_EQ(s.overrideHeight, 0);
  EXPECT_EQ(s.overrideQuitAfterFrame, 0);
  EXPECT_FALSE(s.overrideWindowed);
  EXPECT_EQ(s.overrideAdapterOrdinal, -1);
  EXPECT_EQ(s.overrideStartX, -1);
}

TEST_F(FrameworkTest, ANormalStepMovesRendersAndPresents) {
  RenderStep();
  EXPECT_EQ(g_log, (std::vector<std::string>{"FrameMove", "FrameRender", "Present"}));
}

TEST_F(FrameworkTest, AStillLostDeviceSleepsASecondAndSkipsTheFrame) {
  DXUTGetState().deviceLost = true;
  device_->cooperativeAnswers = {D3DERR_DEVICELOST};
  RenderStep();
  EXPECT_EQ(g_log, (std::vector<std::string>{"Sleep 500", "TestCooperativeLevel", "Sleep 1000"}));
  EXPECT_TRUE(DXUTGetState().deviceLost);
}

TEST_F(FrameworkTest, LostAgainWhileResettingSleepsAndSkips) {
  DXUTGetState().deviceLost = true;
  device_->cooperativeAnswers = {D3DERR_DEVICENOTRESET};
  device_->resetAnswers = {D3DERR_DEVICELOST};
  RenderStep();
  EXPECT_EQ(g_log,
            (std::vector<std::string>{"Sleep 500", "TestCooperativeLevel", "OnLost", "Reset", "Sleep 500"}));
  EXPECT_TRUE(DXUTGetState().deviceLost);

  // Next time the reset works: the frame runs again.
  g_log.clear();
  device_->cooperativeAnswers = {D3DERR_DEVICENOTRESET};
  RenderStep();
  EXPECT_EQ(g_log, (std::vector<std::string>{"Sleep 500", "TestCooperativeLevel", "Reset", "OnReset",
                                             "FrameMove", "FrameRender", "Present"}));
  EXPECT_FALSE(DXUTGetState().deviceLost);
}

TEST_F(FrameworkTest, PresentReportingLossMarksTheDeviceLost) {
  device_->presentAnswer = D3DERR_DEVICELOST;
  RenderStep();
  EXPECT_TRUE(DXUTGetState().deviceLost);
}

TEST_F(FrameworkTest, PausedRenderingSleepsAndMovesWithoutDrawing) {
  DXUTPause(false, true);
  RenderStep();
  EXPECT_EQ(g_log, (std::vector<std::string>{"Sleep 500", "FrameMove"}));
}

TEST_F(FrameworkTest, InactiveWindowPausesTimeOnceAfterLoadingAndSleeps) {
  DXUTGetState().active = false;
  RenderStep();
  EXPECT_EQ(g_log, (std::vector<std::string>{"Sleep 100", "FrameMove", "FrameRender", "Present"}));
  EXPECT_FALSE(DXUTIsTimePaused());  // loading has not handed over yet

  g_pauseWhenInactive = 1;
  g_log.clear();
  RenderStep();
  RenderStep();
  EXPECT_EQ(DXUTGetState().pauseTimeCount, 1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"Sleep 100", "FrameMove", "FrameRender", "Present", "Sleep 100",
                                             "FrameMove", "FrameRender", "Present"}));
}

TEST_F(FrameworkTest, TimeStandsStillWhilePausedAndConstantFrameTimeIsFixed) {
  g_fakeNow = 100.0;
  RenderStep();  // starts the clock
  g_fakeNow = 100.5;
  RenderStep();
  EXPECT_NEAR(DXUTGetElapsedTime(), 0.5f, 1e-6);
  double before = DXUTGetTime();
  DXUTPause(true, false);
  g_fakeNow = 103.0;
  RenderStep();
  EXPECT_EQ(DXUTGetElapsedTime(), 0.0f);
  EXPECT_EQ(DXUTGetTime(), before);
  DXUTPause(false, false);
  g_fakeNow = 103.25;
  RenderStep();
  EXPECT_NEAR(DXUTGetElapsedTime(), 0.25f, 1e-6);  // the paused stretch does not count

  DXUTGetState().overrideConstantFrameTime = true;
  DXUTGetState().overrideConstantTimePerFrame = 0.02f;
  g_fakeNow = 200.0;
  RenderStep();
  EXPECT_FLOAT_EQ(DXUTGetElapsedTime(), 0.02f);
}

TEST_F(FrameworkTest, QuitAfterFramePostsTheQuitMessageAfterThatFrame) {
  DXUTGetState().overrideQuitAfterFrame = 3;
  MSG m;
  for (int frame = 1; frame <= 3; ++frame) {
    EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << frame;
    RenderStep();
  }
  EXPECT_TRUE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// A device whose largest texture is 1024x512: the question, then Yes plays and No ends at once.
TEST_F(FrameworkTest, SmallTexturesAskBeforeTheFirstFrame) {
  device_->caps.MaxTextureWidth = 1024;
  device_->caps.MaxTextureHeight = 512;
  DXUTGetState().overrideQuitAfterFrame = 1;
  struct Case {
    int answer;
    int frames;
  } cases[] = {{IDYES, 1}, {IDNO, 0}};
  for (const Case& c : cases) {
    std::u16string text, caption;
    UINT type = 0;
    SetMessageBoxHandlerForTests([&](std::u16string t, std::u16string cap, UINT ty) {
      text = t;
      caption = cap;
      type = ty;
      return c.answer;
    });
    g_deviceCaps = 0x0003;  // bit 1 belongs to the reset callback
    g_log.clear();
    DXUTGetState().currentFrameNumber = 0;
    HRESULT hr = RunMainLoop(nullptr);
    EXPECT_EQ(caption, u"Minimum Requirements");
    EXPECT_EQ(
        text,
        u"- Your graphics card doesn't support large textures (1024x1024) or it doesn't have enough video "
        u"memory\n\n The application may not work properly if run.  Do you wish to continue?");
    EXPECT_EQ(type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(g_deviceCaps, 0x0002 | 0x0008);
    int frames = 0;
    for (const std::string& entry : g_log) frames += entry == "FrameMove";
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(SUCCEEDED(hr), c.answer == IDYES);
  }
}

TEST_F(FrameworkTest, LargeTexturesSetBitZeroWithoutAsking) {
  device_->caps.AlphaCmpCaps = D3DCMPCAPS_LESS;
  g_deviceCaps = 0x000A;
  WCHAR message[256];
  EXPECT_EQ(CheckMinimumRequirements(message, 256), S_OK);
  EXPECT_EQ(message[0], 0);
  EXPECT_EQ(g_deviceCaps, 0x0003);
}

TEST_F(FrameworkTest, ThePauseKeyTogglesGameTime) {
  DXUTGetState().handlePause = true;
  MainWindowProc(nullptr, WM_KEYDOWN, VK_PAUSE, 1);
  EXPECT_TRUE(DXUTIsTimePaused());
  EXPECT_FALSE(DXUTIsRenderingPaused());
  MainWindowProc(nullptr, WM_KEYDOWN, VK_PAUSE, 1);
  EXPECT_FALSE(DXUTIsTimePaused());
}

// The window's messages, the Pause key and the loading screen's hand-over in every order, a frame
// step after each. Each cause holds its own level and gives back only that one: after every step
// time stands still exactly while the key's pause is on, the window is minimised or dragged, or it
// is inactive after the hand-over; rendering stands still exactly while it is minimised or dragged.
// In the end the window is restored (as a second start asks) and active again: rendering runs, and
// time runs unless the key was pressed an odd number of times.
TEST_F(FrameworkTest, EveryOrderOfWindowMessagesEndsRunningOnceRestoredAndActive) {
  enum Event {
    kMinimize,
    kRestore,
    kDeactivate,
    kActivate,
    kEnterSizeMove,
    kExitSizeMove,
    kPauseKey,
    kHandOver,
    kSecondStart
  };
  const char* const names[] = {"minimize",       "restore", "deactivate", "activate",    "enter-size-move",
                               "exit-size-move", "Pause",   "hand-over",  "second-start"};
  DXUTSetCallbackFrameMove(nullptr);
  DXUTSetCallbackD3D9FrameRender(nullptr);
  const LPARAM size = MAKELPARAM(800, 600);
  // What the window is, as the messages so far say.
  struct Model {
    bool minimized = false, dragged = false, inactive = false, handedOver = false, keyPause = false;
    bool TimePaused() const { return keyPause || minimized || dragged || (inactive && handedOver); }
    bool RenderingPaused() const { return minimized || dragged; }
  } model;
  auto apply = [&](Event e) {
    switch (e) {
      case kMinimize:
        MainWindowProc(nullptr, WM_SIZE, SIZE_MINIMIZED, 0);
        model.minimized = true;
        break;
      case kRestore:
        MainWindowProc(nullptr, WM_SIZE, SIZE_RESTORED, size);
        model.minimized = false;
        break;
      case kDeactivate:
        MainWindowProc(nullptr, WM_ACTIVATEAPP, FALSE, 0);
        MainWindowProc(nullptr, WM_KILLFOCUS, 0, 0);
        model.inactive = true;
        break;
      case kActivate:
        MainWindowProc(nullptr, WM_ACTIVATEAPP, TRUE, 0);
        MainWindowProc(nullptr, WM_SETFOCUS, 0, 0);
        model.inactive = false;
        break;
      case kEnterSizeMove:
        MainWindowProc(nullptr, WM_ENTERSIZEMOVE, 0, 0);
        model.dragged = true;
        break;
      case kExitSizeMove:
        MainWindowProc(nullptr, WM_EXITSIZEMOVE, 0, 0);
        model.dragged = false;
        break;
      case kPauseKey:
        MainWindowProc(nullptr, WM_KEYDOWN, VK_PAUSE, 1);
        MainWindowProc(nullptr, WM_KEYUP, VK_PAUSE, 1);
        model.keyPause = !model.keyPause;
        break;
      case kHandOver:
        g_pauseWhenInactive = 1;
        model.handedOver = true;
        break;
      case kSecondStart:
        // What the platform posts for a second start's show, raise and focus requests.
        MainWindowProc(nullptr, WM_SIZE, SIZE_RESTORED, size);
        MainWindowProc(nullptr, WM_PAINT, 0, 0);
        MainWindowProc(nullptr, WM_ACTIVATEAPP, TRUE, 0);
        MainWindowProc(nullptr, WM_SETFOCUS, 0, 0);
        model.minimized = model.inactive = false;
        break;
    }
    RenderStep();
  };
  const std::vector<std::vector<Event>> sets = {
      {kMinimize, kRestore, kDeactivate, kActivate, kEnterSizeMove, kExitSizeMove, kPauseKey, kPauseKey,
       kHandOver},
      {kMinimize, kMinimize, kDeactivate, kDeactivate, kSecondStart, kSecondStart, kPauseKey, kPauseKey,
       kHandOver},
      {kMinimize, kDeactivate, kSecondStart, kEnterSizeMove, kExitSizeMove, kHandOver, kPauseKey, kPauseKey},
      // The focus lost and found before and after the hand-over, with the key's pause on at the end.
      {kDeactivate, kActivate, kDeactivate, kActivate, kHandOver, kPauseKey, kPauseKey, kPauseKey},
      {kMinimize, kRestore, kDeactivate, kActivate, kEnterSizeMove, kExitSizeMove, kHandOver, kPauseKey}};
  for (std::vector<Event> order : sets) {
    std::sort(order.begin(), order.end());
    int failures = 0;
    do {
      DXUTResetStateForTests();
      DXUTState& s = DXUTGetState();
      s.device = new ScriptedDevice;
      s.deviceCreated = true;
      s.haveSettings = true;
      s.settings.pp.Windowed = TRUE;
      s.handlePause = true;
      g_pauseWhenInactive = 0;
      model = Model{};
      std::string text;
      bool stepFailed = false;
      for (Event e : order) {
        apply(e);
        text += std::string(names[e]) + " ";
        if (!stepFailed && (DXUTIsTimePaused() != model.TimePaused() ||
                            DXUTIsRenderingPaused() != model.RenderingPaused())) {
          stepFailed = true;
          if (++failures <= 5)
            ADD_FAILURE() << "time paused " << DXUTIsTimePaused() << ", rendering paused "
                          << DXUTIsRenderingPaused() << " after: " << text;
        }
      }
      // The player lets go of a drag, and the window is restored and active again.
      if (model.dragged) apply(kExitSizeMove);
      apply(kSecondStart);
      for (int i = 0; i < 3; ++i) RenderStep();
      g_log.clear();
      if (!stepFailed && (DXUTIsTimePaused() != model.keyPause || DXUTIsRenderingPaused()) && ++failures <= 5)
        ADD_FAILURE() << "time paused " << DXUTIsTimePaused() << ", rendering paused "
                      << DXUTIsRenderingPaused() << " once restored and active after: " << text;
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(0, failures);
  }
}

TEST_F(FrameworkTest, DeactivationPausesTimeOnlyAfterLoading) {
  MainWindowProc(nullptr, WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_FALSE(DXUTIsActive());
  EXPECT_FALSE(DXUTIsTimePaused());
  MainWindowProc(nullptr, WM_ACTIVATEAPP, TRUE, 0);
  EXPECT_TRUE(DXUTIsActive());

  g_pauseWhenInactive = 1;
  MainWindowProc(nullptr, WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_TRUE(DXUTIsTimePaused());
  MainWindowProc(nullptr, WM_ACTIVATEAPP, TRUE, 0);
  EXPECT_FALSE(DXUTIsTimePaused());
}

TEST(FrameworkProfile, TheDefaultProfileIs800x600WithADepthBufferToMatch) {
  DXUTDeviceSettings in{};
  in.pp.BackBufferWidth = 1024;
  in.pp.BackBufferHeight = 768;
  in.pp.Windowed = FALSE;
  in.pp.BackBufferFormat = D3DFMT_R5G6B5;
  DXUTMatchOptions keep{};
  keep.eWindowed = DXUTMT_PRESERVE_INPUT;
  keep.eBackBufferFormat = DXUTMT_PRESERVE_INPUT;
  DXUTDeviceSettings out{};
  MakeDefaultDeviceSettings(&out, &in, &keep);
  EXPECT_EQ(out.pp.BackBufferWidth, 800u);
  EXPECT_EQ(out.pp.BackBufferHeight, 600u);
  EXPECT_FALSE(out.pp.Windowed);
  EXPECT_EQ(out.pp.AutoDepthStencilFormat, D3DFMT_D16);
  EXPECT_EQ(out.BehaviorFlags, D3DCREATE_HARDWARE_VERTEXPROCESSING);
  EXPECT_EQ(out.pp.SwapEffect, D3DSWAPEFFECT_DISCARD);
  EXPECT_EQ(out.pp.BackBufferCount, 1u);
  EXPECT_EQ(out.pp.PresentationInterval, D3DPRESENT_INTERVAL_DEFAULT);

  in.pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  MakeDefaultDeviceSettings(&out, &in, &keep);
  EXPECT_EQ(out.pp.AutoDepthStencilFormat, D3DFMT_D32);
}

TEST(FrameworkProfile, ValidSettingsComeClosestTo800x600WhenTheInputGivesNoSize) {
  DXUTDeviceCombo combo{};
  combo.Windowed = FALSE;
  combo.BackBufferFormat = D3DFMT_X8R8G8B8;
  combo.DisplayModes = {
      {640, 480, 60, D3DFMT_X8R8G8B8}, {832, 624, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_X8R8G8B8}};
  combo.BehaviorFlags = {D3DCREATE_HARDWARE_VERTEXPROCESSING};
  DXUTDeviceSettings in{};
  DXUTMatchOptions match{};
  DXUTDeviceSettings out{};
  MakeValidDeviceSettings(&out, &combo, &in, &match);
  EXPECT_EQ(out.pp.BackBufferWidth, 832u);
  EXPECT_EQ(out.pp.BackBufferHeight, 624u);

  combo.Windowed = TRUE;
  MakeValidDeviceSettings(&out, &combo, &in, &match);
  EXPECT_EQ(out.pp.BackBufferWidth, 800u);
  EXPECT_EQ(out.pp.BackBufferHeight, 600u);
}

TEST(FrameworkProfile, VertexProcessingFollowsTheDeviceCaps) {
  struct Case {
    DWORD devCaps, vertexCaps, expected;
  } cases[] = {
      {D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DVTXPCAPS_TWEENING, D3DCREATE_HARDWARE_VERTEXPROCESSING},
      {D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE, D3DVTXPCAPS_TWEENING,
       D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE},
      {D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE, 0, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
      {0, D3DVTXPCAPS_TWEENING, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
  };
  for (const Case& c : cases) {
    D3DCAPS9 caps{};
    caps.DevCaps = c.devCaps;
    caps.VertexProcessingCaps = c.vertexCaps;
    caps.VertexShaderVersion = D3DVS_VERSION(1, 1);
    DXUTDeviceSettings settings{};
    settings.BehaviorFlags = D3DCREATE_MIXED_VERTEXPROCESSING;
    ModifyDeviceSettings(&settings, &caps);
    EXPECT_EQ(settings.BehaviorFlags, c.expected);
  }
}

}  // namespace

// ---- With the real device on a real window ----

namespace {

std::vector<std::string> g_deviceLog;
HRESULT LogCreated(IDirect3DDevice9*, const D3DSURFACE_DESC*) {
  g_deviceLog.push_back("created");
  return S_OK;
}
HRESULT LogReset(IDirect3DDevice9*, const D3DSURFACE_DESC*) {
  g_deviceLog.push_back("reset");
  return S_OK;
}
void LogLost() {
  g_deviceLog.push_back("lost");
}
void LogDestroyed() {
  g_deviceLog.push_back("destroyed");
}

void PumpAndDispatch() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

class FrameworkDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DXUTResetStateForTests();
    g_deviceLog.clear();
    std::string folder = std::string(VQ_TEST_TMP) + "/framework-" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(folder);
    wcscpy_s(g_userDataFolder, MAX_PATH, FromUtf8(folder).c_str());
    settingsPath_ = folder + "settings.dat";
    std::filesystem::remove(settingsPath_);
    InstallFrameworkAdaptations();
    DXUTSetCallbackD3D9DeviceCreated(LogCreated);
    DXUTSetCallbackD3D9DeviceReset(LogReset);
    DXUTSetCallbackD3D9DeviceLost(LogLost);
    DXUTSetCallbackD3D9DeviceDestroyed(LogDestroyed);
    ASSERT_EQ(DXUTInit(false, true, false, nullptr), S_OK);
    ASSERT_EQ(CreateMainWindow(u"test", nullptr, nullptr, nullptr, CW_USEDEFAULT, CW_USEDEFAULT), S_OK);
    ASSERT_EQ(DXUTCreateDevice(D3DADAPTER_DEFAULT, true, 800, 600, IsDeviceAcceptable, ModifyDeviceSettings),
              S_OK);
    ASSERT_NE(DXUTGetD3D9Device(), nullptr);
    hwnd_ = DXUTGetHWND();
  }
  void TearDown() override {
    g_frameworkSleep = Sleep;
    DXUTResetStateForTests();
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    UnregisterClassW(Edition().windowClass, nullptr);
    PlatformReleaseDestroyedWindows();
    g_userDataFolder[0] = 0;
    PumpAndDispatch();
  }
  HWND hwnd_ = nullptr;
  std::string settingsPath_;
};

TEST_F(FrameworkDeviceTest, TheWindowAndDeviceStartAt800x600Windowed) {
  EXPECT_EQ(g_deviceLog, (std::vector<std::string>{"created", "reset"}));
  EXPECT_TRUE(DXUTIsWindowed());
  RECT client{};
  ASSERT_TRUE(GetClientRect(hwnd_, &client));
  EXPECT_EQ(client.right, 800);
  EXPECT_EQ(client.bottom, 600);
  EXPECT_EQ(DXUTGetDeviceSettings().pp.BackBufferWidth, 800u);
  EXPECT_EQ(DXUTGetDeviceSettings().pp.BackBufferHeight, 600u);
  EXPECT_GT(g_workAreaWidth, 0);
  EXPECT_GT(g_workAreaHeight, 0);
  EXPECT_TRUE(IsWindowVisible(hwnd_));

  // The window cannot be made smaller than the game screen.
  SetWindowPos(hwnd_, nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_TRUE(GetClientRect(hwnd_, &client));
  EXPECT_GE(client.right, 800);
  EXPECT_GE(client.bottom, 600);
}

// Alt+Enter through the message path: the same device is reset (never re-created), the window
// covers its display, the settings file records full screen; a second Alt+Enter comes back.
TEST_F(FrameworkDeviceTest, AltEnterTogglesFullScreenByResetting) {
  IDirect3DDevice9* device = DXUTGetD3D9Device();
  for (int round = 0; round < 2; ++round) {
    bool toFullScreen = round == 0;
    g_deviceLog.clear();
    PlatformInjectKey(hwnd_, VK_RETURN, true, true);
    PumpAndDispatch();
    EXPECT_EQ(g_deviceLog, (std::vector<std::string>{"lost", "reset"}));
    EXPECT_EQ(DXUTGetD3D9Device(), device);
    EXPECT_EQ(DXUTIsWindowed(), !toFullScreen);
    EXPECT_EQ(PlatformIsWindowFullscreen(hwnd_), toFullScreen);
    EXPECT_EQ(g_fullScreen, toFullScreen ? 1 : 0);
    // Full screen scales the game's own back buffer into the desktop.
    EXPECT_EQ(DXUTGetDeviceSettings().pp.BackBufferWidth, 800u);
    EXPECT_EQ(DXUTGetDeviceSettings().pp.BackBufferHeight, 600u);
    EXPECT_FALSE(DXUTIsTimePaused());
    EXPECT_FALSE(DXUTIsRenderingPaused());
    FILE* f = std::fopen(settingsPath_.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char bytes[11] = {};
    EXPECT_EQ(std::fread(bytes, 1, 11, f), 11u);
    std::fclose(f);
    EXPECT_EQ(bytes[9], toFullScreen ? 1 : 0);
  }
  RECT client{};
  ASSERT_TRUE(GetClientRect(hwnd_, &client));
  EXPECT_EQ(client.right, 800);
  EXPECT_EQ(client.bottom, 600);
}

// Back from full screen the window stands where it stood before, whatever the window system
// remembers of it: here it has forgotten the place and would put the window in the desktop's corner.
TEST_F(FrameworkDeviceTest, TheWindowComesBackFromFullScreenWhereItWas) {
  ASSERT_TRUE(SetWindowPos(hwnd_, nullptr, 123, 77, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(ToggleFullScreen(), S_OK);
    ASSERT_TRUE(PlatformIsWindowFullscreen(hwnd_));
    PlatformSetWindowFullscreen(hwnd_, false);
    SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    PlatformSetWindowFullscreen(hwnd_, true);
    ASSERT_EQ(ToggleFullScreen(), S_OK);
    ASSERT_FALSE(PlatformIsWindowFullscreen(hwnd_));
    RECT r{};
    ASSERT_TRUE(GetWindowRect(hwnd_, &r));
    EXPECT_EQ(r.left, 123) << round;
    EXPECT_EQ(r.top, 77) << round;
    EXPECT_EQ(r.right - r.left, 800) << round;
    EXPECT_EQ(r.bottom - r.top, 600) << round;
  }
}

// In full screen the window holds the pointer, except while the focus is elsewhere (another
// program, or a message box of the game's own) or a box is up; in a window it never does.
TEST_F(FrameworkDeviceTest, InFullScreenThePointerIsHeldExceptWhileInactiveOrABoxIsUp) {
  DXUTSetCursorSettings(true, true);
  EXPECT_FALSE(PlatformIsPointerHeld(hwnd_));
  ASSERT_EQ(ToggleFullScreen(), S_OK);
  EXPECT_TRUE(PlatformIsPointerHeld(hwnd_));
  bool heldDuringBox = true;
  SetMessageBoxHandlerForTests([&](std::u16string, std::u16string, UINT) {
    heldDuringBox = PlatformIsPointerHeld(hwnd_);
    return IDOK;
  });
  MessageBoxW(nullptr, u"text", u"caption", MB_OK);
  SetMessageBoxHandlerForTests(nullptr);
  EXPECT_FALSE(heldDuringBox);
  EXPECT_TRUE(PlatformIsPointerHeld(hwnd_));
  // The box took the focus: the queued deactivation frees the pointer, the activation holds it again.
  MainWindowProc(hwnd_, WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_FALSE(PlatformIsPointerHeld(hwnd_));
  MainWindowProc(hwnd_, WM_ACTIVATEAPP, TRUE, 0);
  EXPECT_TRUE(PlatformIsPointerHeld(hwnd_));
  ASSERT_EQ(ToggleFullScreen(), S_OK);
  EXPECT_FALSE(PlatformIsPointerHeld(hwnd_));
  MainWindowProc(hwnd_, WM_ACTIVATEAPP, FALSE, 0);
  MainWindowProc(hwnd_, WM_ACTIVATEAPP, TRUE, 0);
  EXPECT_FALSE(PlatformIsPointerHeld(hwnd_));
}

// A display that refuses full screen: the toggle fails, comes back to the window it left and
// reports the failure; the settings record the mode the game is really in.
bool WindowedOnly(const D3DCAPS9*, D3DFORMAT, D3DFORMAT, bool windowed) {
  return windowed;
}

// The box of a save that fails (the game raises it with no owner) is given the game's window, so
// that it stays above it and is centred on it, in a window and in full screen.
TEST_F(FrameworkDeviceTest, AFailedSavesBoxIsGivenTheGamesWindow) {
  SDL_Window* const window = PlatformGetSdlWindow(hwnd_);
  ASSERT_NE(window, nullptr);
  for (bool fullScreen : {false, true}) {
    SCOPED_TRACE(fullScreen ? "full screen" : "window");
    if (fullScreen) {
      ASSERT_EQ(ToggleFullScreen(), S_OK);
    }
    std::vector<PlatformMessageBoxRecord> boxes;
    PlatformRecordMessageBoxesForTests([&](const PlatformMessageBoxRecord& box) {
      boxes.push_back(box);
      return IDOK;
    });
    ReleaseAllUserFiles();  // the player is told once per run
    InjectFileFaultForTests(FileFault::kOpen, 1, ENOSPC, "settings");
    SaveSettings();
    ClearFileFaultsForTests();
    ReleaseAllUserFiles();
    PlatformRecordMessageBoxesForTests(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].parent, window);
    EXPECT_EQ(boxes[0].title, "ERROR !");
    EXPECT_EQ(boxes[0].icon, PlatformBoxIcon::kError);
    EXPECT_NE(boxes[0].message.find("cannot be saved"), std::string::npos) << boxes[0].message;
  }
  ASSERT_EQ(ToggleFullScreen(), S_OK);
}

TEST_F(FrameworkDeviceTest, AFailedFullScreenToggleFallsBackToTheWindow) {
  IDirect3DDevice9* device = DXUTGetD3D9Device();
  DXUTSetCallbackD3D9DeviceAcceptable(WindowedOnly);
  g_fullScreen = 1;  // stale: the toggle sets it from the mode it ends in
  const HRESULT hr = ToggleFullScreen();
  EXPECT_TRUE(FAILED(hr));
  EXPECT_TRUE(DXUTIsWindowed());
  EXPECT_FALSE(PlatformIsWindowFullscreen(hwnd_));
  EXPECT_EQ(DXUTGetD3D9Device(), device);
  EXPECT_EQ(g_fullScreen, 0);
  EXPECT_FALSE(DXUTIsTimePaused());
  EXPECT_FALSE(DXUTIsRenderingPaused());
  RECT client{};
  ASSERT_TRUE(GetClientRect(hwnd_, &client));
  EXPECT_EQ(client.right, 800);
  EXPECT_EQ(client.bottom, 600);
  FILE* f = std::fopen(settingsPath_.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char bytes[11] = {};
  EXPECT_EQ(std::fread(bytes, 1, 11, f), 11u);
  std::fclose(f);
  EXPECT_EQ(bytes[9], 0);
  // The game goes on: a frame still renders and presents.
  RenderStep();
  EXPECT_FALSE(DXUTGetState().deviceLost);
}

// A full-screen device that cannot be made: the full-screen settings need a new device (other
// behaviour flags), and its objects fail to be created in full screen. The toggle reports the
// failure, makes the windowed device again and carries on.
HRESULT CreatedOnlyWindowed(IDirect3DDevice9*, const D3DSURFACE_DESC*) {
  if (!DXUTIsWindowed()) return E_FAIL;
  g_deviceLog.push_back("created");
  return S_OK;
}
void FullScreenNeedsANewDevice(DXUTDeviceSettings* settings, const D3DCAPS9* caps) {
  ModifyDeviceSettings(settings, caps);
  if (!settings->pp.Windowed) settings->BehaviorFlags ^= D3DCREATE_FPU_PRESERVE;
}

TEST_F(FrameworkDeviceTest, AFullScreenDeviceThatCannotBeMadeFallsBackToTheWindow) {
  DXUTSetCallbackD3D9DeviceCreated(CreatedOnlyWindowed);
  DXUTGetState().modifyDeviceSettings = FullScreenNeedsANewDevice;
  g_deviceLog.clear();
  const HRESULT hr = ToggleFullScreen();
  EXPECT_TRUE(FAILED(hr));
  // The full-screen attempt tore the device down; the fallback made the windowed one again.
  EXPECT_EQ(g_deviceLog, (std::vector<std::string>{"lost", "destroyed", "created", "reset"}));
  ASSERT_NE(DXUTGetD3D9Device(), nullptr);
  EXPECT_TRUE(DXUTIsWindowed());
  EXPECT_FALSE(PlatformIsWindowFullscreen(hwnd_));
  EXPECT_EQ(g_fullScreen, 0);
  EXPECT_FALSE(DXUTIsTimePaused());
  EXPECT_FALSE(DXUTIsRenderingPaused());
  RECT client{};
  ASSERT_TRUE(GetClientRect(hwnd_, &client));
  EXPECT_EQ(client.right, 800);
  EXPECT_EQ(client.bottom, 600);
  RenderStep();
  EXPECT_FALSE(DXUTGetState().deviceLost);
}

TEST_F(FrameworkDeviceTest, ALostDeviceIsResetByTheFrameStep) {
  g_frameworkSleep = RecordSleep;
  g_log.clear();
  IDirect3DDevice9* device = DXUTGetD3D9Device();
  platform::SimulateDeviceLost(device);
  g_deviceLog.clear();
  RenderStep();  // Present reports the loss
  EXPECT_TRUE(DXUTGetState().deviceLost);
  RenderStep();  // still lost: a second's sleep
  RenderStep();  // can be reset now
  EXPECT_FALSE(DXUTGetState().deviceLost);
  EXPECT_EQ(g_deviceLog, (std::vector<std::string>{"lost", "reset"}));
  EXPECT_EQ(DXUTGetD3D9Device(), device);
  EXPECT_EQ(g_log, (std::vector<std::string>{"Sleep 500", "Sleep 1000", "Sleep 500"}));
}

TEST_F(FrameworkDeviceTest, AWindowedCommandLineWidthBelow800StillGetsAnEightHundredWideBackBuffer) {
  DXUTDeviceSettings settings = DXUTGetDeviceSettings();
  settings.pp.BackBufferWidth = 640;
  settings.pp.BackBufferHeight = 480;
  ASSERT_EQ(ChangeDevice(&settings, nullptr, false), S_OK);
  EXPECT_EQ(DXUTGetDeviceSettings().pp.BackBufferWidth, 800u);
  EXPECT_EQ(DXUTGetDeviceSettings().pp.BackBufferHeight, 600u);
}

}  // namespace
