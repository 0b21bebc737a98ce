// Start-up rules of the program entry: the desktop-size rule and the DirectX version question.
#include "engine/winmain.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/globals.h"
#include "engine/settings.h"
#include "platform/winfile.h"

namespace {

// Counts how many times ApplyDesktopSizeRule calls the toggle it is given; CountToggle always
// reports success, so every case sees the rule's normal path.
int g_toggles = 0;
HRESULT CountToggle() {
  ++g_toggles;
  return S_OK;
}

TEST(WinMainStartUp, SmallDesktopsForceTheCustomCursorUnlessFullScreenIsAsked) {
  // Each process gets its own folder under VQ_TEST_TMP, emptied and recreated, so concurrent runs
  // never read each other's error.log.
  std::string folder = std::string(VQ_TEST_TMP) + "/winmain-" + std::to_string(getpid()) + "/";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // The test reads error.log from this folder, so the user data folder must point here before the
  // rule runs.
  wcscpy_s(g_userDataFolder, MAX_PATH, FromUtf8(folder).c_str());
  struct Case {
    int width, height;
    unsigned char fullScreen;
    int toggles;
    unsigned char forcedCursor;
  } cases[] = {
      {1024, 768, 1, 1, 0}, {1024, 768, 0, 0, 0}, {800, 600, 1, 1, 0},
      {800, 600, 0, 0, 1},  {800, 700, 0, 0, 0},  {640, 480, 0, 0, 1},
  };
  // Full screen always gives one toggle and no forced cursor. Windowed, 800x600 and 640x480 force
  // the cursor, while 800x700 and 1024x768 do not.
  for (const Case& c : cases) {
    // The log is removed before every case, so the message check below sees only this case's
    // output.
    std::filesystem::remove(folder + "error.log");
    g_workAreaWidth = c.width;
    g_workAreaHeight = c.height;
    g_fullScreen = c.fullScreen;
    g_customCursorSetting = 0;
    g_toggles = 0;
    ApplyDesktopSizeRule(CountToggle);
    EXPECT_EQ(g_toggles, c.toggles) << c.width << "x" << c.height;
    EXPECT_EQ(g_customCursorSetting, c.forcedCursor) << c.width << "x" << c.height;
    std::ifstream log(folder + "error.log");
    std::stringstream text;
    text << log.rdbuf();
    // The message must be logged exactly when the cursor setting was forced.
    EXPECT_EQ(text.str().find("Minimum Desktop Resolution found (800x600) ! Forcing custom mouse cursor !") !=
                  std::string::npos,
              c.forcedCursor == 1);
  }
  // Resets the shared globals so later tests neither log into this folder nor inherit a forced
  // cursor.
  g_userDataFolder[0] = 0;
  g_customCursorSetting = 0;
}

TEST(WinMainStartUp, DirectXOlderThan9cIsTooOld) {
  struct Case {
    int major, minor;
    char16_t letter;
    bool tooOld;
  } cases[] = {{9, 0, u'b', true}, {9, 0, u'c', false},  {9, 1, u' ', false},
               {8, 1, u' ', true}, {10, 0, u' ', false}, {9, 0, u' ', true}};
  // Here 9.0b, 8.1 and 9.0 with a blank letter count as too old, while 9.0c, 9.1 and 10.0 do not.
  for (const Case& c : cases) EXPECT_EQ(IsDirectXTooOld(c.major, c.minor, c.letter), c.tooOld);
}

}  // namespace
