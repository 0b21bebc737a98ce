// Game A's course played end to end through the real program: WinMain and its main loop run
// in-process on the built content, headless, with a constant frame time, and a scripted player
// drives them with synthetic mouse and key input (tests/course_driver.h, tests/course_player.h).
// The first run starts with an empty user-data folder and goes from the splashes through profile
// creation, the intro comic, the first chapter scene and three levels back to the menu and out;
// the second starts from a save at the last level and goes through the final chapter scene, the
// ending comic and the credits; a third chooses timed play, wins a level in time and loses the next
// to the clock. Each main screen is saved as build/screenshots/course_*.png.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/edition.h"
#include "engine/profiles.h"
#include "engine/progress_reset.h"
#include "engine/save_block.h"
#include "engine/user_data_folder.h"
#include "tests/course_checks.h"
#include "tests/course_driver.h"
#include "tests/course_player.h"
#include "tests/course_start.h"
#include "tests/process_globals.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGameFolder = fs::path(VQ_BIN_DIR) / "brakmere";
const fs::path kScreenshots = course::ScreenshotFolder();

using course::Join;
using course::kCommandLine;
using course::Passes;
using course::ReadSave;
using course::ReadText;
using course::Stages;
using course::UnexpectedLogLines;

// Game A's start looks at the loading screen for 40 frames.
constexpr course::StartUp kQuietStart = {nullptr, 40};
constexpr course::StartUp kStartWithShots = {"", 40};

class Course : public course::CourseFixture {
 protected:
  void SetUp() override { MakeFolders("course", "TheVorlBrakmereQuessit"); }
};

// The hook runs once before every frame, and input queued in it reaches the following frames.
TEST_F(Course, FrameHookRunsBeforeEachFrameAndItsInputArrives) {
  course::Driver d(kGameFolder);
  int pressedSeen = 0, framesSeen = 0;
  const int code = d.Run(kCommandLine, [&](course::Driver& drv) {
    drv.Frame(5);
    const int before = drv.FrameNumber();
    drv.MoveTo(123, 234);
    drv.Press();
    for (int i = 0; i < 4; ++i) {
      drv.Frame();
      if (g_leftButton == 1) ++pressedSeen;
    }
    framesSeen = drv.FrameNumber() - before;
    EXPECT_EQ(123, g_mouseX);
    EXPECT_EQ(234, g_mouseY);
    EXPECT_EQ(2, g_leftButton);  // pressed once, then held
    drv.Release();
    drv.Frame(3);
    EXPECT_EQ(0, g_leftButton);
  });
  EXPECT_EQ(0, code);
  EXPECT_EQ(4, framesSeen);
  EXPECT_EQ(1, pressedSeen);
}

