// The pictures that follow the mouse, in whole frames of the shell's frame render through the
// OpenGL device (headless: SDL's offscreen driver with Mesa), for both games with their built
// content: the sprite cursor is the pointer of the game's interface set, and the chapter scene's
// carried item is a small picture below-right of the pointer, nothing else of the frame changing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/effects_manager.h"
#include "engine/bitmap_font.h"
#include "engine/device_callbacks.h"
#include "engine/edition.h"
#include "engine/globals.h"
#include "engine/input.h"
#include "engine/interface_manager.h"
#include "engine/save_block.h"
#include "engine/shared_sprite.h"
#include "engine/sprite_instance.h"
#include "engine/string_table.h"
#include "engine/transitions.h"
#include "platform/d3dx9.h"
#include "platform/dxut.h"
#include "scenes/back.h"
#include "scratch_dir.h"
#include "tests/gl_frame_fixture.h"
#include "tools/content.h"

namespace {

namespace fs = std::filesystem;

struct Game {
  const char* name;
  const EditionData* edition;
  int fonts[4][2];
  int interfaceSet, ingameSet, effectsSet;
  int firstSceneBank;
  const content::InterfaceLayout* layout;  // where the content builder put each picture
};

const Game kGames[] = {
    {"brakmere",
     &kBrakmereEdition,
     {{59, 58}, {60, 61}, {62, 63}, {64, 65}},
     54,
     49,
     56,
     20,
     &content::kBrakmereInterface},
    {"oltava",
     &kOltavaEdition,
     {{35, 34}, {36, 37}, {38, 39}, {40, 41}},
     30,
     25,
     32,
     6,
     &content::kOltavaInterface},
};

void PrintTo(const Game& game, std::ostream* out) {
  *out << game.name;
}

class CursorFrame : public ::testing::TestWithParam<Game> {
 protected:
  void SetUp() override {
    const Game& g = GetParam();
    const fs::path folder = fs::path(VQ_BIN_DIR) / g.name;
    if (!fs::exists(folder / "Resources" / "media.sfp")) GTEST_SKIP() << "no built content";
    SetEdition(*g.edition);
    saved_.Save();
    savedSprite_ = g_pSprite;
    const fs::path scratch = ScratchDir(std::string("cursor_frame_") + g.name);
    fs::create_directories(scratch);
    glframe::SetFolder(g_exeFolder, folder.string() + "/");
    glframe::SetFolder(g_userDataFolder, scratch.string() + "/");
    glframe::SetFolder(g_tempFilePath, (scratch / "data.tmp").string());
    std::fill(std::begin(g_saveBlock), std::end(g_saveBlock), 0);
    for (int slot = SaveSlot::HintShown; slot <= SaveSlot::DialogueShownLast; ++slot) g_saveBlock[slot] = 1;
    g_saveBlock[SaveSlot::SceneMarker] = -1;
    DXUTResetStateForTests();
    ResetTransitionGlobals();
    ResetRenderGlobals();
    D3DXMatrixOrthoOffCenterLH(&g_projectionMatrix, 0.5f, 800.5f, 600.5f, 0.5f, 0.0f, 1.0f);

    ASSERT_NO_FATAL_FAILURE(glframe::CreateDevice(d3d_, dev_));
    ASSERT_EQ(S_OK, D3DXCreateSprite(dev_, &sprite_));
    g_pSprite = sprite_;
    ASSERT_TRUE(LoadStringTable());
    ASSERT_NO_FATAL_FAILURE(glframe::LoadFonts(dev_, g.fonts));
    ASSERT_EQ(0, g_interfaceManager.OnCreateDevice(dev_));
    ASSERT_EQ(0, g_interfaceManager.LoadIngameSprites(g.ingameSet));
    ASSERT_EQ(0, g_interfaceManager.LoadInterfaceSprites(g.interfaceSet));
    g_effectsManager.OnCreateDevice(dev_);
    ASSERT_EQ(0, g_effectsManager.LoadMedia(g.effectsSet));
    ASSERT_GE(g_back.OnCreateDevice(dev_, nullptr), 0);
    g_customCursor = 0;
    g_systemCursorShown = 0;
    g_back.targetHover = 0;
  }

