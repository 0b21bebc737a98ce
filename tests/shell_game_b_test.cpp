// Game B's shell: its device callbacks, tick flags, loading screen, credits, state switch and
// frame render, run against game B's built content.
#include <cmath>

#include "board/board_event.h"
#include "engine/interface_tables.h"
#include "game_b/mesh_instance.h"
#include "game_b/morpher.h"
#include "game_b/shell_b.h"
#include "platform/d3dx9tex.h"
#include "platform/recording_sprite.h"
#include "tests/shell_fixture.h"

namespace {

// Fixture that runs every test against game B's content by answering true to GameB(); RecordSprite
// and TearDown together let a test capture sprite draws and still leave the shared sprite as it
// found it.
class GameBShellTest : public ShellTest {
 protected:
  bool GameB() const override { return true; }

  // Swaps the shared sprite for a recording one for the rest of the test.
  platform::RecordingSprite* RecordSprite() {
    // Call at most once per test: saved_ takes whatever g_pSprite holds at the call, and TearDown
    // restores exactly that.
    saved_ = g_pSprite;
    g_pSprite = &recorder_;
    return &recorder_;
  }

  void TearDown() override {
    // saved_ stays null when RecordSprite was never called, so g_pSprite is left alone; restoring
    // before ShellTest::TearDown means the base teardown runs with the game's own sprite back in
    // place.
    if (saved_) g_pSprite = saved_;
    ShellTest::TearDown();
  }