TEST_F(Course, NewPlayerFromTheSplashesThroughThreeLevelsAndOut) {
  course::Driver d(kGameFolder);
  d.SetScreenshotDir(kScreenshots);
  Stages stages;
  const int code = d.Run(kCommandLine, [&](course::Driver& drv) {
    course::Player p(drv);
    auto stage = [&](const std::string& name, bool ok) { return stages(name, ok, p, drv.FrameNumber()); };
    if (!course::StartUpToMenu(drv, p, stages, kStartWithShots)) return;
    drv.Frame(30);
    drv.Screenshot("menu_new_player");
    // No profile yet: the first-profile window asks for a name.
    if (!stage("new-profile window",
               UiIsWindowOpen(2) || (p.Fail("no new-profile window on the menu"), false)))
      return;
    drv.Frame(20);
    drv.Screenshot("profile_window");
    drv.Type("Tester");
    if (!stage("profile created", p.ClickControl(23) && p.WaitForState(3, 600) && CurrentProfile())) return;
    drv.Frame(40);
    drv.Screenshot("menu");
    // Play, untimed.
    if (!stage("play item", p.ClickMenuItem(0))) return;
    drv.Until([] { return UiIsWindowOpen(27); }, 100);
    if (!stage("timed-play question", UiIsWindowOpen(27) || (p.Fail("no timed-play question"), false)))
      return;
    drv.Frame(20);
    drv.Screenshot("timed_question");
    if (!stage("untimed play chosen", p.ClickControl(38))) return;
    if (!stage("intro comic", p.WaitForState(8, 600))) return;
    drv.Frame(150);
    drv.Screenshot("comic");
    const bool comicEnded = drv.Until(
        [&] {
          if (g_screenState == 8 && !g_transitionRunning && drv.FrameNumber() % 100 == 0) drv.Click(400, 300);
          return g_screenState != 8;
        },
        8000);
    if (!stage("intro comic ended", comicEnded || (p.Fail("the intro comic did not end"), false))) return;
    if (!stage("after the comic",
               drv.Until([] { return (g_screenState == 5 || g_screenState == 6) && !g_transitionRunning; },
                         600) ||
                   (p.Fail("neither the map nor the chapter scene after the comic"), false)))
      return;
    if (g_screenState == 5) {
      drv.Frame(40);
      if (!stage("map before the first scene", p.DismissWindows() && p.ClickMapButton(0))) return;
    }
    if (!stage("first chapter scene", p.WaitForState(6, 600))) return;
    drv.Frame(60);
    p.DismissWindows();
    drv.Screenshot("scene");
    if (!stage("first chapter scene solved", p.SolveScene(8000) && p.WaitForState(5, 600))) return;
    drv.Frame(60);
    p.DismissWindows();
    drv.Screenshot("map");
    // Three levels: Group on rectangles, Chain on hexagons, Swap on rectangles.
    const struct {
      int mode, shapeButton;
      const char* name;
    } levels[] = {{Group, 4, "group"}, {Chain, 2, "chain"}, {Swap, 4, "swap"}};
    for (const auto& l : levels) {
      const std::string name = std::string("level ") + l.name;
      if (!stage(name + " chosen", p.DismissWindows() && p.ClickMapButton(5 + l.mode) &&
                                       p.ClickMapButton(l.shapeButton) && p.ClickMapButton(0)))
        return;
      if (!stage(name + " loaded", p.WaitForState(4, 600))) return;
      // The screenshot once the pieces have grown in and the intro's texts have gone.
      drv.Until([] { return course::Player::Ready(); }, 1500);
      p.DismissWindows();
      drv.Until([] { return course::Player::Ready() && course::Player::BoardShown(); }, 600);
      drv.Screenshot(std::string("play_") + l.name);
      if (!stage(name + " won", p.PlayLevel(15000))) return;
      drv.Frame(20);
      drv.Screenshot(std::string("results_") + l.name);
      drv.Click(400, 300);
      if (!stage(name + " recorded", p.WaitForState(5, 600))) return;
      drv.Frame(60);
    }
    // Back to the menu and out through the quit question.
    if (!stage("back to the menu", p.DismissWindows() && p.ClickMapButton(1) && p.WaitForState(3, 600)))
      return;
    drv.Frame(30);
    if (!stage("quit question", p.ClickMenuItem(3) && drv.Until([] { return UiIsWindowOpen(8); }, 100)))
      return;
    drv.Frame(20);
    stage("quit", p.ClickControl(35));
    drv.Frame(100);
    stages.failure = "the program did not end after the quit button";
  });
  const std::string& failure = stages.failure;
  const std::string path = stages.Path();
  ASSERT_TRUE(failure.empty()) << "the course stops at " << failure << "\nreached: " << path
                               << "\nstates: " << Join(d.States());
  EXPECT_EQ(0, code);
  EXPECT_TRUE(Passes(d.States(), {0, 1, 2, 3, 8, 6, 5, 4, 5, 4, 5, 4, 5, 3})) << Join(d.States());

  // What the session left on disk.
  EXPECT_TRUE(fs::exists(user_ / "settings.dat"));
  EXPECT_TRUE(fs::exists(user_ / "hs.dat"));
  EXPECT_TRUE(fs::exists(user_ / "users.dat"));
  // users.dat is UTF-16 (little-endian) text.
  EXPECT_NE(std::string::npos, ReadText(user_ / "users.dat").find(std::string("T\0e\0s\0t\0e\0r\0", 12)));
  const std::vector<std::int32_t> save = ReadSave(user_ / "Tester.sav");
  ASSERT_EQ(200u, save.size());
  EXPECT_EQ(3, save[SaveSlot::Level]);
  EXPECT_GT(save[SaveSlot::Score], 0);
  EXPECT_EQ(0, save[SaveSlot::TimedPlay]);
  EXPECT_EQ(1, save[SaveSlot::IntroComicSeen]);
  EXPECT_EQ((1 << Group) << (4 * 0), save[SaveSlot::LevelMasks + 0]);
  EXPECT_EQ((1 << Chain) << (4 * 1), save[SaveSlot::LevelMasks + 1]);
  EXPECT_EQ((1 << Swap) << (4 * 0), save[SaveSlot::LevelMasks + 2]);
  const std::vector<std::string> unexpected = UnexpectedLogLines(user_ / "error.log");
  std::string lines;
  for (const auto& l : unexpected) lines += l + "\n";
  EXPECT_TRUE(unexpected.empty()) << lines;
}

}  // namespace