  void TearDown() override {
    if (!d3d_) {
      SetEdition(kBrakmereEdition);
      return;
    }
    g_screenState = 0;
    g_customCursor = 0;
    g_back.SetState(CBack::NONE, 0, 0);
    g_back.OnDestroyDevice();
    g_back.device = nullptr;
    g_back.argA = g_back.argB = 0;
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
    g_tick25ms = g_tick50ms = g_tick250ms = g_tick500ms = g_tick1s = 0;
    saved_.Restore();
    ResetRenderGlobals();
    SetEdition(kBrakmereEdition);
  }

  // One whole frame of the shell's frame render, read back. No time passes, so the frames of one
  // test differ only by what the test changed.
  std::vector<D3DCOLOR> ShellFrame() {
    OnFrameRender(dev_, 2.0, 0.0f);
    return glframe::ReadBackBuffer(dev_);
  }

  // The box of the pixels in which two frames differ (empty: right < left).
  struct Box {
    int left = 800, top = 600, right = -1, bottom = -1, count = 0;
  };
  static Box Difference(const std::vector<D3DCOLOR>& a, const std::vector<D3DCOLOR>& b) {
    Box box;
    for (int y = 0; y < glframe::kHeight; ++y)
      for (int x = 0; x < glframe::kWidth; ++x) {
        if ((glframe::Pixel(a, x, y) & 0xFFFFFFu) == (glframe::Pixel(b, x, y) & 0xFFFFFFu)) continue;
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x);
        box.bottom = std::max(box.bottom, y);
        ++box.count;
      }
    return box;
  }

  // The bounds of the first frame of an animation of the interface set, relative to its origin.
  static RECT Bounds(int animation) {
    CSpriteInstance s;
    s.Set(animation, 0, 0);
    RECT r{};
    s.Bounds(&r, g_interfaceManager.interfaceBank);
    return r;
  }

  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* dev_ = nullptr;
  ID3DXSprite* sprite_ = nullptr;

 private:
  ID3DXSprite* savedSprite_ = nullptr;
  glframe::SavedGlobals saved_;
};

// Over an empty screen the custom cursor draws exactly the pointer picture of the game's own
// interface set at the pointer: the whole frame matches the pointer drawn alone. It is drawn where
// the pointer was last reported, also while a quick click made elsewhere is still being stepped
// at the place it happened.
TEST_P(CursorFrame, TheSpriteCursorIsTheGamesPointer) {
  const Game& g = GetParam();
  g_screenState = 6;  // the background object holds nothing: a black screen
  ResetInputGlobals();
  OnMouse(true, false, false, false, false, 0, 100, 100);
  OnMouse(false, false, false, false, false, 0, 100, 100);
  UpdateMouseButtons();
  OnMouse(false, false, false, false, false, 0, 300, 200);
  ASSERT_EQ(1, g_leftButton);
  ASSERT_EQ(100, g_mouseX);  // the press, seen where it happened
  g_customCursor = 1;
  const std::vector<D3DCOLOR> frame = ShellFrame();
  ResetInputGlobals();
  ASSERT_EQ(frame.size(), 800u * 600u);
  glframe::SaveScreenshot(frame, (std::string(g.name) + "_cursor.png").c_str());

  CSpriteInstance pointer;
  pointer.Set(g.layout->pointer, 300, 200);
  const std::vector<D3DCOLOR> expected = glframe::Render2DFrame(
      dev_, sprite_, 0xFF000000u, [&] { pointer.Draw(g_interfaceManager.interfaceBank); });
  const Box off = Difference(frame, expected);
  EXPECT_EQ(off.count, 0) << "differs in (" << off.left << ", " << off.top << ")-(" << off.right << ", "
                          << off.bottom << ")";
  // And the pointer is there: a pointer-sized picture at the mouse.
  const std::vector<D3DCOLOR> black = glframe::Render2DFrame(dev_, sprite_, 0xFF000000u, [] {});
  const Box drawn = Difference(frame, black);
  const RECT r = Bounds(g.layout->pointer);
  EXPECT_GT(drawn.count, 100);
  EXPECT_GE(drawn.left, 300 + r.left);
  EXPECT_GE(drawn.top, 200 + r.top);
  EXPECT_LE(drawn.right, 300 + r.right);
  EXPECT_LE(drawn.bottom, 200 + r.bottom);
}