  platform::RecordingSprite recorder_;
  ID3DXSprite* saved_ = nullptr;
};

// The texts the board shows, in the order they were added: string id, position, font, scale
// and colour.
struct TextLine {
  int id;
  float x, y;
  int font;
  float scale;
  DWORD colour;
};
// Builds the lines from the board's Text events in event order. The board keeps the string id in
// slot, the font in valueA and the scale in duration, so those fields are mapped across under the
// TextLine names.
std::vector<TextLine> Texts() {
  std::vector<TextLine> out;
  for (BoardEvent* e : g_board.events)
    if (e->type == Text)
      out.push_back({e->slot, e->startX, e->startY, e->valueA, e->duration, e->sprite.colour});
  return out;
}

TEST_F(GameBShellTest, DeviceCallbacksWriteNoStepLinesAndSetGameBsLookingValues) {
  EXPECT_EQ(std::string::npos, Log().find("Step OCD"));
  EXPECT_EQ(std::string::npos, Log().find("GLOBAL ON"));
  DWORD ambient = 0;
  device_->GetRenderState(D3DRS_AMBIENT, &ambient);
  EXPECT_EQ(0xFF000000u, ambient);
  EXPECT_EQ(-3, g_fonts[0].letterSpacing);
  EXPECT_EQ(-2, g_fonts[1].letterSpacing);
  EXPECT_EQ(-1, g_fonts[2].letterSpacing);
  EXPECT_EQ(-1, g_fonts[3].letterSpacing);
  EXPECT_EQ(6, g_fonts[3].spaceWidth);
  EXPECT_NE(nullptr, g_pSprite);
  EXPECT_NE(nullptr, g_snapshotTexture);
}

// A lost device drops only the morpher's declaration and keeps its six frames; destroying the
// device also empties the frames and the texture. The closing create and reset put the callbacks
// back into the created-and-reset state the test began in.
TEST_F(GameBShellTest, TheMorpherAndMeshInstancesFollowTheDevice) {
  EXPECT_EQ(&g_meshManager, CMeshInstance::MeshSource());
  EXPECT_EQ(&g_textureManager, CMeshInstance::TextureSource());
  EXPECT_EQ(device_, CMeshInstance::Device());
  EXPECT_NE(nullptr, g_morpher.GetDeclaration());
  LoadMorpherMedia(g_morpher);
  ASSERT_EQ(6, g_morpher.FrameCount());
  OnLostDevice();
  EXPECT_EQ(nullptr, g_morpher.GetDeclaration());
  ASSERT_EQ(0, OnResetDevice(device_, nullptr));
  EXPECT_NE(nullptr, g_morpher.GetDeclaration());
  EXPECT_EQ(6, g_morpher.FrameCount());  // a reset keeps the figure
  OnLostDevice();
  OnDestroyDevice();
  EXPECT_EQ(0, g_morpher.FrameCount());
  EXPECT_EQ(nullptr, g_morpher.GetTexture());
  ASSERT_EQ(0, OnCreateDevice(device_, nullptr));
  ASSERT_EQ(0, OnResetDevice(device_, nullptr));
}

// Sixty frames of 0.03 s run 1.8 s, and each flag counts at most once per update. So 0.25 s fires
// floor(1.8 / 0.25) = 7 times and 0.5 s fires floor(3.6) = 3 times. The 0.05 s flag's 36th
// boundary falls exactly at 1.8 s, where the summed float steps decide the count; the test pins it
// at 35.
TEST_F(GameBShellTest, FiveTickFlagsAndNoTenthOfASecond) {
  int fired[5] = {};
  for (int i = 0; i < 60; ++i) {  // 1.8 s
    UpdateTickFlags(0.03f);
    EXPECT_EQ(0, g_tick100ms);
    fired[0] += g_tick25ms;
    fired[1] += g_tick50ms;
    fired[2] += g_tick250ms;
    fired[3] += g_tick500ms;
    fired[4] += g_tick1s;
    ClearFrameFlags();
  }
  // Game B never advances the tenth-of-a-second clock, so it stays at zero as well as never
  // firing.
  EXPECT_FLOAT_EQ(0.0f, g_tick100msClock);
  EXPECT_EQ(60, fired[0]);  // a 0.03 s frame fires the 0.025 s flag once
  EXPECT_EQ(35, fired[1]);
  EXPECT_EQ(7, fired[2]);
  EXPECT_EQ(3, fired[3]);
  EXPECT_EQ(1, fired[4]);
}

// Entering state 2 starts the loading schedule. The loop allows at most 300 frames of 0.04 s (12
// s) and stops as soon as the state leaves 2.
TEST_F(GameBShellTest, TheLoadingScheduleLoadsGameBsEntriesAndHandsOverToTheMenu) {
  SetScreenState(2, 0, 0);
  float fontsAt = -1, meshesAt = -1;
  for (int i = 0; i < 300 && g_screenState == 2; ++i) {
    Frame(0.04f);
    // The clock is sampled on the first frame at which the result is visible. The NEAR and GE
    // pairs below therefore mean each step runs on a frame at or just after its mark, within about
    // two 0.04 s frames.
    if (fontsAt < 0 && g_fonts[0].GlyphCount() > 0) fontsAt = g_loadingClock;
    // g_pageMeshA stays negative until the page meshes have been loaded.
    if (meshesAt < 0 && g_pageMeshA >= 0) meshesAt = g_loadingClock;
  }
  EXPECT_EQ(3, g_screenState);
  EXPECT_EQ(1, g_pauseWhenInactive);
  EXPECT_NEAR(2.5f, fontsAt, 0.081f);
  EXPECT_GE(fontsAt, 2.5f);
  EXPECT_NEAR(4.5f, meshesAt, 0.081f);
  EXPECT_GE(meshesAt, 4.5f);

  for (int i = 0; i < 4; ++i) EXPECT_GT(g_fonts[i].GlyphCount(), 0) << "font " << i;
  EXPECT_TRUE(g_effectsManager.Bank().IsLoaded());
  EXPECT_TRUE(g_board.spriteBank.IsLoaded());
  // Meshes 48-51 in that order, each built, and textures 1 and 2.
  const int meshes[4] = {g_pageMeshB, g_pageMeshA, g_pageSnapshotMesh, g_pageOverlayMesh};
  for (int i = 0; i < 4; ++i) {
    const MeshRecord* record = g_meshManager.GetRecord(meshes[i]);
    ASSERT_NE(nullptr, record) << "mesh " << 48 + i;
    EXPECT_EQ(48 + i, record->packEntry);
    EXPECT_TRUE(record->built) << "mesh " << 48 + i;
  }
  EXPECT_NE(nullptr, g_textureManager.GetTexture(g_pageTexture));
  EXPECT_NE(nullptr, g_textureManager.GetTexture(g_pageOverlayTexture));
  EXPECT_NE(g_pageTexture, g_pageOverlayTexture);
  // The figure: texture, base mesh and five key frames with their durations.
  EXPECT_NE(nullptr, g_morpher.GetTexture());
  ASSERT_EQ(6, g_morpher.FrameCount());
  const float durations[6] = {1.5f, 1.5f, 1.0f, 1.5f, 1.5f, 1.5f};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(durations[i], g_morpher.FrameDuration(i)) << "frame " << i;
  // Game B's table has eight default rows.
  ASSERT_TRUE(std::filesystem::exists(folder_ / "user" / "hs.dat"));
  // Eight rows of 14 * 2 + 4 = 32 bytes each make 256 bytes.
  EXPECT_EQ(static_cast<std::uintmax_t>(8 * (14 * 2 + 4)),
            std::filesystem::file_size(folder_ / "user" / "hs.dat"));
}

// Piece i ramps from 0 to 255 over the second that begins at i, truncated toward zero. At 0.5 s
// piece 0 is 255 * 0.5 = 127.5, giving 127. At 5.99 s piece 5 is 255 * 0.99 = 252.45, giving 252.
TEST_F(GameBShellTest, TheLoadingIndicatorLightsOnePiecePerSecond) {
  struct Case {
    float clock;
    int alphas[6];
  };
  const Case cases[] = {
      {0.0f, {0, 0, 0, 0, 0, 0}},
      {0.5f, {127, 0, 0, 0, 0, 0}},
      {2.5f, {255, 255, 127, 0, 0, 0}},
      {5.99f, {255, 255, 255, 255, 255, 252}},
      {6.0f, {255, 255, 255, 255, 255, 255}},
  };
  for (const Case& c : cases)
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(c.alphas[i], LoadingPieceAlpha(c.clock, i)) << c.clock << " piece " << i;

  // The loading screen draws them from its picture at the pieces' places, once loading has begun.
  SetScreenState(2, 0, 0);
  ASSERT_NE(nullptr, g_back.picture);
  platform::RecordingSprite* sprite = RecordSprite();
  g_loadingClock = 2.5f;
  auto pieceDraws = [&] {
    std::vector<platform::RecordedSpriteCall> out;
    for (const auto& draw : sprite->Draws())
      if (draw.texture == g_back.picture && draw.hasSrc && draw.src.top > 600) out.push_back(draw);
    return out;
  };
  // In phase 0 no piece is drawn, even though the clock of 2.5 s already gives three pieces a
  // nonzero alpha.
  g_loadingPhase = 0;
  OnFrameRender(device_, 0.0, 0.0f);
  EXPECT_TRUE(pieceDraws().empty());
  g_loadingPhase = 1;
  // Cleared so that only this second render's draws are checked.
  sprite->Clear();
  OnFrameRender(device_, 0.0, 0.0f);
  const auto draws = pieceDraws();
  // At 2.5 s only pieces 0 to 2 have any alpha. The third is drawn with alpha 0x7F, the 127 that
  // LoadingPieceAlpha(2.5, 2) gives.
  ASSERT_EQ(3u, draws.size());
  const RECT sources[3] = {{0, 632, 82, 716}, {82, 632, 160, 714}, {166, 622, 266, 728}};
  const float positions[3][2] = {{314, 335}, {341, 339}, {364, 328}};
  const DWORD colours[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0x7FFFFFFFu};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(sources[i].left, draws[i].src.left);
    EXPECT_EQ(sources[i].top, draws[i].src.top);
    EXPECT_EQ(sources[i].right, draws[i].src.right);
    EXPECT_EQ(sources[i].bottom, draws[i].src.bottom);
    EXPECT_FLOAT_EQ(positions[i][0], draws[i].position.x);
    EXPECT_FLOAT_EQ(positions[i][1], draws[i].position.y);
    EXPECT_EQ(colours[i], draws[i].color);
  }
}

