// The play screen's drawing, HUD and results table, recorded: boards written as text are drawn with
// game A's built sprite sets through a recording sprite and device, and the draws are checked by
// their source rectangles, positions, transforms and colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/board_draw.h"
#include "board/effects_manager.h"
#include "engine/bitmap_font.h"
#include "engine/device_callbacks.h"
#include "engine/globals.h"
#include "engine/interface_manager.h"
#include "engine/save_block.h"
#include "engine/settings.h"
#include "engine/shared_sprite.h"
#include "engine/string_table.h"
#include "engine/transitions.h"
#include "platform/recording_device.h"
#include "platform/recording_sprite.h"
#include "platform/winfile.h"
#include "scenes/back.h"
#include "tests/board_fixture.h"

namespace {

namespace fs = std::filesystem;
using board_fixture::Make;
using board_fixture::X;
using board_fixture::Y;

// A sprite that records like the recording sprite and also writes "Sprite::Draw" and
// "Sprite::Flush" into the device's call list, so that the order of draws, flushes and device
// state changes can be read in one list.
class LoggingSprite final : public ID3DXSprite {
 public:
  // The device is only borrowed. Draw and Flush push their names onto its call list, so the device
  // must outlive the sprite. TearDown keeps this by resetting the sprite before it releases the
  // device.
  explicit LoggingSprite(platform::RecordingDevice* device) : device_(device) {}
  ULONG AddRef() override { return rec.AddRef(); }
  ULONG Release() override { return rec.Release(); }
  HRESULT GetDevice(IDirect3DDevice9** device) override { return rec.GetDevice(device); }
  HRESULT GetTransform(D3DXMATRIX* transform) override { return rec.GetTransform(transform); }
  HRESULT SetTransform(const D3DXMATRIX* transform) override { return rec.SetTransform(transform); }
  HRESULT Begin(DWORD flags) override { return rec.Begin(flags); }
  // Exactly one "Sprite::Draw" entry is logged per call, before it is forwarded. BoardDraws relies
  // on this: it pairs the n-th such entry in the device's list with the n-th draw the recording
  // sprite kept.
  HRESULT Draw(IDirect3DTexture9* texture, const RECT* src, const D3DXVECTOR3* center,
               const D3DXVECTOR3* position, D3DCOLOR color) override {
    device_->calls.push_back("Sprite::Draw");
    return rec.Draw(texture, src, center, position, color);
  }
  // The flush-order test clears its pending flag on this entry. Without it, every state change
  // after a draw would count as one made with draws still queued.
  HRESULT Flush() override {
    device_->calls.push_back("Sprite::Flush");
    return rec.Flush();
  }
  HRESULT End() override { return rec.End(); }
  HRESULT OnLostDevice() override { return rec.OnLostDevice(); }
  HRESULT OnResetDevice() override { return rec.OnResetDevice(); }

  // Public so that the fixture and the tests can clear it and read its draws directly.
  platform::RecordingSprite rec;