// With the pointer off the screen (beside the picture in full screen, or dragged out of the window)
// or on the screen's edge (where it stops when no band lies beyond), the whole cursor is drawn on
// the screen against that edge, at every edge and corner: the frame is the pointer drawn alone
// there, and the player sees it at that edge. Inside the screen it is drawn at the pointer.
TEST_P(CursorFrame, APointerOffTheScreenIsDrawnAtItsNearestEdge) {
  const Game& g = GetParam();
  g_screenState = 6;
  g_customCursor = 1;
  const RECT r = Bounds(g.layout->pointer);
  ASSERT_GT(r.right - r.left, 4);
  ASSERT_GT(r.bottom - r.top, 4);
  // Where the cursor is drawn for a pointer beyond an edge: its picture against that edge.
  const int left = -r.left, top = -r.top, right = 800 - r.right, bottom = 600 - r.bottom;
  enum Edge { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8 };
  struct Case {
    int x, y;            // the pointer
    int drawnX, drawnY;  // where the cursor is drawn
    int edges;           // the edges the cursor is seen against
  };
  const Case cases[] = {
      {-30, 250, left, 250, kLeft},
      {400, -14, 400, top, kTop},
      {900, 300, right, 300, kRight},
      {250, 650, 250, bottom, kBottom},
      {-9, -40, left, top, kLeft | kTop},
      {1000, -3, right, top, kRight | kTop},
      {-5, 700, left, bottom, kLeft | kBottom},
      {800, 600, right, bottom, kRight | kBottom},
      {400, 599, 400, bottom, kBottom},
      {799, 300, right, 300, kRight},
      {0, 0, left, top, kLeft | kTop},
      {400, 598, 400, 598, 0},
      {798, 300, 798, 300, 0},
  };
  const std::vector<D3DCOLOR> black = glframe::Render2DFrame(dev_, sprite_, 0xFF000000u, [] {});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    ResetInputGlobals();
    OnMouse(false, false, false, false, false, 0, c.x, c.y);
    const std::vector<D3DCOLOR> frame = ShellFrame();
    ASSERT_EQ(frame.size(), 800u * 600u);
    CSpriteInstance pointer;
    pointer.Set(g.layout->pointer, c.drawnX, c.drawnY);
    const std::vector<D3DCOLOR> expected = glframe::Render2DFrame(
        dev_, sprite_, 0xFF000000u, [&] { pointer.Draw(g_interfaceManager.interfaceBank); });
    const Box off = Difference(frame, expected);
    EXPECT_EQ(off.count, 0) << "differs in (" << off.left << ", " << off.top << ")-(" << off.right << ", "
                            << off.bottom << ")";
    if (c.edges == 0) continue;
    // Seen: the whole pointer, its drawn pixels within a few of each edge it is held against.
    const Box drawn = Difference(frame, black);
    EXPECT_GT(drawn.count, 100) << "no cursor seen";
    constexpr int kMargin = 3;
    if (c.edges & kLeft) {
      EXPECT_LE(drawn.left, kMargin);
    }
    if (c.edges & kTop) {
      EXPECT_LE(drawn.top, kMargin);
    }
    if (c.edges & kRight) {
      EXPECT_GE(drawn.right, 799 - kMargin);
    }
    if (c.edges & kBottom) {
      EXPECT_GE(drawn.bottom, 599 - kMargin);
    }
  }
  ResetInputGlobals();
}