namespace {

using course::WriteProfile;

TEST_F(Course, LastLevelThroughTheFinalSceneTheEndingAndTheCredits) {
  WriteProfile([] {
    g_saveBlock[SaveSlot::Level] = 95;
    g_saveBlock[SaveSlot::SceneMarker] = 2;
    g_saveBlock[SaveSlot::IntroComicSeen] = 1;
    g_saveBlock[SaveSlot::TimedPlay] = 0;
    g_saveBlock[SaveSlot::GameMode] = Group;
    g_saveBlock[SaveSlot::ShapeChoice] = 2;
    g_saveBlock[SaveSlot::Score] = 40000;
  });
  course::Driver d(kGameFolder);
  d.SetScreenshotDir(kScreenshots);
  Stages stages;
  const int code = d.Run(kCommandLine, [&](course::Driver& drv) {
    course::Player p(drv);
    auto stage = [&](const std::string& name, bool ok) { return stages(name, ok, p, drv.FrameNumber()); };
    if (!course::StartUpToMenuWithSavedProfile(drv, p, stages, kQuietStart)) return;
    if (!stage("play to the map", p.DismissWindows() && p.ClickMenuItem(0) && p.WaitForState(5, 600))) return;
    drv.Frame(60);
    if (!stage("last level chosen", p.DismissWindows() && p.ClickMapButton(0) && p.WaitForState(4, 600)))
      return;
    drv.Frame(150);
    if (!stage("last level won", p.PlayLevel(60000))) return;
    drv.Click(400, 300);
    if (!stage("last level recorded", p.WaitForState(5, 600))) return;
    drv.Frame(60);
    if (!stage("final scene chosen", p.DismissWindows() && p.ClickMapButton(0) && p.WaitForState(6, 600)))
      return;
    drv.Frame(60);
    p.DismissWindows();
    drv.Screenshot("final_scene");
    if (!stage("final scene solved", p.SolveScene(8000))) return;
    if (!stage("ending comic", p.WaitForState(8, 1200))) return;
    drv.Frame(150);
    drv.Screenshot("ending_comic");
    const bool ended = drv.Until(
        [&] {
          if (g_screenState == 8 && !g_transitionRunning && drv.FrameNumber() % 100 == 0) drv.Click(400, 300);
          return g_screenState != 8;
        },
        8000);
    if (!stage("ending comic ended", ended || (p.Fail("the ending comic did not end"), false))) return;
    if (!stage("credits", p.WaitForState(7, 600))) return;
    drv.Frame(600);
    drv.Screenshot("credits");
    drv.Click(400, 300);
    if (!stage("menu after the credits", p.WaitForState(3, 600))) return;
    drv.Until([] { return UiIsWindowOpen(7); }, 200);
    drv.Frame(30);
    drv.Screenshot("high_scores");
    if (!stage("high scores shown", UiIsWindowOpen(7) || (p.Fail("no high-score window"), false))) return;
    if (!stage("high scores closed", p.ClickControl(31))) return;
    // A completed game is congratulated with a hint window at the menu's next whole second.
    drv.Until([] { return !UiIsWindowOpen(7); }, 100);
    if (!stage("completed-game hint", drv.Until([] { return UiDimming(); }, 100) ||
                                          (p.Fail("no hint window for the completed game"), false)))
      return;
    drv.Frame(60);
    drv.Screenshot("completed_hint");
    if (!stage("completed-game hint closed", p.DismissWindows())) return;
    drv.Frame(30);
    if (!stage("quit question",
               p.DismissWindows() && p.ClickMenuItem(3) && drv.Until([] { return UiIsWindowOpen(8); }, 100)))
      return;
    drv.Frame(20);
    stage("quit", p.ClickControl(35));
    drv.Frame(100);
    stages.failure = "the program did not end after the quit button";
  });
  ASSERT_TRUE(stages.failure.empty()) << "the course stops at " << stages.failure
                                      << "\nreached: " << stages.Path() << "\nstates: " << Join(d.States());
  EXPECT_EQ(0, code);
  EXPECT_TRUE(Passes(d.States(), {3, 5, 4, 5, 6, 8, 7, 3})) << Join(d.States());
  const std::vector<std::int32_t> save = ReadSave(user_ / "Tester.sav");
  ASSERT_EQ(200u, save.size());
  EXPECT_EQ(1, save[SaveSlot::GameCompleted]);
  EXPECT_EQ(0, save[SaveSlot::Level]) << "the progress is reset after the last scene";
  EXPECT_EQ(1 << Group, save[SaveSlot::LevelMasks + 95]);
  EXPECT_TRUE(fs::exists(user_ / "hs.dat"));
  EXPECT_NE(std::string::npos, ReadText(user_ / "hs.dat").find("T"));
  const std::vector<std::string> unexpected = UnexpectedLogLines(user_ / "error.log");
  std::string lines;
  for (const auto& l : unexpected) lines += l + "\n";
  EXPECT_TRUE(unexpected.empty()) << lines;
}

}  // namespace