// The groups start every 4 s from 0.5 s. Each one shows consecutive string ids, one under another
// 60 apart, with the first line in font 1 and the rest in font 0.
TEST_F(GameBShellTest, TheCreditsRunThirtyFiveSecondsWithSevenGroups) {
  SetScreenState(7, 0, 0);
  g_board.ClearEvents();
  struct Group {
    float mark;
    int first, count;
    bool top;
  };
  const Group groups[] = {{0.5f, 172, 2, false},  {4.5f, 174, 2, false},  {8.5f, 176, 2, false},
                          {12.5f, 178, 2, false}, {16.5f, 180, 3, false}, {20.5f, 183, 5, true},
                          {24.5f, 188, 5, true}};
  double time = 0;
  for (const Group& g : groups) {
    g_board.ClearEvents();
    // Steps until one more 0.04 s frame would reach the mark, so nothing of the group may have
    // appeared yet; the two frames after that carry the clock past the mark.
    for (int i = 0; i < 200 && g_creditsClock + 0.04f < g.mark; ++i)
      OnFrameMove(device_, time += 0.04, 0.04f);
    ASSERT_TRUE(Texts().empty()) << "group at " << g.mark << " too early";
    OnFrameMove(device_, time += 0.04, 0.04f);
    OnFrameMove(device_, time += 0.04, 0.04f);
    const std::vector<TextLine> lines = Texts();
    ASSERT_EQ(static_cast<size_t>(g.count), lines.size()) << "group at " << g.mark;
    for (int i = 0; i < g.count; ++i) {
      EXPECT_EQ(g.first + i, lines[i].id);
      EXPECT_EQ(lines[0].x, lines[i].x);
      EXPECT_TRUE(lines[i].x == 200.0f || lines[i].x == 600.0f);
      EXPECT_FLOAT_EQ(lines[0].y + 60.0f * i, lines[i].y);
      EXPECT_EQ(i == 0 ? 1 : 0, lines[i].font);
    }
    if (g.top)
      EXPECT_FLOAT_EQ(60.0f, lines[0].y);
    else
      EXPECT_TRUE(lines[0].y == 60.0f || lines[0].y == 410.0f);
  }
  // Nothing more until the clock wraps at 35 s; then the first group comes again.
  g_board.ClearEvents();
  // Runs while the credits clock keeps rising, so highest ends as the last value before the wrap.
  // The 400 frames (16 s) are more than enough to get from about 24.6 s to 35 s.
  float highest = 0;
  for (int i = 0; i < 400 && g_creditsClock >= highest; ++i) {
    highest = g_creditsClock;
    OnFrameMove(device_, time += 0.04, 0.04f);
  }
  EXPECT_GT(highest, 34.9f);
  EXPECT_LT(highest, 35.0f);
  EXPECT_TRUE(Texts().empty());
  while (Texts().empty() && g_creditsClock < 1.0f) OnFrameMove(device_, time += 0.04, 0.04f);
  ASSERT_EQ(2u, Texts().size());
  EXPECT_EQ(172, Texts()[0].id);
  // The wrap restarts the credits without leaving state 7.
  EXPECT_EQ(7, g_screenState);
}