// In the first chapter scene, with a slot selected and the mouse over a target of that slot, the
// carried item is drawn at the mouse + (40, 30); against the same frame without the target under
// the mouse, only a cursor-sized box there differs.
TEST_P(CursorFrame, TheCarriedItemIsASmallPictureBesideThePointer) {
  const Game& g = GetParam();
  g_screenState = 6;
  ASSERT_EQ(0, g_back.SetState(CBack::SCENE, g.firstSceneBank, -1));
  g_board.ClearEvents();  // the scene's opening captions
  for (int n = 0; n < 80; ++n) g_back.Update(0.025f, 0.025f * n);
  g_board.ClearEvents();
  g_effectsManager.Clear();

  // A target visible from the start, its slot selected and the mouse on its centre (where the
  // carried item fits on the screen).
  int target = -1;
  for (int i = 0; i < g_back.itemCount && target < 0; ++i) {
    const int flags = g_back.itemFlags[i];
    const SpriteBox b = g_back.SceneItemBox(i);
    if ((flags & 3) != 0 && (flags & 0xC00) != 0 && g_back.itemStates[i] == 0 && b.x + b.width / 2 < 700 &&
        b.y + b.height / 2 < 520)
      target = i;
  }
  ASSERT_GE(target, 0) << "the scene has no target";
  const SpriteBox box = g_back.SceneItemBox(target);
  g_back.selectedSlot = (g_back.itemFlags[target] >> 2) & 15;
  ResetInputGlobals();
  OnMouse(false, false, false, false, false, 0, box.x + box.width / 2, box.y + box.height / 2);

  const std::vector<D3DCOLOR> hovering = ShellFrame();
  ASSERT_EQ(1, g_back.targetHover);
  ASSERT_EQ(hovering.size(), 800u * 600u);
  glframe::SaveScreenshot(hovering, (std::string(g.name) + "_carried_item.png").c_str());

  // The same frame with the target used up: the flag stays clear and nothing else changes.
  const int savedState = g_back.itemStates[target];
  g_back.itemStates[target] = -2;
  const std::vector<D3DCOLOR> plain = ShellFrame();
  g_back.itemStates[target] = savedState;
  ASSERT_EQ(0, g_back.targetHover);

  const Box changed = Difference(hovering, plain);
  const RECT r = Bounds(Edition().carriedItemAnimation);
  ASSERT_GT(r.right - r.left, 0);
  EXPECT_LE(r.right - r.left, 48);  // cursor-sized
  EXPECT_LE(r.bottom - r.top, 48);
  EXPECT_GT(changed.count, 100);
  // (A pixel of filtering either side at most.)
  EXPECT_GE(changed.left, g_mouseX + 40 + r.left - 1);
  EXPECT_GE(changed.top, g_mouseY + 30 + r.top - 1);
  EXPECT_LE(changed.right, g_mouseX + 40 + r.right);
  EXPECT_LE(changed.bottom, g_mouseY + 30 + r.bottom);
  g_back.selectedSlot = -1;
}

// The pictures the frame draws at the mouse in play: the power-up held for its target, and the
// slot's piece carried in the chapter scene; each enters its state.
struct PointerPicture {
  const char* name;
  std::function<void()> enter;
};
std::vector<PointerPicture> PointerPictures(const Game& g, IDirect3DDevice9* dev) {
  return {
      {"the held power-up",
       [dev] {
         g_screenState = 4;
         g_board.Clear();
         g_board.device = dev;
         g_board.levelState = Play;
         g_board.boardFade = 0;
         g_board.selectedPowerUp = DestroyOne;
       }},
      {"the carried scene piece",
       [&g] {
         g_screenState = 6;
         ASSERT_EQ(0, g_back.SetState(CBack::SCENE, g.firstSceneBank, -1));
         g_board.ClearEvents();
         for (int n = 0; n < 80; ++n) g_back.Update(0.025f, 0.025f * n);
         g_board.ClearEvents();
         g_effectsManager.Clear();
         g_back.targetHover = 0;
         g_back.selectedSlot = 0;
       }},
  };
}

