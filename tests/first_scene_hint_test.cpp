// The game's first chapter scene of each game, run by the shell's frame move and drawn through the
// OpenGL device with the game's built content (headless: SDL's offscreen driver with Mesa): the
// hint that explains the scene and the chapter's three titles never draw one over the other, from
// the scene's start until both have gone. The frame with the hint open is also written as a PNG
// into the build folder ("screenshots/") for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "board/board.h"
#include "board/board_event.h"
#include "board/effects_manager.h"
#include "engine/bitmap_font.h"
#include "engine/edition.h"
#include "engine/edition_roles.h"
#include "engine/frame_move.h"
#include "engine/globals.h"
#include "engine/interface_manager.h"
#include "engine/save_block.h"
#include "engine/shared_sprite.h"
#include "engine/string_table.h"
#include "engine/transitions.h"
#include "platform/d3dx9.h"
#include "platform/winfile.h"
#include "scenes/back.h"
#include "scratch_dir.h"
#include "tests/gl_frame_fixture.h"

namespace {

namespace fs = std::filesystem;

struct FirstSceneGame {
  const char* folder;
  const EditionData* edition;
  int sceneBank;  // the scene the intro comic leads to
};

const FirstSceneGame kGames[] = {{"brakmere", &kBrakmereEdition, 20}, {"oltava", &kOltavaEdition, 6}};

constexpr float kStep = 0.02f;
// Two clear colours: a pixel that shows neither after a drawing was drawn on.
constexpr D3DCOLOR kClearA = 0xFF000000u;
constexpr D3DCOLOR kClearB = 0xFFFFFFFFu;

class FirstSceneHint : public ::testing::TestWithParam<FirstSceneGame> {
 protected:
  void SetUp() override {
    const fs::path game = fs::path(VQ_BIN_DIR) / GetParam().folder;
    if (!fs::exists(game / "Resources" / "media.sfp")) GTEST_SKIP() << "no built content";
    SetEdition(*GetParam().edition);
    saved_.Save();
    savedSprite_ = g_pSprite;
    const fs::path scratch = ScratchDir(std::string("first_scene_hint_") + GetParam().folder);
    fs::create_directories(scratch);
    glframe::SetFolder(g_exeFolder, game.string() + "/");
    glframe::SetFolder(g_userDataFolder, scratch.string() + "/");
    glframe::SetFolder(g_tempFilePath, (scratch / "data.tmp").string());

    ASSERT_NO_FATAL_FAILURE(glframe::CreateDevice(d3d_, dev_));
    ASSERT_EQ(S_OK, D3DXCreateSprite(dev_, &sprite_));
    g_pSprite = sprite_;
    D3DXMatrixIdentity(&g_identityMatrix);
    ASSERT_TRUE(LoadStringTable());
    // The fonts as the loading screen loads them: fonts 2, 1, 0 and 3.
    const LoadingRoles& media = Roles().loading;
    const int order[4] = {2, 1, 0, 3};
    int fonts[4][2];
    for (int i = 0; i < 4; ++i)
      std::copy(std::begin(media.fonts[i]), std::end(media.fonts[i]), fonts[order[i]]);
    ASSERT_NO_FATAL_FAILURE(glframe::LoadFonts(dev_, fonts));
    ASSERT_EQ(0, g_interfaceManager.OnCreateDevice(dev_));
    ASSERT_EQ(0, g_interfaceManager.LoadInterfaceSprites(media.interfaceBank));
    ASSERT_EQ(0, g_interfaceManager.LoadIngameSprites(media.ingameBank));
    g_effectsManager.OnCreateDevice(dev_);
    ASSERT_EQ(0, g_effectsManager.LoadMedia(media.effectsBank));
    ASSERT_GE(g_back.OnCreateDevice(dev_, nullptr), 0);

    // A new game whose player has read the tutorial dialogues: nothing else opens over the scene.
    std::fill(std::begin(g_saveBlock), std::end(g_saveBlock), 0);
    g_saveBlock[SaveSlot::SceneMarker] = -1;
    g_saveBlock[SaveSlot::IntroComicSeen] = 1;
    for (int s = SaveSlot::DialogueShown; s <= SaveSlot::DialogueShownLast; ++s) g_saveBlock[s] = 1;
    ResetFrameMoveGlobals();
    ResetTransitionGlobals();
    g_mouseX = g_mouseY = -100;
    g_screenState = 6;
    ready_ = true;
  }

  void TearDown() override {
    if (ready_) {
      g_interfaceManager.CloseAll(true);
      g_interfaceManager.Update(0.0f, 0.0);
    }
    if (d3d_) {
      g_back.SetState(CBack::NONE, 0, 0);
      g_back.OnDestroyDevice();
      g_back.device = nullptr;
      g_board.ClearEvents();
      g_interfaceManager.OnDestroyDevice();
      g_interfaceManager.OnCreateDevice(nullptr);
      g_effectsManager.Clear();
      g_effectsManager.OnDestroyDevice();
      g_effectsManager.OnCreateDevice(nullptr);
      glframe::ReleaseFonts(4);
      FreeStringTable();
      g_pSprite = savedSprite_;
      if (sprite_) sprite_->Release();
      if (dev_) {
        EXPECT_EQ(0u, dev_->Release());
      }
      d3d_->Release();
      saved_.Restore();
    }
    g_screenState = 0;
    SetEdition(kBrakmereEdition);
  }

  template <class Draw>
  std::vector<D3DCOLOR> Frame(D3DCOLOR clear, Draw draw) {
    return glframe::Render2DFrame(dev_, sprite_, clear, draw);
  }