namespace {

// What one run of a short course leaves to compare with another: the states with the frames they
// began at, after every move the frame and the board (each cell's piece type) and the score, and
// the files in the user-data folder.
struct RunRecord {
  std::string failure;
  std::vector<int> states, stateFrames;
  std::vector<std::string> moves;
  std::vector<std::pair<std::string, std::string>> files;
};

// From the start through the level the save offers, won, back to the map; with `firstMoveOnly` only
// up to the first move.
RunRecord ShortCourse(const fs::path& user, DWORD startTicks, bool firstMoveOnly) {
  RunRecord r;
  course::Driver d(kGameFolder);
  d.SetStartTicks(startTicks);
  Stages stages;
  d.Run(kCommandLine, [&](course::Driver& drv) {
    course::Player p(drv);
    auto stage = [&](const std::string& name, bool ok) { return stages(name, ok, p, drv.FrameNumber()); };
    if (!course::StartUpToMenu(drv, p, stages, kQuietStart)) return;
    drv.Frame(30);
    if (!stage("play to the map", p.DismissWindows() && p.ClickMenuItem(0) && p.WaitForState(5, 600))) return;
    drv.Frame(60);
    if (!stage("level chosen", p.DismissWindows() && p.ClickMapButton(0) && p.WaitForState(4, 600))) return;
    auto afterMove = [&](int) {
      std::string board = std::to_string(drv.FrameNumber()) + ":" + std::to_string(g_board.levelScore) + ":";
      for (int x = 0; x < g_board.columns; ++x)
        for (int y = 0; y < g_board.rows; ++y) {
          const Piece* piece = g_board.PieceAt(x, y);
          board += static_cast<char>('A' + (piece ? piece->type + 1 : 0));
        }
      r.moves.push_back(board);
      if (firstMoveOnly) throw course::ProgramEnded{};
    };
    if (!stage("level won", p.PlayLevel(15000, nullptr, afterMove))) return;
    drv.Click(400, 300);
    if (!stage("level recorded", p.WaitForState(5, 600))) return;
    drv.Frame(60);
  });
  r.failure = stages.failure;
  r.states = d.States();
  r.stateFrames = d.StateFrames();
  for (const char* name : {"Tester.sav", "users.dat", "hs.dat", "settings.dat", "error.log"})
    r.files.emplace_back(name, ReadText(user / name));
  return r;
}

// Two runs of the same script with the same start ticks pass the same states at the same frames,
// see the same board after every move and leave the same files; another start gives other boards.
TEST_F(Course, TheSameScriptRunsTheSameFrameByFrame) {
  std::vector<RunRecord> runs;
  for (const DWORD ticks : {1000u, 1000u, 777u}) {
    const bool firstMoveOnly = runs.size() == 2;
    MakeFolders("course-repeat-" + std::to_string(runs.size()), "TheVorlBrakmereQuessit");
    WriteProfile([] {
      g_saveBlock[SaveSlot::Level] = 1;
      g_saveBlock[SaveSlot::SceneMarker] = 2;
      g_saveBlock[SaveSlot::IntroComicSeen] = 1;
      g_saveBlock[SaveSlot::TimedPlay] = 0;
      g_saveBlock[SaveSlot::GameMode] = Group;
      g_saveBlock[SaveSlot::ShapeChoice] = 2;
      g_saveBlock[SaveSlot::Score] = 500;
    });
    runs.push_back(ShortCourse(user_, ticks, firstMoveOnly));
    ASSERT_TRUE(runs.back().failure.empty()) << "run " << runs.size() << " stops at " << runs.back().failure;
    if (!HasFailure()) TearDown();
    // What a new process starts with, as between two tests.
    RestoreProcessGlobals();
  }
  const RunRecord &a = runs[0], &b = runs[1], &other = runs[2];
  EXPECT_TRUE(Passes(a.states, {3, 5, 4, 5})) << Join(a.states);
  EXPECT_EQ(a.states, b.states);
  EXPECT_EQ(a.stateFrames, b.stateFrames) << Join(a.stateFrames) << "\n" << Join(b.stateFrames);
  ASSERT_FALSE(other.moves.empty());
  ASSERT_GT(a.moves.size(), 5u);
  ASSERT_EQ(a.moves.size(), b.moves.size());
  for (std::size_t i = 0; i < a.moves.size(); ++i)
    ASSERT_EQ(a.moves[i], b.moves[i]) << "after move " << i + 1;
  for (std::size_t i = 0; i < a.files.size(); ++i) {
    EXPECT_EQ(a.files[i].second, b.files[i].second) << a.files[i].first;
    if (a.files[i].first != "error.log") {
      EXPECT_FALSE(a.files[i].second.empty()) << a.files[i].first;
    }
  }
  // The start ticks reach the boards: another start plays another level.
  EXPECT_NE(a.moves.front(), other.moves.front());
}

}  // namespace