TEST_F(GameBShellTest, TheCreditsSceneIsDrawnLeftOfTheMiddle) {
  // The effects manager's media is loaded first, which the test counts on for the glow draws.
  ASSERT_EQ(0, g_effectsManager.LoadMedia(32));
  SetScreenState(7, 0, 0);
  platform::RecordingSprite* sprite = RecordSprite();
  OnFrameRender(device_, 0.0, 0.0f);
  int glows = 0, emblems = 0;
  for (const auto& draw : sprite->Draws()) {
    // Texts have a unit scale and no translation, so they fall into the next branch and are
    // skipped along with anything else scaled below 3.
    if (draw.transform._11 == 1.0f && (draw.transform._41 != 0.0f || draw.transform._42 != 0.0f)) {
      ++emblems;  // the emblem, unscaled (texts are drawn untransformed)
    } else if (draw.transform._11 < 3.0f) {
      continue;  // the glows are scaled 3.2 and 3.6
    } else {
      ++glows;
    }
    EXPECT_FLOAT_EQ(380.0f, draw.transform._41);
    EXPECT_FLOAT_EQ(280.0f, draw.transform._42);
  }
  EXPECT_GE(glows, 2);
  EXPECT_GE(emblems, 1);
}

// A draw of the full-screen quad in the given colour.
bool QuadDrawn(const platform::RecordingDevice* d, DWORD colour) {
  for (const auto& draw : d->draws)
    if (draw.method == "DrawPrimitiveUP" && draw.vertexCount == 4 && draw.DwordAt(0, 16) == colour)
      return true;
  return false;
}