  // The pixels the chapter's titles add to the scene: the scene drawn with the board's events and
  // without them.
  std::vector<bool> TitleInk(float time) {
    const std::vector<D3DCOLOR> with = Frame(kClearA, [&] { g_back.Render(time); });
    std::vector<BoardEvent*> events;
    std::swap(events, g_board.events);
    const std::vector<D3DCOLOR> without = Frame(kClearA, [&] { g_back.Render(time); });
    std::swap(events, g_board.events);
    std::vector<bool> ink(with.size());
    for (std::size_t i = 0; i < ink.size() && i < without.size(); ++i) ink[i] = with[i] != without[i];
    return ink;
  }

  // The pixels the slot panel with its buttons covers: the scene drawn with the panel in place and
  // with it slid far above the screen.
  std::vector<bool> PanelInk(float time) {
    const float panel = g_back.panelTimer;
    const std::vector<D3DCOLOR> in = Frame(kClearA, [&] { g_back.Render(time); });
    g_back.panelTimer = 10;
    const std::vector<D3DCOLOR> away = Frame(kClearA, [&] { g_back.Render(time); });
    g_back.panelTimer = panel;
    std::vector<bool> ink(in.size());
    for (std::size_t i = 0; i < ink.size() && i < away.size(); ++i) ink[i] = in[i] != away[i];
    return ink;
  }

  // The pixels the interface's windows draw on.
  std::vector<bool> WindowInk(float time) {
    const std::vector<D3DCOLOR> a = Frame(kClearA, [&] { g_interfaceManager.Render(time); });
    const std::vector<D3DCOLOR> b = Frame(kClearB, [&] { g_interfaceManager.Render(time); });
    std::vector<bool> ink(a.size());
    for (std::size_t i = 0; i < ink.size() && i < b.size(); ++i) ink[i] = a[i] != kClearA || b[i] != kClearB;
    return ink;
  }

  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* dev_ = nullptr;
  ID3DXSprite* sprite_ = nullptr;

 private:
  bool ready_ = false;
  ID3DXSprite* savedSprite_ = nullptr;
  glframe::SavedGlobals saved_;
};

// From the scene's start, frame by frame: while the hint's window and a title both show, no pixel
// carries ink of both. Fully shown, the window stands inside the screen and off the slot panel; the
// player reads it for 0.8 s, then closes it.
TEST_P(FirstSceneHint, TheHintAndTheChaptersTitlesNeverDrawOverEachOther) {
  ASSERT_EQ(0, g_back.SetState(CBack::SCENE, GetParam().sceneBank, -1));
  const int hint = Roles().chapterTutorial.panelHint;
  const int text = EventTypes().text;
  ASSERT_NE(nullptr, g_board.FindEvent(text));
  float time = 0;
  int openFrames = 0;
  bool titlesShown = false;
  for (int frame = 0; frame < 400; ++frame) {
    OnFrameMove(dev_, time, kStep);
    time += kStep;
    const CInterfaceWindow* window = g_interfaceManager.FindWindow(hint);
    const bool titles = g_board.FindEvent(text) != nullptr;
    titlesShown = titlesShown || titles;
    if (!window && !titles && openFrames > 0) break;
    if (window && ++openFrames == 40) {
      const std::vector<D3DCOLOR> shown = Frame(kClearA, [&] {
        g_back.Render(time);
        g_interfaceManager.Render(time);
      });
      glframe::SaveScreenshot(shown, (std::string(GetParam().folder) + "_first_scene_hint.png").c_str());
      // Clear of the screen's edges and of the slot panel with its buttons.
      EXPECT_EQ(0.0f, window->fading);
      const std::vector<bool> windowInk = WindowInk(time), panelInk = PanelInk(time);
      for (int y = 0; y < glframe::kHeight; ++y) {
        for (int x = 0; x < glframe::kWidth; ++x) {
          const std::size_t i = static_cast<std::size_t>(y) * glframe::kWidth + static_cast<std::size_t>(x);
          const bool edge = x == 0 || y == 0 || x == glframe::kWidth - 1 || y == glframe::kHeight - 1;
          ASSERT_FALSE(windowInk[i] && (edge || panelInk[i]))
              << "the hint's window draws at (" << x << ", " << y << ")"
              << (edge ? ", the screen's edge" : ", on the panel");
        }
      }
      g_interfaceManager.CloseTop();
    }
    if (!window || !titles) continue;
    const std::vector<bool> titleInk = TitleInk(time), windowInk = WindowInk(time);
    ASSERT_EQ(titleInk.size(), static_cast<std::size_t>(glframe::kWidth * glframe::kHeight));
    ASSERT_EQ(windowInk.size(), titleInk.size());
    for (std::size_t i = 0; i < titleInk.size(); ++i) {
      ASSERT_FALSE(titleInk[i] && windowInk[i])
          << "frame " << frame << ": the hint's window and a title both draw at (" << i % glframe::kWidth
          << ", " << i / glframe::kWidth << ")";
    }
  }
  EXPECT_TRUE(titlesShown);
  EXPECT_GE(openFrames, 40) << "the hint opened";
  EXPECT_EQ(nullptr, g_interfaceManager.FindWindow(hint));
  EXPECT_EQ(nullptr, g_board.FindEvent(text)) << "the titles have gone";
  EXPECT_EQ(1, g_saveBlock[hint]);
}

INSTANTIATE_TEST_SUITE_P(BothGames, FirstSceneHint, ::testing::ValuesIn(kGames),
                         [](const ::testing::TestParamInfo<FirstSceneGame>& info) {
                           return std::string(info.param.folder);
                         });

}  // namespace