namespace {

// Game A, game B and game A again start in one process, each from an empty user-data folder to its
// menu with the first-profile window, as the listener between two tests leaves the process (a
// second program once stayed on the sepia screen).
TEST_F(Course, BothGamesStartOneAfterTheOtherInOneProcess) {
  struct Game {
    const EditionData& edition;
    const char* program;
    const char* dataFolder;
  };
  const Game games[] = {{kBrakmereEdition, "brakmere", "TheVorlBrakmereQuessit"},
                        {kOltavaEdition, "oltava", "TheVorlOltavaQuessit"},
                        {kBrakmereEdition, "brakmere", "TheVorlBrakmereQuessit"}};
  int run = 0;
  for (const Game& game : games) {
    SCOPED_TRACE(std::string(game.program) + ", run " + std::to_string(run));
    SetEdition(game.edition);
    MakeFolders("course-both-" + std::to_string(run++), game.dataFolder);
    course::Driver d(fs::path(VQ_BIN_DIR) / game.program, game.program);
    Stages stages;
    bool profileWindow = false;
    const int code = d.Run(kCommandLine, [&](course::Driver& drv) {
      course::Player p(drv);
      if (!course::StartUpToMenu(drv, p, stages, kQuietStart)) return;
      profileWindow = drv.Until([] { return UiIsWindowOpen(2); }, 100);
    });
    ASSERT_TRUE(stages.failure.empty()) << "the start stops at " << stages.failure
                                        << "\nreached: " << stages.Path() << "\nstates: " << Join(d.States());
    EXPECT_EQ(0, code);
    EXPECT_TRUE(Passes(d.States(), {0, 1, 2, 3})) << Join(d.States());
    EXPECT_TRUE(profileWindow);
    EXPECT_EQ(game.edition.isGameB, Edition().isGameB);
    EXPECT_TRUE(fs::exists(user_ / "settings.dat"));
    if (!HasFailure()) TearDown();
    RestoreProcessGlobals();
  }
}

}  // namespace