// While game time is paused the frames still draw, and the pictures drawn at the machines' pointer
// follow the pointer: the power-up held for its target in play, and the slot's piece carried in the
// chapter scene. The frame after a move made during the pause is the frame of a pointer that was
// there before it.
TEST_P(CursorFrame, WhileTimeIsPausedThePicturesAtThePointerFollowIt) {
  const Game& g = GetParam();
  const std::vector<PointerPicture> cases = PointerPictures(g, dev_);
  // The frame with the pointer reported at `before` while time ran, then at `after` during the pause.
  auto pausedFrame = [this](int beforeX, int beforeY, int afterX, int afterY) {
    ResetInputGlobals();
    OnMouse(false, false, false, false, false, 0, beforeX, beforeY);
    UpdateMouseButtons();
    DXUTPause(true, false);
    OnMouse(false, false, false, false, false, 0, afterX, afterY);
    EXPECT_EQ(afterX, g_mouseX);
    EXPECT_EQ(afterY, g_mouseY);
    std::vector<D3DCOLOR> frame = ShellFrame();
    DXUTPause(false, false);
    return frame;
  };
  for (const PointerPicture& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(c.enter());
    const std::vector<D3DCOLOR> moved = pausedFrame(200, 200, 420, 330);
    const std::vector<D3DCOLOR> there = pausedFrame(420, 330, 420, 330);
    const std::vector<D3DCOLOR> left = pausedFrame(200, 200, 200, 200);
    ASSERT_EQ(moved.size(), 800u * 600u);
    glframe::SaveScreenshot(
        moved, (std::string(g.name) + "_paused_" + std::to_string(&c - cases.data()) + ".png").c_str());
    const Box off = Difference(moved, there);
    EXPECT_EQ(off.count, 0) << "differs in (" << off.left << ", " << off.top << ")-(" << off.right << ", "
                            << off.bottom << ")";
    EXPECT_GT(Difference(there, left).count, 100) << "the picture is drawn at the pointer";
  }
  g_board.selectedPowerUp = -1;
  g_board.levelState = Intro;
  g_board.device = nullptr;
  g_back.selectedSlot = -1;
  ResetInputGlobals();
}

// With the mouse off the screen, the held power-up and the carried scene piece stay with the cursor
// at the screen's nearest edge: the frame is the frame of the mouse at that edge.
TEST_P(CursorFrame, ThePicturesAtThePointerOffTheScreenStayAtItsNearestEdge) {
  const Game& g = GetParam();
  const std::vector<PointerPicture> cases = PointerPictures(g, dev_);
  auto frameAt = [this](int x, int y) {
    ResetInputGlobals();
    OnMouse(false, false, false, false, false, 0, x, y);
    return ShellFrame();
  };
  for (const PointerPicture& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(c.enter());
    const std::vector<D3DCOLOR> away = frameAt(200, 200);
    struct Off {
      int x, y, edgeX, edgeY;
    };
    for (const Off& at :
         {Off{-40, 330, 0, 330}, Off{420, 650, 420, 599}, Off{900, 330, 799, 330}, Off{420, -30, 420, 0}}) {
      SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
      const std::vector<D3DCOLOR> off = frameAt(at.x, at.y);
      const std::vector<D3DCOLOR> edge = frameAt(at.edgeX, at.edgeY);
      ASSERT_EQ(off.size(), 800u * 600u);
      const Box differs = Difference(off, edge);
      EXPECT_EQ(differs.count, 0) << "differs in (" << differs.left << ", " << differs.top << ")-("
                                  << differs.right << ", " << differs.bottom << ")";
      // Against the frame of the mouse elsewhere, the picture shows at the edge it is held at.
      const Box moved = Difference(edge, away);
      const bool atEdge = at.edgeX == 0     ? moved.left == 0
                          : at.edgeX == 799 ? moved.right == 799
                          : at.edgeY == 0   ? moved.top == 0
                                            : moved.bottom == 599;
      EXPECT_TRUE(atEdge) << "(" << moved.left << ", " << moved.top << ")-(" << moved.right << ", "
                          << moved.bottom << ")";
    }
  }
  g_board.selectedPowerUp = -1;
  g_board.levelState = Intro;
  g_board.device = nullptr;
  g_back.selectedSlot = -1;
  ResetInputGlobals();
}

INSTANTIATE_TEST_SUITE_P(BothGames, CursorFrame, ::testing::ValuesIn(kGames),
                         [](const ::testing::TestParamInfo<Game>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
