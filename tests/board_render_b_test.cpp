// Game B's play-screen drawing, recorded with game B's built content: the HUD along the top and
// bottom edges sliding out with the fade, the power-up buttons, the results panel with its
// lanterns and table, and the figure drawn over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/board_draw.h"
#include "board/effects_manager.h"
#include "engine/bitmap_font.h"
#include "engine/device_callbacks.h"
#include "engine/edition.h"
#include "engine/globals.h"
#include "engine/interface_manager.h"
#include "engine/save_block.h"
#include "engine/settings.h"
#include "engine/shared_sprite.h"
#include "engine/string_table.h"
#include "engine/transitions.h"
#include "game_b/morpher.h"
#include "platform/d3dx9.h"
#include "platform/recording_device.h"
#include "platform/recording_sprite.h"
#include "platform/winfile.h"
#include "scenes/back.h"
#include "scratch_dir.h"
#include "tests/board_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::RecordedSpriteCall;

void SetFolder(WCHAR* dst, const std::string& s) {
  const std::u16string w = FromUtf8(s);
  ASSERT_LT(w.size(), static_cast<size_t>(MAX_PATH));
  std::copy(w.begin(), w.end(), dst);
  dst[w.size()] = 0;
}

struct Source {
  IDirect3DTexture9* texture;
  RECT rect;
};

// Texture and source rectangle of the first piece of a frame of a bank.
std::optional<Source> SourceOf(const CSpriteBank& bank, int animation, int frame) {
  const Composite* c = bank.GetAnimationComposite(animation, frame);
  if (!c || c->pieces.empty()) return std::nullopt;
  const SpritePiece* piece = bank.GetPiece(c->pieces[0]);
  const ImageRect* rect = piece ? bank.GetImageRect(piece->imageRect) : nullptr;
  if (!rect) return std::nullopt;
  return Source{bank.Textures().GetTexture(rect->textureIndex), rect->source};
}

// The same texture and a source rectangle with the same left, right and bottom edges (a frame cut
// from the top counts as the frame).
bool Shows(const RecordedSpriteCall& d, const std::optional<Source>& s) {
  return s && d.texture == s->texture && d.src.left == s->rect.left && d.src.right == s->rect.right &&
         d.src.bottom == s->rect.bottom;
}

std::vector<RecordedSpriteCall> Showing(const std::vector<RecordedSpriteCall>& draws,
                                        const std::optional<Source>& s) {
  std::vector<RecordedSpriteCall> out;
  for (const auto& d : draws) {
    if (Shows(d, s)) out.push_back(d);
  }
  return out;
}

class BoardRenderBTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEdition(kOltavaEdition);
    std::copy(std::begin(g_exeFolder), std::end(g_exeFolder), savedExe_);
    std::copy(std::begin(g_tempFilePath), std::end(g_tempFilePath), savedTemp_);
    std::copy(std::begin(g_saveBlock), std::end(g_saveBlock), savedBlock_);
    savedSprite_ = g_pSprite;
    savedEffects_ = g_effectsOn;
    const fs::path scratch = ScratchDir("board_render_b");
    fs::create_directories(scratch);
    SetFolder(g_exeFolder, (fs::path(VQ_BIN_DIR) / "oltava").string() + "/");
    SetFolder(g_tempFilePath, (scratch / "data.tmp").string());
    std::memset(g_saveBlock, 0, sizeof g_saveBlock);
    g_effectsOn = 1;
    g_mouseX = g_mouseY = 0;
    ResetRenderGlobals();
    ResetScreenQuad();

    device_ = platform::RecordingDevice::Create();
    g_pSprite = &sprite_;
    sprite_.Begin(0x10 | 0x04);
    ASSERT_TRUE(LoadStringTable());
    const int fontEntries[3][2] = {{35, 34}, {36, 37}, {38, 39}};
    for (int i = 0; i < 3; ++i) {
      g_fonts[i].OnCreateDevice(device_);
      ASSERT_EQ(0, g_fonts[i].Load(fontEntries[i][0], fontEntries[i][1], nullptr)) << "font " << i;
    }
    ASSERT_EQ(0, g_interfaceManager.OnCreateDevice(device_));
    ASSERT_EQ(0, g_interfaceManager.LoadIngameSprites(25));
    ASSERT_EQ(0, g_interfaceManager.LoadInterfaceSprites(30));
    g_back.bank.OnCreateDevice(device_);
    ASSERT_EQ(0, g_back.bank.Load(7));
    g_effectsManager.Clear();
    g_effectsManager.OnCreateDevice(device_);
    ASSERT_EQ(0, g_effectsManager.LoadMedia(32));
  }

  void TearDown() override {
    g_morpher.Release();
    g_morpher.OnLostDevice();
    g_morpher.OnDestroyDevice();
    g_effectsManager.Clear();
    g_effectsManager.OnDestroyDevice();
    g_effectsManager.OnCreateDevice(nullptr);
    g_back.bank.OnDestroyDevice();
    g_back.bank.OnCreateDevice(nullptr);
    g_interfaceManager.OnDestroyDevice();
    g_interfaceManager.OnCreateDevice(nullptr);
    for (int i = 0; i < 3; ++i) g_fonts[i].OnDestroyDevice();
    FreeStringTable();
    boards_.clear();
    g_pSprite = savedSprite_;
    device_->Release();
    g_effectsOn = savedEffects_;
    std::copy(std::begin(savedExe_), std::end(savedExe_), g_exeFolder);
    std::copy(std::begin(savedTemp_), std::end(savedTemp_), g_tempFilePath);
    std::copy(std::begin(savedBlock_), std::end(savedBlock_), g_saveBlock);
    SetEdition(kBrakmereEdition);
  }

  CBoard* Board(int mode, const std::vector<std::string>& rows) {
    auto b = board_fixture::Make(mode, Rect, rows);
    if (!b) return nullptr;
    EXPECT_EQ(0, b->OnCreateDevice(device_));
    EXPECT_EQ(0, b->LoadMedia(43));
    b->interfaceBank = &g_interfaceManager.ingameBank;
    b->selectedPowerUp = -1;
    boards_.push_back(std::move(b));
    return boards_.back().get();
  }

  std::vector<RecordedSpriteCall> RecordHud(CBoard& b, float time = 1.0f) {
    sprite_.Clear();
    device_->ClearRecord();
    b.RenderHud(time);
    return sprite_.Draws();
  }
  std::vector<RecordedSpriteCall> Record(CBoard& b, float time = 1.0f) {
    sprite_.Clear();
    device_->ClearRecord();
    b.Render(time);
    return sprite_.Draws();
  }

  static std::optional<Source> Hud(int animation, int frame) {
    return SourceOf(g_interfaceManager.ingameBank, animation, frame);
  }

  platform::RecordingDevice* device_ = nullptr;
  platform::RecordingSprite sprite_;
  std::vector<std::unique_ptr<CBoard>> boards_;

 private:
  WCHAR savedExe_[MAX_PATH], savedTemp_[MAX_PATH];
  std::int32_t savedBlock_[kSaveBlockCapacity];
  ID3DXSprite* savedSprite_ = nullptr;
  unsigned char savedEffects_ = 0;
};

TEST_F(BoardRenderBTest, PiecesUseGameBsPicturesAndGlows) {
  CBoard* b = Board(Group, {"W S X B M K a G"});
  ASSERT_TRUE(b);
  b->levelState = Play;
  b->goalGlow = 1;
  Piece* wildcard = b->PieceAt(board_fixture::X(0), board_fixture::Y(0));
  Piece* bomb = b->PieceAt(board_fixture::X(3), board_fixture::Y(0));
  ASSERT_TRUE(wildcard && bomb);
  ASSERT_EQ(wildcard->type, 8);
  ASSERT_EQ(bomb->type, 10);
  wildcard->highlight = 0.5f;
  bomb->highlight = 0.5f;
  const auto draws = Record(*b);
  const CSpriteBank& bank = b->spriteBank;
  const int cells = b->cellAnimationBase;
  struct Expect {
    int animation, frame, count;
  };
  for (const Expect& e : {
           Expect{20, 0, 1}, Expect{20, 1, 1},  // the wildcard's overlay and ring
           Expect{cells + 1, 0, 1},             // the stone
           Expect{cells + 1, 1, 1},             // the fixed stone
           Expect{22, 0, 1}, Expect{22, 1, 1},  // the bomb and its turning glow
           Expect{23, 0, 1}, Expect{23, 1, 1},  // the multi-strike
           Expect{cells + 4, 0, 1},             // the block
           Expect{24, 0, 0}, Expect{25, 0, 0},  // nothing of game A's special rows
           Expect{10, 0, 2},  // the goal's glow and the highlighted wildcard's ring (a bomb gets none)
       }) {
    SCOPED_TRACE(testing::Message() << e.animation << "/" << e.frame);
    EXPECT_EQ(static_cast<int>(Showing(draws, SourceOf(bank, e.animation, e.frame)).size()), e.count);
  }
  // The highlighted bomb shows its blast area from the effects bank, scaled about 3.5 on a square
  // board.
  const auto blast = Showing(draws, SourceOf(g_effectsManager.Bank(), 24, 1));
  ASSERT_EQ(blast.size(), 1u);
  EXPECT_NEAR(std::hypot(blast[0].transform._11, blast[0].transform._12), 3.5f, 0.11f);
}