namespace {

using course::kLongStepCommandLine;

// What the timed course saw of one level, frame by frame.
struct TimedLevel {
  bool sawWon = false, sawFailed = false, sawResults = false;
  float elapsedAtEnd = -1, limit = 0;  // when the level was won or its time ran out
  float scoreAtEnd = 0;                // the level score then (before a win's time count)
  float finalScore = 0;                // the level score on the results
  int playFrames = 0;                  // frames of the play state
  int resultsStep = -1;                // the furthest step of the results reached
  std::vector<std::int32_t> progress;  // the progress in memory then
};

// A player who chose timed play: the timed-play question answered "yes" on the menu, a level won
// with time left (the remaining time paid as a bonus and the save holding the score with it), then
// a level of a few moves left to the clock (back to the map, the save as the level found it). The
// frames are 40 ms long, so the second level's time limit runs out in a few thousand frames.
TEST_F(Course, TimedPlayAWonLevelPaysItsTimeAndALevelLostToTheClockSavesNothing) {
  constexpr int kLevel = 1;
  constexpr std::int32_t kSavedScore = 500;
  WriteProfile([] {
    g_saveBlock[SaveSlot::Level] = kLevel;
    g_saveBlock[SaveSlot::SceneMarker] = 2;
    g_saveBlock[SaveSlot::IntroComicSeen] = 1;
    g_saveBlock[SaveSlot::TimedPlay] = -1;  // not asked yet
    g_saveBlock[SaveSlot::GameMode] = Group;
    g_saveBlock[SaveSlot::ShapeChoice] = 2;
    g_saveBlock[SaveSlot::Score] = kSavedScore;
  });
  course::Driver d(kGameFolder);
  d.SetScreenshotDir(kScreenshots);
  Stages stages;
  TimedLevel won, lost;
  std::string saveAfterTheWin, saveAfterTheTimeUp;
  std::vector<std::int32_t> progressAtTheStart;
  std::int32_t scoreInMemory = 0, levelInMemory = 0;
  const int code = d.Run(kLongStepCommandLine, [&](course::Driver& drv) {
    course::Player p(drv);
    auto stage = [&](const std::string& name, bool ok) { return stages(name, ok, p, drv.FrameNumber()); };
    auto watch = [&](TimedLevel& l) {
      drv.Watch([&l] {
        const CBoard& b = g_board;
        if (g_screenState != 4) return;
        if (b.levelState == Play) ++l.playFrames;
        if ((b.levelState == Won && !l.sawWon) || (b.levelState == Failed && !l.sawFailed)) {
          l.elapsedAtEnd = b.elapsed;
          l.limit = b.timeLimit;
          l.scoreAtEnd = b.levelScore;
          l.progress.assign(g_saveBlock, g_saveBlock + 200);
        }
        l.sawWon = l.sawWon || b.levelState == Won;
        l.sawFailed = l.sawFailed || b.levelState == Failed;
        if (b.levelState == Results) {
          l.sawResults = true;
          l.resultsStep = std::max(l.resultsStep, b.subState);
          l.finalScore = b.levelScore;
        }
      });
    };
    if (!course::StartUpToMenuWithSavedProfile(drv, p, stages, kQuietStart)) return;
    if (!stage("timed-play question", p.DismissWindows() && p.ClickMenuItem(0) &&
                                          (drv.Until([] { return UiIsWindowOpen(27); }, 100) ||
                                           (p.Fail("no timed-play question"), false))))
      return;
    drv.Frame(20);
    if (!stage("timed play chosen", p.ClickControl(37) && p.WaitForState(5, 600))) return;

    // A level won in time.
    drv.Frame(40);
    if (!stage("level chosen", p.DismissWindows() && p.ClickMapButton(0) && p.WaitForState(4, 600))) return;
    watch(won);
    if (!stage("clock running", drv.Until([] { return g_board.elapsed > 0; }, 200) ||
                                    (p.Fail("the level's clock stands still"), false)))
      return;
    if (!stage("level won", p.PlayLevel(15000))) return;
    drv.Watch(nullptr);
    drv.Click(400, 300);
    if (!stage("level recorded", p.WaitForState(5, 600))) return;
    saveAfterTheWin = ReadText(user_ / "Tester.sav");

    // The next level on the hexagonal board, the shortest limit: a few moves, then the time runs out.
    drv.Frame(40);
    if (!stage("next level chosen",
               p.DismissWindows() && p.ClickMapButton(2) && p.ClickMapButton(0) && p.WaitForState(4, 600)))
      return;
    progressAtTheStart.assign(g_saveBlock, g_saveBlock + 200);
    watch(lost);
    if (!stage("a few moves", p.PlayMoves(3, 3000))) return;
    const bool timeUp = drv.Until(
        [&] {
          if (UiDimming()) p.DismissWindows();
          return g_screenState != 4 || g_board.levelState == Failed;
        },
        8000);
    if (!stage("time up",
               (timeUp && g_board.levelState == Failed) || (p.Fail("the time did not run out"), false)))
      return;
    drv.Frame(10);
    drv.Screenshot("time_up");
    if (!stage("back to the map", p.WaitForState(5, 600))) return;
    drv.Watch(nullptr);
    saveAfterTheTimeUp = ReadText(user_ / "Tester.sav");
    scoreInMemory = g_saveBlock[SaveSlot::Score];
    levelInMemory = g_saveBlock[SaveSlot::Level];
  });
  ASSERT_TRUE(stages.failure.empty()) << "the course stops at " << stages.failure
                                      << "\nreached: " << stages.Path() << "\nstates: " << Join(d.States());
  EXPECT_EQ(0, code);
  EXPECT_TRUE(Passes(d.States(), {3, 5, 4, 5, 4, 5})) << Join(d.States());

  // The won level: the clock ran, the time left was counted out and paid twice over.
  ASSERT_TRUE(won.sawWon && won.sawResults);
  EXPECT_GT(won.elapsedAtEnd, 0.0f);
  const float left = won.limit - won.elapsedAtEnd;
  ASSERT_GT(left, 10.0f) << "the level must be won with time left to pay";
  EXPECT_NEAR(2 * left, won.finalScore - won.scoreAtEnd, 0.01f) << "the time bonus";
  const std::vector<std::int32_t> wonSave = course::ReadSaveBytes(saveAfterTheWin);
  ASSERT_EQ(200u, wonSave.size());
  EXPECT_EQ(1, wonSave[SaveSlot::TimedPlay]);
  EXPECT_EQ(kLevel + 1, wonSave[SaveSlot::Level]);
  EXPECT_EQ(kSavedScore + static_cast<std::int32_t>(std::floor(won.finalScore)), wonSave[SaveSlot::Score]);
  EXPECT_EQ((1 << Group) << (4 * 0), wonSave[SaveSlot::LevelMasks + kLevel]);

  // The lost level: the time ran out at the limit, no results table, and nothing of it was saved.
  EXPECT_TRUE(lost.sawFailed);
  EXPECT_FALSE(lost.sawWon);
  EXPECT_GT(lost.scoreAtEnd, 0.0f) << "the moves scored";
  EXPECT_GE(0, lost.resultsStep) << "a results table after the time ran out";
  EXPECT_FLOAT_EQ(lost.limit, lost.elapsedAtEnd);
  // The clock adds the frame time each frame of play; two frames cover its rounding.
  EXPECT_GE((lost.playFrames + 2) * 0.04f, lost.limit) << "the clock ran faster than the game's time";
  // The save holds the progress as the time ran out (the hints seen in the level, the board chosen on
  // the map), and that progress holds no score, level or mark of the level.
  const std::vector<std::int32_t> lostSave = course::ReadSaveBytes(saveAfterTheTimeUp);
  ASSERT_EQ(200u, lostSave.size());
  ASSERT_EQ(200u, lost.progress.size());
  ASSERT_EQ(200u, progressAtTheStart.size());
  for (int i = 0; i < 200; ++i) EXPECT_EQ(lost.progress[i], lostSave[i]) << "slot " << i;
  for (const int i : {int{SaveSlot::Score}, int{SaveSlot::Level}, SaveSlot::LevelMasks + kLevel + 1})
    EXPECT_EQ(progressAtTheStart[i], lostSave[i])
        << "slot " << i << " changed by the level lost to the clock";
  EXPECT_EQ(wonSave[SaveSlot::Score], scoreInMemory);
  EXPECT_EQ(kLevel + 1, levelInMemory);
  const std::vector<std::string> unexpected = UnexpectedLogLines(user_ / "error.log");
  std::string lines;
  for (const auto& l : unexpected) lines += l + "\n";
  EXPECT_TRUE(unexpected.empty()) << lines;
}

}  // namespace