 private:
  platform::RecordingDevice* device_;
};

// Writes UTF-16 units and a terminator into a MAX_PATH buffer. A path of n units uses n + 1 slots,
// so the assertion requires n < MAX_PATH. On failure the assertion returns at once and leaves dst
// as it was.
void SetFolder(WCHAR* dst, const std::string& s) {
  const std::u16string w = FromUtf8(s);
  ASSERT_LT(w.size(), static_cast<size_t>(MAX_PATH));
  std::copy(w.begin(), w.end(), dst);
  dst[w.size()] = 0;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class BoardRenderTest : public ::testing::Test {
 protected:
  // Each global this test overwrites (exe folder, save block, sprite pointer, effects flag) is
  // saved first, and TearDown copies it back. The exe folder is pointed at the built "brakmere"
  // content before anything is loaded.
  void SetUp() override {
    std::copy(std::begin(g_exeFolder), std::end(g_exeFolder), savedExe_);
    std::copy(std::begin(g_saveBlock), std::end(g_saveBlock), savedBlock_);
    savedSprite_ = g_pSprite;
    savedEffects_ = g_effectsOn;
    SetFolder(g_exeFolder, (fs::path(VQ_BIN_DIR) / "brakmere").string() + "/");
    // With the block zeroed, every save slot reads 0 (level 0, for example) unless a test sets it.
    std::memset(g_saveBlock, 0, sizeof g_saveBlock);
    g_effectsOn = 1;
    g_mouseX = g_mouseY = 0;
    ResetRenderGlobals();
    ResetScreenQuad();

    device_ = platform::RecordingDevice::Create();
    sprite_ = std::make_unique<LoggingSprite>(device_);
    g_pSprite = sprite_.get();
    sprite_->Begin(0x10 | 0x04);
    ASSERT_TRUE(LoadStringTable());
    // Each font takes a pair of entries. Font 0 is the one whose texture the results tests count
    // as text.
    const int fontEntries[3][2] = {{59, 58}, {60, 61}, {62, 63}};
    for (int i = 0; i < 3; ++i) {
      g_fonts[i].OnCreateDevice(device_);
      ASSERT_EQ(0, g_fonts[i].Load(fontEntries[i][0], fontEntries[i][1], nullptr));
    }
    ASSERT_EQ(0, g_interfaceManager.OnCreateDevice(device_));
    ASSERT_EQ(0, g_interfaceManager.LoadIngameSprites(49));
    ASSERT_EQ(0, g_interfaceManager.LoadInterfaceSprites(54));
    g_back.bank.OnCreateDevice(device_);
    ASSERT_EQ(0, g_back.bank.Load(21));
    g_effectsManager.Clear();
    // Cleared so that particles left over from an earlier test do not inflate the counts in the
    // burst test.
    g_effectsManager.OnCreateDevice(device_);
  }

  // Boards are destroyed before the sprite and device they were handed. g_pSprite is restored
  // before sprite_ is reset, so the global never points at a freed sprite.
  void TearDown() override {
    g_effectsManager.Clear();
    g_effectsManager.OnCreateDevice(nullptr);
    g_back.bank.OnDestroyDevice();
    g_back.bank.OnCreateDevice(nullptr);
    g_interfaceManager.OnDestroyDevice();
    g_interfaceManager.OnCreateDevice(nullptr);
    for (int i = 0; i < 3; ++i) g_fonts[i].OnDestroyDevice();
    FreeStringTable();
    boards_.clear();
    g_pSprite = savedSprite_;
    sprite_.reset();
    device_->Release();
    g_effectsOn = savedEffects_;
    std::copy(std::begin(savedExe_), std::end(savedExe_), g_exeFolder);
    std::copy(std::begin(savedBlock_), std::end(savedBlock_), g_saveBlock);
  }

  // A board from text with the board set loaded and the recording device handed to it.
  CBoard* Board(int mode, int shape, const std::vector<std::string>& rows) {
    // Make returns null for text it cannot build, and that null is passed on to the test's own
    // assertion. The checks below are EXPECTs, so a failed load still returns the board.
    auto b = Make(mode, shape, rows);
    if (!b) return nullptr;
    EXPECT_EQ(0, b->OnCreateDevice(device_));
    EXPECT_EQ(0, b->LoadMedia(67));
    // HUD drawing takes its pictures from the ingame bank through this pointer.
    b->interfaceBank = &g_interfaceManager.ingameBank;
    boards_.push_back(std::move(b));
    return boards_.back().get();
  }

  // Both records are cleared, so Draws() and device_->calls hold only what this one Render call
  // produced.
  void Record(CBoard& b, float time = 1.0f) {
    sprite_->rec.Clear();
    device_->ClearRecord();
    b.Render(time);
  }
  void RecordHud(CBoard& b, float time = 1.0f) {
    sprite_->rec.Clear();
    device_->ClearRecord();
    b.RenderHud(time);
  }

  std::vector<platform::RecordedSpriteCall> Draws() const { return sprite_->rec.Draws(); }

  // The draws made while the board's own world transform was set: between the device's first and
  // second world changes of a frame.
  std::vector<platform::RecordedSpriteCall> BoardDraws() const {
    // Walks the device's call list and counts SetTransform entries. A Sprite::Draw is kept only
    // while exactly one has been seen. For example, in [Draw, SetTransform, Draw, Draw,
    // SetTransform, Draw] only draws 1 and 2 (counting from 0) are kept. The draw < all.size()
    // guard stops a longer call list from indexing past the recorded draws.
    const std::vector<platform::RecordedSpriteCall> all = Draws();
    std::vector<platform::RecordedSpriteCall> out;
    int transforms = 0;
    std::size_t draw = 0;
    for (const std::string& call : device_->calls) {
      if (call == "SetTransform") ++transforms;
      if (call != "Sprite::Draw") continue;
      if (transforms == 1 && draw < all.size()) out.push_back(all[draw]);
      ++draw;
    }
    return out;
  }

  // Texture and source rectangle of the first piece of a frame of a bank.
  struct Source {
    IDirect3DTexture9* texture;
    RECT rect;
  };
  // Looks only at the first piece of the frame. It returns nullopt when the frame, its pieces, the
  // piece or its image rectangle cannot be found. Shows then treats nullopt as matching nothing,
  // so a missing frame counts as zero draws rather than failing.
  static std::optional<Source> SourceOf(const CSpriteBank& bank, int animation, int frame) {
    const Composite* c = bank.GetAnimationComposite(animation, frame);
    if (!c || c->pieces.empty()) return std::nullopt;
    const SpritePiece* piece = bank.GetPiece(c->pieces[0]);
    const ImageRect* rect = piece ? bank.GetImageRect(piece->imageRect) : nullptr;
    if (!rect) return std::nullopt;
    return Source{bank.Textures().GetTexture(rect->textureIndex), rect->source};
  }
  static bool Shows(const platform::RecordedSpriteCall& d, const std::optional<Source>& s) {
    // All four edges must match, so a draw of a cropped frame is not counted as that frame.
    return s && d.texture == s->texture && SameRect(d.src, s->rect);
  }
  static int Count(const std::vector<platform::RecordedSpriteCall>& draws, const std::optional<Source>& s) {
    return static_cast<int>(
        std::count_if(draws.begin(), draws.end(), [&](const auto& d) { return Shows(d, s); }));
  }
  // Gathers every texture of a bank so that a draw can be attributed to the bank it came from.
  static std::set<IDirect3DTexture9*> TexturesOf(CSpriteBank& bank) {
    std::set<IDirect3DTexture9*> out;
    for (int i = 0; i < bank.Textures().Count(); ++i) out.insert(bank.Textures().GetTexture(i));
    return out;
  }

  platform::RecordingDevice* device_ = nullptr;
  std::unique_ptr<LoggingSprite> sprite_;
  std::vector<std::unique_ptr<CBoard>> boards_;

 private:
  WCHAR savedExe_[MAX_PATH];
  std::int32_t savedBlock_[kSaveBlockCapacity];
  ID3DXSprite* savedSprite_ = nullptr;
  unsigned char savedEffects_ = 0;
};

TEST_F(BoardRenderTest, FadeOneHidesTheBoardAndSlidesTheHudOut) {
  CBoard* b = Board(Chain, Rect, {"a1 b S", "c K dl", "B M T"});
  ASSERT_NE(nullptr, b);
  const CSpriteBank& hud = g_interfaceManager.ingameBank;
  const auto bottomBar = SourceOf(hud, 0, 1), column = SourceOf(hud, 0, 0), glass = SourceOf(hud, 0, 3);
  const auto button0 = SourceOf(hud, 0, 11);
  // Returns the first matching draw's position. If none matches it adds a failure and returns (0,
  // 0).
  auto positionOf = [&](const std::optional<Source>& s) {
    for (const auto& d : Draws())
      if (Shows(d, s)) return std::pair{d.position.x, d.position.y};
    ADD_FAILURE() << "part not drawn";
    return std::pair{0.0f, 0.0f};
  };
  b->boardFade = 0;
  RecordHud(*b);
  const auto bar0 = positionOf(bottomBar), column0 = positionOf(column), glass0 = positionOf(glass),
             buttonAt0 = positionOf(button0);
  b->boardFade = 1;
  RecordHud(*b);
  const auto bar1 = positionOf(bottomBar), column1 = positionOf(column), glass1 = positionOf(glass),
             buttonAt1 = positionOf(button0);
  // At fade 1 the bottom bar and the first button drop 70 pixels. The column and its glass move
  // 190 pixels left, with their height unchanged.
  EXPECT_EQ(bar1.first, bar0.first);
  EXPECT_EQ(bar1.second, bar0.second + 70);
  EXPECT_EQ(buttonAt1.second, buttonAt0.second + 70);
  EXPECT_EQ(column1.first, column0.first - 190);
  EXPECT_EQ(glass1.first, glass0.first - 190);
  EXPECT_EQ(column1.second, column0.second);

  // The board itself is fully transparent: borders, cells, layers, stones, blocks, locks, specials.
  Record(*b);
  const auto board = BoardDraws();
  // Requiring more than 20 draws keeps the alpha check below from passing on an empty or nearly
  // empty list.
  ASSERT_GT(board.size(), 20u);
  for (const auto& d : board) EXPECT_EQ(0u, d.color >> 24) << std::hex << d.color;
}

TEST_F(BoardRenderTest, HexBoardWithAnOddColumnCountDrawsEveryColumnOnceEvenColumnsFirst) {
  // The fixture builds seven columns from four characters of text. ClearBorders leaves only cell
  // and piece draws to map.
  CBoard* b = Board(Chain, Hex, {"____", "____"});
  ASSERT_NE(nullptr, b);
  ASSERT_EQ(7, b->columns);
  b->ClearBorders();
  Record(*b);
  std::vector<std::pair<int, int>> cells;
  for (const auto& d : BoardDraws()) {
    // Maps each draw back to a cell. Odd columns sit lower by oddColumnOffset, so that offset is
    // removed before dividing by rowStep. For example, a draw at x = 3·columnStep, y =
    // oddColumnOffset + rowStep maps to (3, 1).
    const int x = static_cast<int>(d.position.x) / b->columnStep;
    const int y = (static_cast<int>(d.position.y) - ((x & 1) ? b->oddColumnOffset : 0)) / b->rowStep;
    cells.push_back({x, y});
  }
  // The text's four columns land in columns 2 to 5 and its two rows in rows 1 and 2. In each row
  // the even columns come before the odd ones.
  const std::vector<std::pair<int, int>> expected = {{2, 1}, {4, 1}, {3, 1}, {5, 1},
                                                     {2, 2}, {4, 2}, {3, 2}, {5, 2}};
  EXPECT_EQ(expected, cells);
}

TEST_F(BoardRenderTest, LockOverlaysFrameTheLockedPiece) {
  for (int lock : {1, 2}) {
    // "l" and "L" give lock 1 and lock 2.
    CBoard* b = Board(Chain, Rect, {lock == 1 ? "cl a" : "cL a"});
    ASSERT_NE(nullptr, b);
    b->ClearBorders();
    Record(*b);
    const auto board = BoardDraws();
    // Lock 1 uses frames 0 (under) and 1 (over) of animation 11, and lock 2 uses frames 2 and 3.
    // Colour "c" is expected at animation 12 + 2.
    const auto under = SourceOf(b->spriteBank, 11, 2 * lock - 2), piece = SourceOf(b->spriteBank, 12 + 2, 0),
               over = SourceOf(b->spriteBank, 11, 2 * lock - 1);
    auto at = std::find_if(board.begin(), board.end(), [&](const auto& d) { return Shows(d, piece); });
    ASSERT_NE(at, board.end()) << "lock " << lock;
    // Ensures at - 1 and at + 1 can be dereferenced below.
    ASSERT_NE(at, board.begin());
    ASSERT_NE(at + 1, board.end());
    EXPECT_TRUE(Shows(*(at - 1), under)) << "lock " << lock;
    EXPECT_TRUE(Shows(*(at + 1), over)) << "lock " << lock;
  }
}

TEST_F(BoardRenderTest, EntryScaleDrawsThePieceScaledAndANegativeOneAtScaleZero) {
  // Negative scales are drawn at 0 rather than skipped or mirrored. Scale 0 still produces a draw,
  // which the assertion on the found draw below requires.
  const struct { float entryScale, drawn; } cases[] = {{-0.5f, 0.0f}, {0.0f, 0.0f}, {0.5f, 0.5f}};
  for (const auto& c : cases) {
    CBoard* b = Board(Chain, Rect, {"d"});
    ASSERT_NE(nullptr, b);
    Piece* p = b->PieceAt(X(0), Y(0));
    p->entryScale = c.entryScale;
    Record(*b);
    const auto piece = SourceOf(b->spriteBank, 12 + 3, 0);
    const auto board = BoardDraws();
    auto at = std::find_if(board.begin(), board.end(), [&](const auto& d) { return Shows(d, piece); });
    ASSERT_NE(at, board.end()) << c.entryScale;
    EXPECT_FLOAT_EQ(c.drawn, at->transform._11) << c.entryScale;
    EXPECT_FLOAT_EQ(c.drawn, at->transform._22) << c.entryScale;
    // The translation does not depend on the scale: it is the board origin plus the piece's
    // offset.
    EXPECT_FLOAT_EQ(b->originX + p->x, at->transform._41);
    EXPECT_FLOAT_EQ(b->originY + p->y, at->transform._42);
  }
}

TEST_F(BoardRenderTest, PowerUpButtonsUnlockEveryThreeLevels) {
  CBoard* b = Board(Chain, Rect, {"ab"});
  ASSERT_NE(nullptr, b);
  const auto lock = SourceOf(g_interfaceManager.ingameBank, 0, 15);
  auto lockedButtons = [&] {
    std::vector<int> out;
    for (const auto& d : Draws())
      if (Shows(d, lock)) out.push_back((static_cast<int>(d.position.x) + 7 - 132) / 68);
    return out;
  };
  // At level 8 only button 3 is locked, at level 9 none are, and at level 0 buttons 1 to 3 are
  // locked. Button 0 is never locked in these cases.
  g_saveBlock[SaveSlot::Level] = 8;
  RecordHud(*b);
  EXPECT_EQ(std::vector<int>({3}), lockedButtons());
  g_saveBlock[SaveSlot::Level] = 9;
  RecordHud(*b);
  EXPECT_EQ(std::vector<int>(), lockedButtons());
  g_saveBlock[SaveSlot::Level] = 0;
  RecordHud(*b);
  EXPECT_EQ(std::vector<int>({1, 2, 3}), lockedButtons());
}

TEST_F(BoardRenderTest, ResultsStateDrawsThePanelButNoBoardAndNoHud) {
  CBoard* b = Board(Chain, Rect, {"ab", "ca"});
  ASSERT_NE(nullptr, b);
  b->levelState = Results;
  b->subState = 1;
  b->resultCount = 1;
  b->resultRows[0][0] = 42;
  b->resultRows[0][1] = 36;
  b->resultColours[0] = 0xFFFFFFFFu;
  b->tallyDone = 1;
  Record(*b);
  const auto boardTextures = TexturesOf(b->spriteBank);
  const auto hudTextures = TexturesOf(g_interfaceManager.ingameBank);
  const auto uiTextures = TexturesOf(g_interfaceManager.interfaceBank);
  int panel = 0, text = 0;
  // No draw may use a board or HUD texture. Interface-bank draws count as the panel and font-0
  // draws as text.
  for (const auto& d : Draws()) {
    EXPECT_EQ(0u, boardTextures.count(d.texture));
    EXPECT_EQ(0u, hudTextures.count(d.texture));
    panel += static_cast<int>(uiTextures.count(d.texture));
    text += d.texture == g_fonts[0].Texture() ? 1 : 0;
  }
  EXPECT_GT(panel, 3);  // frame and figures
  EXPECT_GT(text, 3);   // the row's label and value
  // The veil: the screen quad in half-transparent black.
  ASSERT_EQ(1u, device_->draws.size());
  EXPECT_EQ(kScreenVertexFvf, device_->draws[0].fvf);
  EXPECT_EQ(0x7F000000u, device_->draws[0].DwordAt(0, 16));
}

TEST_F(BoardRenderTest, SpriteIsFlushedBeforeEveryBlendOrWorldChange) {
  CBoard* b = Board(Chain, Rect, {"aaaaaa", "abcdab", "aaWBab"});
  ASSERT_NE(nullptr, b);
  // A chain long enough for the bomb preview, a hinted piece, a combo flash and a ready button.
  for (int i = 0; i < 6; ++i) b->selection.push_back(b->PieceAt(X(i), Y(0)));
  b->PieceAt(X(1), Y(1))->highlight = 0.5f;
  b->comboFlash = 0.5f;
  b->comboLamps[0] = 1;
  b->charges[0] = b->shownCharges[0] = 100;
  b->selectedPowerUp = -1;
  g_saveBlock[SaveSlot::TimedPlay] = 1;
  // Any render-state change, transform change or DrawPrimitiveUP that comes after a Sprite::Draw
  // with no Sprite::Flush in between fails. More than 3 changes are required so the check cannot
  // pass vacuously.
  auto check = [&](const char* what) {
    bool pending = false;
    int changes = 0;
    for (const std::string& call : device_->calls) {
      if (call == "Sprite::Draw") pending = true;
      if (call == "Sprite::Flush") pending = false;
      if (call == "SetRenderState" || call == "SetTransform" || call == "DrawPrimitiveUP") {
        EXPECT_FALSE(pending) << what << ": " << call << " with sprite draws queued";
        ++changes;
      }
    }
    EXPECT_GT(changes, 3) << what;
  };
  // Something of the background is queued when the board starts drawing.
  const auto queued = SourceOf(b->spriteBank, 12, 0);
  ASSERT_TRUE(queued);
  // One draw is queued before Render, so even Render's very first state change has to flush the
  // sprite.
  auto frame = [&] {
    sprite_->rec.Clear();
    device_->ClearRecord();
    const D3DXVECTOR3 at(0, 0, 0);
    g_pSprite->Draw(queued->texture, &queued->rect, nullptr, &at, 0xFFFFFFFFu);
    b->Render(1.0f);
  };
  frame();
  check("play");
  // A results frame with no rows still changes states (veil, panel), and those changes must flush
  // too.
  b->levelState = Results;
  b->resultCount = 0;
  frame();
  check("results");
}

TEST_F(BoardRenderTest, LookupsOutsideTheirTablesDrawNothing) {
  CBoard* b = Board(Chain, Rect, {"a W", "G a"});
  ASSERT_NE(nullptr, b);
  b->ClearBorders();
  // A cell kind beyond the cell pictures: the cell draws nothing, its piece still does.
  b->cells[X(0)][Y(0)].kind = 200;
  // A wildcard with no colours in play and a cycle beyond the permutation.
  b->colourCount = 0;
  b->PieceAt(X(1), Y(0))->wildcardCycle = 57.5f;
  // A level whose artefact the background set does not hold.
  g_saveBlock[SaveSlot::Level] = -4;
  // A game mode outside the charge table: no button counts as charged.
  b->mode = 9;
  b->charges[0] = b->shownCharges[0] = 1000;
  Record(*b);
  const auto board = BoardDraws();
  const auto cell = SourceOf(b->spriteBank, b->cellAnimationBase, 0);
  EXPECT_EQ(3, Count(board, cell));  // the three other cells
  // The two "a" pieces. The wildcard adds nothing here, and the check below shows colours 1 to 9
  // are absent.
  EXPECT_EQ(2, Count(board, SourceOf(b->spriteBank, 12, 0)));
  for (int t = 1; t < 10; ++t) EXPECT_EQ(0, Count(board, SourceOf(b->spriteBank, 12 + t, 0))) << t;
  // The goal draws its glow only.
  EXPECT_EQ(1, Count(board, SourceOf(b->spriteBank, 10, 0)));
  const auto hud = Draws();
  EXPECT_EQ(0, Count(hud, SourceOf(g_interfaceManager.ingameBank, 0, 16)));
  for (const auto& d : hud) {
    if (Shows(d, SourceOf(g_interfaceManager.ingameBank, 0, 11))) {
      EXPECT_EQ(0xFF666666u, d.color);
    }
  }
}

class ResultsTableTest : public BoardRenderTest {
 protected:
  // All 15 rows are filled whatever resultCount is, so a count beyond it can still read defined
  // rows. Labels cycle through 42 to 51 and every value is 36. Each colour differs by the row
  // index (row 2 is 0xFF102032), so a glyph's colour tells which row it belongs to.
  CBoard* Table(int rows) {
    CBoard* b = Board(Chain, Rect, {"a"});
    if (!b) return nullptr;
    b->levelState = Results;
    b->resultCount = rows;
    for (int i = 0; i < 15; ++i) {
      b->resultRows[i][0] = 42 + i % 10;
      b->resultRows[i][1] = 36;
      b->resultColours[i] = 0xFF102030u + static_cast<std::uint32_t>(i);
    }
    return b;
  }
  // The colours of the font-0 glyph draws, in order.
  std::vector<std::uint32_t> TextColours() const {
    std::vector<std::uint32_t> out;
    for (const auto& d : Draws())
      if (d.texture == g_fonts[0].Texture()) out.push_back(d.color);
    return out;
  }
};

TEST_F(ResultsTableTest, FiveRowsRevealInFiveThirdsOfASecondWithABurstForRowsOneToFour) {
  CBoard* b = Table(5);
  ASSERT_NE(nullptr, b);
  // Steps at 60 frames per second until the tally finishes, with a cap of 200 frames. About 100
  // frames, or 5/3 s, means one third of a second per row. A growing particle count marks a burst.
  const float dt = 1.0f / 60.0f;
  int frames = 0, bursts = 0;
  std::vector<float> burstRows;
  while (!b->tallyDone && frames < 200) {
    const std::size_t before = g_effectsManager.SpriteParticles().size();
    b->UpdateResults(400, 150, dt, 0);
    ++frames;
    if (g_effectsManager.SpriteParticles().size() > before) {
      ++bursts;
      burstRows.push_back(b->resultsShown);
    }
  }
  EXPECT_NEAR(frames, 100, 1);
  EXPECT_EQ(4, bursts);
  // Once the tally finishes, resultsShown is back at 0. A further one-second update changes
  // neither it nor the particles.
  EXPECT_EQ(0.0f, b->resultsShown);
  // Once done, nothing more happens.
  const std::size_t particles = g_effectsManager.SpriteParticles().size();
  b->UpdateResults(400, 150, 1.0f, 0);
  EXPECT_EQ(0.0f, b->resultsShown);
  EXPECT_EQ(particles, g_effectsManager.SpriteParticles().size());
}

TEST_F(ResultsTableTest, RowsDrawAtFullColourWhenTalliedAndTheIncomingRowFadesIn) {
  CBoard* b = Table(3);
  ASSERT_NE(nullptr, b);
  b->tallyDone = 1;
  b->resultsShown = 1.5f;  // ignored once tallied
  sprite_->rec.Clear();
  b->RenderResults(400, 170, 0);
  std::set<std::uint32_t> colours;
  for (std::uint32_t c : TextColours()) colours.insert(c);
  EXPECT_EQ(std::set<std::uint32_t>({0xFF102030u, 0xFF102031u, 0xFF102032u}), colours);
  // Every draw, text or not, is at scale 1 once the tally is done.
  for (const auto& d : Draws()) EXPECT_FLOAT_EQ(1.0f, d.transform._11);

  // Half-way into row 1: row 0 in full, row 1 at half alpha and scale 1.2.
  b->tallyDone = 0;
  b->resultsShown = 1.5f;
  sprite_->rec.Clear();
  b->RenderResults(400, 170, 0);
  colours.clear();
  for (std::uint32_t c : TextColours()) colours.insert(c);
  // Row 1 is half revealed: 0.5 × 255 = 127.5 truncates to 0x7F. Row 2 is not drawn at all.
  EXPECT_EQ(std::set<std::uint32_t>({0xFF102030u, 0x7F102031u}), colours);
  bool scaled = false;
  for (const auto& d : Draws()) scaled |= std::abs(d.transform._11 - 1.2f) < 1e-5f;
  EXPECT_TRUE(scaled);
}

TEST_F(ResultsTableTest, RowsFromOutsideTheirRangesDrawNothingBadly) {
  CBoard* b = Table(2);
  ASSERT_NE(nullptr, b);
  b->tallyDone = 1;
  // Label ids the string table does not hold read as empty: only the values are drawn.
  b->resultRows[0][0] = -3;
  b->resultRows[1][0] = 100000;
  sprite_->rec.Clear();
  b->RenderResults(400, 170, 0);
  // The counts assume one font-0 draw per character of string 36, the value shown in every row.
  const int valueGlyphs = GetGameString(36).length;
  ASSERT_GT(valueGlyphs, 0);
  EXPECT_EQ(static_cast<std::size_t>(2 * valueGlyphs), TextColours().size());
  // A row count beyond the table draws the table's 15 rows.
  b->resultCount = 40;
  for (auto& row : b->resultRows) row[0] = 36;
  sprite_->rec.Clear();
  b->RenderResults(400, 170, 0);
  // 15 rows with a label and a value each, both string 36, give 30 × valueGlyphs draws.
  EXPECT_EQ(static_cast<std::size_t>(30 * valueGlyphs), TextColours().size());
}

// Opacity is clamped to [0, 1], scaled by 255 and truncated into the top byte over the colour's
// low 24 bits, which default to white. For example, 0.5 gives 0x7F, −2 and NaN give 0, and 7 gives
// 0xFF, replacing the colour's own 0xAA.
TEST(BoardDrawColours, AlphaIsTheTruncatedOpacityOverTheColour) {
  EXPECT_EQ(0xFFFFFFFFu, board_draw::Alpha(1.0f));
  EXPECT_EQ(0x7F000000u, board_draw::Alpha(0.5f, 0));
  EXPECT_EQ(0x00FFB233u, board_draw::Alpha(-2.0f, 0xFFB233u));
  EXPECT_EQ(0xFF123456u, board_draw::Alpha(7.0f, 0xAA123456u));
  EXPECT_EQ(0x00FFFFFFu, board_draw::Alpha(std::nanf("")));
}

}  // namespace