// On the splash screen g_pauseWhenInactive is 0, yet an explicit pause must draw the dimming quad
// in the very next render and drop it once unpaused. Each ClearRecord keeps the earlier draws out
// of the check.
TEST_F(GameBShellTest, PausingDuringTheSplashesShowsThePauseOverlayAtOnce) {
  SetScreenState(0, 0, 0);
  ASSERT_EQ(0, g_pauseWhenInactive);
  DXUTPause(true, false);
  device_->ClearRecord();
  OnFrameRender(device_, 0.0, 0.0f);
  EXPECT_TRUE(QuadDrawn(device_, 0x99000000u));
  DXUTPause(false, false);
  device_->ClearRecord();
  OnFrameRender(device_, 0.0, 0.0f);
  EXPECT_FALSE(QuadDrawn(device_, 0x99000000u));
}

TEST_F(GameBShellTest, LeavingTheMapForTheMenuReleasesItsBanksAndReturningLoadsThem) {
  // With the scene marker at -1, entering the map opens it plainly.
  g_saveBlock[SaveSlot::SceneMarker] = -1;
  SetScreenState(5, 1, 0);
  ASSERT_TRUE(g_mapScene.menuBank.IsLoaded());
  SetScreenState(3, 0, 0);
  EXPECT_FALSE(g_mapScene.menuBank.IsLoaded());
  // The menu sets up no map behind it.
  SetScreenState(3, 0, 0);
  EXPECT_FALSE(g_mapScene.menuBank.IsLoaded());
  SetScreenState(5, 1, 0);
  EXPECT_TRUE(g_mapScene.menuBank.IsLoaded());
}

TEST_F(GameBShellTest, TheMenuGreetsTheProfileWithGameBsStrings) {
  ASSERT_TRUE(LoadStringTable());
  auto record = std::make_unique<ProfileRecord>();
  const std::u16string name = u"Vessa";
  // Zero-filling first leaves the copied name terminated, since copy writes only its five
  // characters.
  std::fill(std::begin(record->name), std::end(record->name), 0);
  name.copy(record->name, name.size());
  g_profiles.push_back(std::move(record));
  g_currentProfile = 0;
  SetScreenState(3, 0, 0);
  EXPECT_EQ(3, g_screenState);
  EXPECT_EQ(std::u16string(GetGameString(61).text) + u" Vessa !", GetGameString(62).text);
}

TEST_F(GameBShellTest, PlayLoadsTheLevelAndAnnouncesItInGameBsColours) {
  ASSERT_TRUE(LoadStringTable());
  g_saveBlock[SaveSlot::GameMode] = 2;
  g_saveBlock[SaveSlot::ShapeChoice] = 2;
  g_saveBlock[SaveSlot::Level] = 26;
  g_saveBlock[SaveSlot::SceneMarker] = 0;
  // Play is entered from the map, as the game does.
  SetScreenState(5, 0, 0);
  SetScreenState(4, 26, 0);
  ASSERT_EQ(4, g_screenState);
  EXPECT_EQ(CBack::INGAME, g_back.state);
  EXPECT_EQ(26, g_back.argB);
  EXPECT_EQ(2, g_board.mode);
  EXPECT_EQ(0, g_board.shape);
  int chapter = 1, kind = -1;
  g_mapScene.LevelPosition(chapter, kind);
  EXPECT_EQ(std::u16string(GetGameString(73).text) + u" " + FromUtf8(std::to_string(chapter)),
            GetGameString(47).text);
  // Level 26 is announced as 27, one above the level number passed in.
  EXPECT_EQ(std::u16string(GetGameString(69).text) + u" 27", GetGameString(48).text);
  const std::vector<TextLine> lines = Texts();
  ASSERT_EQ(4u, lines.size());
  // The x values are not compared, only id, y, font, scale and colour. The second line's id is 73
  // plus the chapter that LevelPosition reports.
  const TextLine expected[4] = {{47, 400, 200, 0, 1.0f, 0xFFFFFFFFu},
                                {73 + chapter, 400, 240, 1, 1.0f, 0xFFFDB727u},
                                {48, 400, 340, 0, 1.0f, 0xFFFFFFFFu},
                                {81, 400, 450, 0, 1.5f, 0xFFFDB727u}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(expected[i].id, lines[i].id) << "line " << i;
    EXPECT_FLOAT_EQ(expected[i].y, lines[i].y) << "line " << i;
    EXPECT_EQ(expected[i].font, lines[i].font) << "line " << i;
    EXPECT_FLOAT_EQ(expected[i].scale, lines[i].scale) << "line " << i;
    EXPECT_EQ(expected[i].colour, lines[i].colour) << "line " << i;
  }
  // Leaving play empties the board's events.
  SetScreenState(5, 0, 0);
  EXPECT_TRUE(g_board.events.empty());
}

