// The screen-state switch: what each state leaves behind and sets up.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "board/board_event.h"
#include "tests/shell_fixture.h"

namespace {

using ScreenStateTest = ShellTest;

TEST_F(ScreenStateTest, TheSplashesStartFromThePublishersList) {
  // State 0 with content should set up the publishers' pictures, two of them, and start on the
  // first without any transition.
  SetScreenState(0, 0, 0);
  EXPECT_EQ(0, g_screenState);
  EXPECT_EQ(CBack::PUBLISHERS, g_back.state);
  EXPECT_EQ(2, g_back.splashCount);
  EXPECT_NE(nullptr, g_back.picture);
  // Each picture: 0.5 s in, 2 s held, 0.5 s out; after the last one the sepia intro, directly.
  for (int i = 0; i < 300 && g_screenState == 0; ++i) OnFrameMove(device_, 0.0, 0.04f);
  // Two pictures at 3 s each (0.5 + 2 + 0.5) take 6 s, or 150 frames of 0.04 s. The 300-frame cap
  // is twice that, so a stall shows up as state 0 remaining.
  EXPECT_EQ(1, g_screenState);
  EXPECT_EQ(CBack::SEPPIA, g_back.state);
  EXPECT_FALSE(g_transitionRunning);
}

// With WithContent false, the shell runs without its content, so the publishers list and the sepia
// picture are missing in the tests below.
class NoContentScreenStateTest : public ShellTest {
  bool WithContent() const override { return false; }
};

TEST_F(NoContentScreenStateTest, AMissingPublishersListEntersTheSepiaIntroAtOnce) {
  SetScreenState(0, 0, 0);
  EXPECT_EQ(1, g_screenState);
  // The intro is entered through the normal state switch, which resets the loading phase to 0.
  EXPECT_EQ(0, g_loadingPhase);
}

TEST_F(NoContentScreenStateTest, AMissingSepiaPictureGoesOnToTheLoadingScreen) {
  SetScreenState(1, 0, 0);
  EXPECT_EQ(CBack::NONE, g_back.state);
  // The cap is 20 frames of 0.04 s (0.8 s). A missing picture has to hand on within that time and
  // log the reason.
  for (int i = 0; i < 20 && g_screenState == 1; ++i) OnFrameMove(device_, 0.0, 0.04f);
  EXPECT_EQ(2, g_screenState);
  EXPECT_NE(std::string::npos, Log().find("Sepia intro not shown"));
}

TEST_F(ScreenStateTest, TheSepiaIntroFadesToTheLoadingScreen) {
  SetScreenState(1, 0, 0);
  ASSERT_EQ(CBack::SEPPIA, g_back.state);
  // A click during the first second is ignored; one in the held steps starts the fade-out.
  OnMouse(true, false, false, false, false, 0, 0, 0);
  // The mouse is released only after a frame has run, so the press is seen during step 0, inside
  // the ignored first second.
  OnFrameMove(device_, 0.0, 0.04f);
  OnMouse(false, false, false, false, false, 0, 0, 0);
  EXPECT_EQ(0, g_back.step);
  // After 27 frames in all (1.08 s), the intro has passed its first second and should be in its
  // held step 1.
  for (int i = 0; i < 26; ++i) OnFrameMove(device_, 0.0, 0.04f);
  ASSERT_EQ(1, g_back.step);
  OnMouse(true, false, false, false, false, 0, 0, 0);
  OnFrameMove(device_, 0.0, 0.04f);
  // Two frames after the click, the step has moved from 1 through 2 to the fade-out step 3.
  OnFrameMove(device_, 0.0, 0.04f);
  EXPECT_EQ(3, g_back.step);
  int frames = 0;
  // The 100-frame cap (4 s) limits the wait for the fade-out and for the transition that follows
  // it.
  while (g_screenState == 1 && frames < 100) {
    OnFrameMove(device_, 0.0, 0.04f);
    ++frames;
  }
  EXPECT_EQ(2, g_screenState);
  EXPECT_EQ(CBack::LOADING, g_back.state);
  EXPECT_EQ(kTransitionFade, g_transitionKind);
}

TEST_F(ScreenStateTest, TheMenuGreetsTheCurrentProfileAndOpensTheHighScoresOnRequest) {
  ASSERT_TRUE(LoadStringTable());
  auto record = std::make_unique<ProfileRecord>();
  std::u16string name = u"Ilsa";
  // The name array is zeroed before the four characters are copied, so the name ends in a zero.
  std::fill(std::begin(record->name), std::end(record->name), 0);
  name.copy(record->name, name.size());
  g_profiles.push_back(std::move(record));
  g_currentProfile = 0;
  // An argument of 1 asks the menu to open the high scores. That shows up as item 2 being
  // activated and its glow set to -1.
  SetScreenState(3, 1, 0);
  EXPECT_EQ(CBack::MENU, g_back.state);
  EXPECT_EQ(std::u16string(GetGameString(72).text) + u" Ilsa !", GetGameString(73).text);
  EXPECT_FLOAT_EQ(1.0f, g_back.itemActivated[2]);
  EXPECT_FLOAT_EQ(-1.0f, g_back.itemGlow[2]);

  // A profile index outside the list is no current profile: the greeting is left alone.
  const std::u16string before = GetGameString(73).text;
  // There is one profile, so index 5 is outside the list.
  g_currentProfile = 5;
  SetScreenState(3, 0, 0);
  EXPECT_EQ(before, GetGameString(73).text);
}

TEST_F(ScreenStateTest, PlayLoadsTheLevelOfTheSaveBlockAndAnnouncesIt) {
  ASSERT_TRUE(LoadStringTable());
  struct Case {
    int choice, shape;
  };
  // Each case pairs a shape choice with the board shape it should give: choice 0 gives shape 1 and
  // choice 2 gives shape 0.
  for (Case c : {Case{0, 1}, Case{2, 0}}) {
    g_saveBlock[SaveSlot::GameMode] = 2;
    g_saveBlock[SaveSlot::ShapeChoice] = c.choice;
    g_saveBlock[SaveSlot::Level] = 26;
    g_saveBlock[SaveSlot::SceneMarker] = 0;
    // The map is entered first, so play is entered from the map, as it is in the game.
    SetScreenState(5, 0, 0);
    SetScreenState(4, 26, 0);
    EXPECT_EQ(4, g_screenState);
    EXPECT_EQ(CBack::INGAME, g_back.state);
    EXPECT_EQ(26, g_back.argB);
    EXPECT_EQ(2, g_board.mode);
    EXPECT_EQ(c.shape, g_board.shape) << "choice " << c.choice;
    EXPECT_EQ(std::u16string(GetGameString(84).text) + u" 2", GetGameString(58).text);
    // The level is stored from 0 and shown from 1: save-block level 26 appears as " 27".
    EXPECT_EQ(std::u16string(GetGameString(80).text) + u" 27", GetGameString(59).text);
    std::vector<int> ids;
    for (BoardEvent* e : g_board.events)
      if (e->type == Text) ids.push_back(e->slot);
    // Only text events are collected, in board order. The two announcements (58, 59) each come
    // before the slot that follows them.
    EXPECT_EQ((std::vector<int>{58, 86, 59, 92}), ids);
    // Leaving play empties the board's events.
    SetScreenState(5, 0, 0);
    EXPECT_TRUE(g_board.events.empty());
  }
}

// The score and level (the first two slots) of the current profile's save file, as written.
std::vector<std::int32_t> SavedScoreAndLevel(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file shorter than the two slots gives an empty vector, which fails any comparison with saved
  // values.
  if (bytes.size() < 8) return {};
  std::vector<std::int32_t> out;
  for (int k = 0; k < 2; ++k) {
    std::uint32_t v = 0;
    // Byte 4k+3 is shifted in first, so the slots are read little-endian. For example, bytes D2 04
    // 00 00 give 0x4D2 = 1234.
    for (int i = 3; i >= 0; --i)
      v = v << 8 | static_cast<std::uint8_t>(bytes[static_cast<size_t>(4 * k + i)]);
    out.push_back(static_cast<std::int32_t>(v));
  }
  return out;
}

// Two save points: entering the map from the menu, and the click that leaves the results table
// (with the level won and its points added).
TEST_F(ScreenStateTest, EnteringTheMapAndLeavingTheResultsWriteTheSaveFile) {
  ASSERT_TRUE(LoadStringTable());
  auto record = std::make_unique<ProfileRecord>();
  const std::u16string name = u"Ilsa";
  std::fill(std::begin(record->name), std::end(record->name), 0);
  name.copy(record->name, name.size());
  g_profiles.push_back(std::move(record));
  g_currentProfile = 0;
  const auto file = folder_ / "user" / "Ilsa.sav";
  g_saveBlock[SaveSlot::Score] = 1234;
  g_saveBlock[SaveSlot::Level] = 7;
  g_saveBlock[SaveSlot::SceneMarker] = 0;
  SetScreenState(3, 0, 0);
  // Entering the menu does not save.
  ASSERT_FALSE(std::filesystem::exists(file));
  SetScreenState(5, 0, 0);
  EXPECT_EQ(SavedScoreAndLevel(file), (std::vector<std::int32_t>{1234, 7}));

  SetScreenState(4, 7, 0);
  ASSERT_EQ(4, g_screenState);
  // A click in results sub-state 3 leaves the table. The level score of 100.5 is added as 100, so
  // 1234 becomes 1334, and level 7 becomes 8.
  g_board.levelScore = 100.5f;
  g_board.levelState = Results;
  g_board.subState = 3;
  g_leftButton = 1;
  g_board.Update(0.01f, 0.0f);
  g_leftButton = 0;
  EXPECT_EQ(8, g_saveBlock[SaveSlot::Level]);
  EXPECT_EQ(SavedScoreAndLevel(file), (std::vector<std::int32_t>{1334, 8}));
}

TEST_F(ScreenStateTest, LeavingTheMapForTheMenuKeepsItsResourcesAndForPlayReleasesThem) {
  // A scene marker of -1 is set before the map is entered; the later play entry sets it back to 0.
  g_saveBlock[SaveSlot::SceneMarker] = -1;
  SetScreenState(5, 0, 0);
  // Load returns 0 on success. The bank is loaded by hand so the test can see whether the next
  // state keeps it or releases it.
  ASSERT_EQ(0, g_mapScene.menuBank.Load(38));
  SetScreenState(3, 0, 0);
  EXPECT_TRUE(g_mapScene.menuBank.IsLoaded());
  SetScreenState(5, 0, 0);
  g_saveBlock[SaveSlot::SceneMarker] = 0;
  SetScreenState(4, 1, 0);
  EXPECT_FALSE(g_mapScene.menuBank.IsLoaded());
}

TEST_F(ScreenStateTest, ALevelThatCannotBeLoadedLeavesPlayForTheMap) {
  g_saveBlock[SaveSlot::GameMode] = 1;
  g_saveBlock[SaveSlot::ShapeChoice] = 2;
  g_saveBlock[SaveSlot::Level] = 3;  // back from a won level, station 0 would celebrate
  g_saveBlock[SaveSlot::SceneMarker] = 0;
  SetScreenState(5, 0, 0);
  SetScreenState(4, 200, 0);  // the level packs hold 96 levels
  // Level 200 cannot be loaded, so state 4 gives way to the map (state 5) with no grid and no
  // board events.
  EXPECT_EQ(5, g_screenState);
  EXPECT_FALSE(g_board.HasGrid());
  EXPECT_TRUE(g_board.events.empty());
  // The map is entered as from the menu: no level was played, nothing is celebrated.
  EXPECT_EQ(0, g_mapEntryMode);
  // The effects are cleared so that only particles made by entering the map can be checked for a
  // burst.
  g_effectsManager.Clear();
  // 40 updates of 0.05 s (2 s) are enough for the map's fade to reach 1.
  for (int i = 0; i < 40; ++i) g_mapScene.Update(0.05f, 0.05f * i, false);
  EXPECT_GE(g_mapScene.fade, 1.0f);
  const POINT station = StationPosition(0);
  for (const auto& p : g_effectsManager.SpriteParticles()) {
    EXPECT_FALSE(p->x == static_cast<float>(station.x) && p->y == static_cast<float>(station.y))
        << "a burst at the station";
  }
  EXPECT_TRUE(g_interfaceManager.windows.empty());
  EXPECT_EQ(3, g_saveBlock[SaveSlot::Level]);
}

TEST_F(ScreenStateTest, EnteringTheMapResetsTheBackgroundZoom) {
  // A zoom target and focus are set and the zoom is left halfway, so the map has to reset both the
  // value and its target.
  g_back.SetZoom(1.1f, 10, 20);
  g_back.zoom = 1.05f;
  SetScreenState(5, 1, 0);
  EXPECT_FLOAT_EQ(1.0f, g_back.zoom);
  EXPECT_FLOAT_EQ(1.0f, g_back.zoomTarget);
  EXPECT_FLOAT_EQ(0.0f, g_back.focusX);
  EXPECT_FLOAT_EQ(0.0f, g_back.offsetY);
}

TEST_F(ScreenStateTest, TheCreditsAndTheChapterSceneKeepTheirArguments) {
  g_creditsClock = 12;
  // For the credits, the second argument becomes the loading phase, the clock restarts at 0, and
  // the menu background is used.
  SetScreenState(7, 1, 0);
  EXPECT_EQ(1, g_loadingPhase);
  EXPECT_FLOAT_EQ(0.0f, g_creditsClock);
  EXPECT_EQ(CBack::MENU, g_back.state);
  g_creditsClock = 3;
  SetScreenState(6, 20, -1);
  EXPECT_EQ(0, g_loadingPhase);
  EXPECT_FLOAT_EQ(0.0f, g_creditsClock);
  EXPECT_EQ(20, g_back.argA);
  EXPECT_EQ(-1, g_back.argB);
}

TEST_F(ScreenStateTest, LeavingTheComicsReleasesTheirPictures) {
  SetScreenState(8, 0, 0);
  ASSERT_EQ(0, g_back.comic.bank.Load(3));
  // Frame 2 is set on track 4 so that leaving can be seen resetting it to -1.
  g_back.comic.tracks[4].frame = 2;
  // A text event in slot 1 stands for the comic's text, which leaving the comics has to remove.
  BoardAddTextEvent(10, 400, 300, 1, 0, 1.0f, 1.0f, 0xFFFFFFFF);
  SetScreenState(6, 20, 0);
  EXPECT_FALSE(g_back.comic.bank.IsLoaded());
  EXPECT_EQ(-1, g_back.comic.tracks[4].frame);
  EXPECT_EQ(nullptr, g_back.picture);
  // The comic's text is gone; the chapter scene may add its own events as it starts.
  for (const BoardEvent* e : g_board.events) EXPECT_FALSE(e->type == Text && e->slot == 1);
}

}  // namespace