TEST_F(BoardRenderBTest, FadeSlidesTheTopBarUpAndTheBottomBarDown) {
  CBoard* b = Board(Group, {"abc", "cab"});
  ASSERT_TRUE(b);
  b->levelState = Play;
  b->shownProgress = 0.5f;
  b->boardFade = 0;
  const auto shown = RecordHud(*b);
  b->boardFade = 1;
  const auto out = RecordHud(*b);
  struct Part {
    int animation, frame;
    float dy;
  };
  // The top bar and its glass, the bottom bar, the shade and trim under it, the progress bar's
  // glass.
  for (const Part& p : {Part{1, 0, -170}, Part{1, 1, -170}, Part{0, 0, 150}, Part{0, 1, 330}, Part{0, 2, 330},
                        Part{0, 4, 150}, Part{2, 1, 560}}) {
    SCOPED_TRACE(testing::Message() << p.animation << "/" << p.frame);
    const auto a = Showing(shown, Hud(p.animation, p.frame));
    const auto z = Showing(out, Hud(p.animation, p.frame));
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(z.size(), 1u);
    EXPECT_FLOAT_EQ(z[0].position.x, a[0].position.x);
    EXPECT_FLOAT_EQ(z[0].position.y - a[0].position.y, p.dy);
  }
  // Slid out, the top bar lies wholly above the screen and the bottom bar below it.
  const auto top = Showing(out, Hud(1, 0));
  EXPECT_LE(top[0].position.y + static_cast<float>(top[0].src.bottom - top[0].src.top), 0.0f);
  EXPECT_GE(Showing(out, Hud(0, 0))[0].position.y, 600.0f);
  // The half-full progress bar starts half its height below its top, 47 pixels down, and moves with
  // the fade as well.
  const auto fill = Showing(shown, Hud(2, 0));
  ASSERT_EQ(fill.size(), 1u);
  const auto full = SourceOf(g_interfaceManager.ingameBank, 2, 0);
  const int height = full->rect.bottom - full->rect.top;
  EXPECT_EQ(fill[0].src.top - full->rect.top, height / 2);
  EXPECT_FLOAT_EQ(fill[0].position.x, 5.0f);
  EXPECT_FLOAT_EQ(fill[0].position.y, 47.0f + static_cast<float>(height / 2));
  EXPECT_FLOAT_EQ(Showing(out, Hud(2, 0))[0].position.y, 607.0f + static_cast<float>(height / 2));
}

TEST_F(BoardRenderBTest, ButtonsFillFromTheBottomLockAndPulseWhenReady) {
  // Group mode: thresholds 30, 35, 40, 45. Level 3 opens buttons 0 and 1.
  g_saveBlock[SaveSlot::Level] = 3;
  CBoard* b = Board(Group, {"abc", "cab"});
  ASSERT_TRUE(b);
  b->levelState = Play;
  b->shownCharges[0] = 15;  // half full: the upper 28 rows are cut away
  b->charges[1] = b->shownCharges[1] = 35;
  const auto draws = RecordHud(*b, 2.0f);
  const auto button0 = Showing(draws, Hud(0, 11));
  ASSERT_EQ(button0.size(), 1u);
  EXPECT_FLOAT_EQ(button0[0].position.x, 122.0f);
  EXPECT_FLOAT_EQ(button0[0].position.y, 543.0f + 28.0f);
  EXPECT_EQ(button0[0].src.bottom - button0[0].src.top, 28);
  // No grey empty button under the charged part.
  for (const auto& d : draws) EXPECT_NE(d.color, 0xFF666666u);
  // The locks of buttons 2 and 3, at their buttons' corners.
  const auto locks = Showing(draws, Hud(0, 16));
  ASSERT_EQ(locks.size(), 2u);
  EXPECT_FLOAT_EQ(locks[0].position.x, 122.0f + 136.0f);
  EXPECT_FLOAT_EQ(locks[1].position.x, 122.0f + 204.0f);
  EXPECT_FLOAT_EQ(locks[0].position.y, 543.0f);
  // The ready button 1 is drawn full, then again pulsing, with two faint glows of the effects bank.
  const auto button1 = Showing(draws, Hud(0, 12));
  ASSERT_EQ(button1.size(), 2u);
  EXPECT_EQ(button1[1].color, board_draw::Alpha(0.5f + 0.25f * (1.0f + std::sin(6.0f))));
  const auto glows = Showing(draws, SourceOf(g_effectsManager.Bank(), 0, 1));
  ASSERT_EQ(glows.size(), 2u);
  for (const auto& g : glows) {
    EXPECT_EQ(g.color, 0x55FFFFFFu);
    EXPECT_FLOAT_EQ(g.transform._41, 150.0f + 68.0f);
    EXPECT_FLOAT_EQ(g.transform._42, 570.0f);
  }
  EXPECT_NEAR(std::hypot(glows[0].transform._11, glows[0].transform._12), 1.3f, 1e-5f);
  EXPECT_NEAR(std::hypot(glows[1].transform._11, glows[1].transform._12), 1.4f, 1e-5f);
  // The icons: a piece of the level's colours on each button, scaled 0.65, at (115 + 68 i, 590).
  for (int i = 0; i < kPowerUpCount; ++i) {
    const auto icon = Showing(draws, SourceOf(b->spriteBank, 12 + b->colourPermutation[i], 0));
    ASSERT_FALSE(icon.empty()) << i;
    EXPECT_FLOAT_EQ(icon.back().transform._11, 0.65f);
    EXPECT_FLOAT_EQ(icon.back().transform._41, 115.0f + 68.0f * static_cast<float>(i));
    EXPECT_FLOAT_EQ(icon.back().transform._42, 590.0f);
  }
  // Nothing of the HUD in the results state.
  b->levelState = Results;
  EXPECT_TRUE(RecordHud(*b).empty());
}

