// The start of every course run, for both games: what a script reached and where it stopped first,
// and the way from the first frame to the main menu as a player takes it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/globals.h"
#include "engine/profiles.h"
#include "engine/shell_links.h"
#include "scenes/back.h"
#include "tests/course_driver.h"
#include "tests/course_player.h"

namespace course {

// Records the stages a script reaches and the first one that fails; with COURSE_DEBUG set, each
// stage's frame and outcome on stderr.
struct Stages {
  std::vector<std::string> reached;
  std::string failure;
  bool operator()(const std::string& name, bool ok, const Player& p, int frame) {
    if (std::getenv("COURSE_DEBUG"))
      std::fprintf(stderr, "frame %d: %s %s\n", frame, name.c_str(), ok ? "ok" : "failed");
    if (ok)
      reached.push_back(name);
    else if (failure.empty())
      failure = name + ": " + p.why;
    return ok;
  }
  std::string Path() const {
    std::string path;
    for (const auto& r : reached) path += r + " / ";
    return path;
  }
};

// How a run goes to the menu: which screens it saves and how long it looks at the loading screen.
struct StartUp {
  const char* shotPrefix = nullptr;  // saves <prefix>splash, <prefix>sepia and <prefix>loading; nullptr: none
  int loadingFrames = 0;             // frames on the loading screen before waiting for the menu
};

// From the first frame to the main menu: the splashes (each cut short by a click once it shows),
// the sepia intro (skipped by a click once it shows) and the loading screen.
inline bool StartUpToMenu(Driver& drv, Player& p, Stages& stages, const StartUp& how = {}) {
  auto stage = [&](const std::string& name, bool ok) { return stages(name, ok, p, drv.FrameNumber()); };
  auto shot = [&](const char* name) {
    if (how.shotPrefix) drv.Screenshot(std::string(how.shotPrefix) + name);
  };
  drv.Frame(40);
  shot("splash");
  if (!stage("splashes", g_screenState == 0 || (p.Fail("not on the splashes"), false))) return false;
  const bool leftSplashes = drv.Until(
      [&] {
        if (g_screenState == 0 && g_back.splashPhase == 1) drv.Click(400, 300);
        return g_screenState != 0;
      },
      3000);
  if (!stage("sepia intro", (leftSplashes && g_screenState == 1) || (p.Fail("no sepia intro"), false)))
    return false;
  drv.Frame(75);
  shot("sepia");
  drv.Click(400, 300);
  if (!stage("loading", p.WaitForState(2, 600))) return false;
  drv.Frame(how.loadingFrames);
  shot("loading");
  return stage("main menu", p.WaitForState(3, 1500));
}

// To the main menu with the profile a save left: the start-up, then the menu without the
// first-profile window.
inline bool StartUpToMenuWithSavedProfile(Driver& drv, Player& p, Stages& stages, const StartUp& how = {}) {
  if (!StartUpToMenu(drv, p, stages, how)) return false;
  drv.Frame(30);
  return stages("menu with the saved profile",
                (CurrentProfile() != nullptr && !UiIsWindowOpen(2)) || (p.Fail("no saved profile"), false), p,
                drv.FrameNumber());
}

}  // namespace course