TEST_F(GameBShellTest, ALevelThatCannotBeLoadedEntersTheMapAsFromTheMenu) {
  ASSERT_TRUE(LoadStringTable());
  g_saveBlock[SaveSlot::GameMode] = 1;
  g_saveBlock[SaveSlot::ShapeChoice] = 2;
  // Back from a won level 42 would open dialogue 88, burst the station and open the book.
  g_saveBlock[SaveSlot::Level] = 42;
  g_saveBlock[SaveSlot::SceneMarker] = 2;
  SetScreenState(5, 0, 0);
  // With level 200 out of range the switch stays in the map as if entered from the menu, with mode
  // 0 and no grid.
  SetScreenState(4, 200, 0);  // the level packs hold 96 levels
  EXPECT_EQ(5, g_screenState);
  EXPECT_FALSE(g_board.HasGrid());
  EXPECT_EQ(0, g_mapEntryMode);
  // Forty map updates of 0.05 s give any entry sequence 2 s to start, yet the book stays closed
  // and no window opens.
  for (int i = 0; i < 40; ++i) g_mapScene.Update(0.05f, 0.05f * i, false);
  EXPECT_EQ(kBookClosed, g_mapScene.bookState);
  EXPECT_TRUE(g_interfaceManager.windows.empty());
  EXPECT_EQ(0, g_saveBlock[88]);  // the dialogue was not shown

  // Back from a level that was played, the same map celebrates (the contrast).
  SetScreenState(4, 41, 0);
  ASSERT_EQ(4, g_screenState);
  SetScreenState(5, 0, 0);
  EXPECT_EQ(1, g_mapEntryMode);
}

TEST_F(GameBShellTest, TheComicsOpenOverOpenWindowsAndLeavingThemReleasesThePicture) {
  const WindowLayout layout = GetWindowLayout(InterfaceLayout::PauseMenu);
  ASSERT_NE(nullptr, layout.table);
  g_interfaceManager.OpenWindow(layout.table, layout.length, true, true, true, true, false, 1.0f, true, true,
                                0.0f, 200.0f);
  g_interfaceManager.Update(0.0f, 0.0);
  ASSERT_FALSE(g_interfaceManager.windows.empty());
  // Entering the comics keeps the pause window that was opened over the current state.
  SetScreenState(8, 0, 0);
  EXPECT_FALSE(g_interfaceManager.windows.empty());

  IDirect3DTexture9* picture = nullptr;
  ASSERT_EQ(D3D_OK, D3DXCreateTexture(device_, 64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &picture));
  // The shell's previous picture is released so that replacing it does not keep an extra
  // reference.
  if (g_back.picture) g_back.picture->Release();
  g_back.picture = picture;
  // The reference count is now two: the test's own and the one handed to g_back.picture.
  picture->AddRef();
  // A board text added while in the comics; the switch to the credits must leave no line with id
  // 1.
  BoardAddTextEvent(10, 400, 300, 1, 0, 1.0f, 1.0f, 0xFFFFFFFF);
  SetScreenState(7, 0, 0);
  // A count of zero from the test's release shows the switch to the credits dropped the shell's
  // reference.
  EXPECT_EQ(0u, picture->Release());  // the shell let go of its reference
  for (const TextLine& line : Texts()) EXPECT_NE(1, line.id);
}

}  // namespace