TEST_F(BoardRenderBTest, ResultsPanelLanternsTableAndTheFigure) {
  ASSERT_EQ(0, g_morpher.OnCreateDevice(device_));
  ASSERT_EQ(0, g_morpher.OnResetDevice(device_));
  LoadMorpherMedia(g_morpher);
  ASSERT_GT(g_morpher.FrameCount(), 1);
  CBoard* b = Board(Group, {"abc", "cab"});
  ASSERT_TRUE(b);
  b->levelState = Results;
  b->subState = 0;
  b->stateTime = 0.5f;
  b->resultCount = 1;
  b->resultRows[0][0] = 33;
  b->resultRows[0][1] = 34;
  b->resultColours[0] = 0xFFFFFFFF;
  b->tallyDone = 1;
  ASSERT_TRUE(g_pStringTable);
  g_pStringTable->SetString(33, u"1234");
  g_pStringTable->SetString(34, u"56");

  const auto half = Record(*b);
  b->stateTime = 1.0f;
  b->subState = 1;
  const auto whole = Record(*b);
  // The lanterns close in by 25 pixels from each side at a = 0.5 and stand 50 in at a = 1.
  for (int frame = 0; frame < 2; ++frame) {
    const auto a = Showing(half, Hud(5, frame));
    const auto z = Showing(whole, Hud(5, frame));
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(z.size(), 1u);
    EXPECT_EQ(a[0].color, 0x7FFFFFFFu);
    EXPECT_FLOAT_EQ(z[0].position.x - a[0].position.x, frame == 0 ? 25.0f : -25.0f);
    EXPECT_FLOAT_EQ(a[0].position.y, z[0].position.y);
  }
  // The table: the label from x 150, the value right-aligned to x 620, on row y 150.
  float left = 1e9f, right = -1e9f, topY = 1e9f;
  for (const auto& d : half) {
    if (d.texture != g_fonts[0].Texture()) continue;
    left = std::min(left, d.position.x);
    right = std::max(right, d.position.x + static_cast<float>(d.src.right - d.src.left));
    topY = std::min(topY, d.position.y);
  }
  EXPECT_NEAR(left, 150.0f, 3.0f);
  EXPECT_NEAR(right, 620.0f, 3.0f);
  EXPECT_GE(topY, 150.0f);
  EXPECT_LT(topY, 150.0f + static_cast<float>(g_fonts[0].lineHeight));

  // The figure, drawn last at scale 0.4, turned 0.4 radians and moved to (1050, -400).
  b->stateTime = 0.5f;
  b->subState = 0;
  Record(*b);
  ASSERT_FALSE(device_->draws.empty());
  const auto& figure = device_->draws.back();
  EXPECT_EQ(figure.method, "DrawIndexedPrimitive");
  EXPECT_TRUE(figure.tween);
  EXPECT_EQ(figure.texture0, g_morpher.GetTexture());
  D3DXMATRIX s, r, t;
  D3DXMatrixScaling(&s, 0.4f, 0.4f, 0.4f);
  D3DXMatrixRotationY(&r, 0.4f);
  D3DXMatrixTranslation(&t, 1050.0f, -400.0f, 0.0f);
  const D3DXMATRIX want = s * r * t;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(figure.world.m[i][j], want.m[i][j], 1e-4f) << i << j;
  // The 2D states are back afterwards: the world transform is the identity again.
  const D3DMATRIX* lastWorld = nullptr;
  for (const auto& set : device_->transformSets) {
    if (set.state == D3DTS_WORLD) lastWorld = &set.matrix;
  }
  ASSERT_TRUE(lastWorld);
  EXPECT_EQ(std::memcmp(lastWorld, &g_identityMatrix, sizeof(D3DMATRIX)), 0);
}

}  // namespace
