// What a player reads and sees beside the play, in both games' built content: the results
// subtitle that stays up with the whole table, the results figures beside the table, the map tips
// against the buttons they name, the letters of players' names in the alphabet, and every glyph of
// every font drawn with ink.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "board/board.h"
#include "engine/bitmap_font.h"
#include "engine/edition.h"
#include "engine/edition_roles.h"
#include "engine/globals.h"
#include "engine/interface_manager.h"
#include "engine/interface_tables.h"
#include "engine/shared_sprite.h"
#include "engine/sprite_bank.h"
#include "engine/string_table.h"
#include "game_b/morpher.h"
#include "platform/d3dx9.h"
#include "platform/recording_device.h"
#include "platform/recording_sprite.h"
#include "platform/win32.h"
#include "tests/gl_frame_fixture.h"
#include "tests/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

struct Game {
  const char* folder;
  const EditionData* edition;
  int fonts[4][2];      // media.sfp (record, picture) of fonts 0-3
  int interfaceBank;    // the interface set (the results figures of game A)
  int resultsSubtitle;  // the line under the results title, up with the whole table
  int greeting;         // the main menu's greeting, followed by the player's name
  int mapBank;          // the chapter map's set
  int buttonAnimation;  // its buttons
  int playFrame;        // the Play button
  int modeFrames[2];    // the first and last play-mode buttons
  int shapeFrames[2];   // the first and last board-shape buttons
  int playHint;         // the hint that sends a new player to Play
  int sharedArrowHint;  // a later map hint whose arrow ends where the Play hint's does
  int choiceHint;       // the hint that explains the mode and shape buttons
};

const Game kGames[] = {
    {"brakmere",
     &kBrakmereEdition,
     {{59, 58}, {60, 61}, {62, 63}, {64, 65}},
     54,
     47,
     72,
     38,
     4,
     0,
     {5, 8},
     {2, 4},
     66,
     64,
     63},
    {"oltava",
     &kOltavaEdition,
     {{35, 34}, {36, 37}, {38, 39}, {40, 41}},
     30,
     40,
     61,
     23,
     3,
     4,
     {1, 3},
     {5, 7},
     65,
     63,
     62},
};

class PlayerView : public ::testing::TestWithParam<Game> {
 protected:
  void SetUp() override {
    const Game& g = GetParam();
    const fs::path folder = fs::path(VQ_BIN_DIR) / g.folder;
    if (!fs::exists(folder / "Resources" / "media.sfp")) GTEST_SKIP() << "no built content";
    saved_.Save();
    SetEdition(*g.edition);
    glframe::SetFolder(g_exeFolder, folder.string() + "/");
    ASSERT_TRUE(LoadStringTable());
    ready_ = true;
  }
  void TearDown() override {
    if (!ready_) return;
    FreeStringTable();
    saved_.Restore();
    SetEdition(kBrakmereEdition);
  }

  static std::u16string Text(int id) {
    const GameString s = GetGameString(id);
    return std::u16string(s.text, s.text + s.length);
  }
  static bool Says(int id, const std::u16string& words) {
    return Text(id).find(words) != std::u16string::npos;
  }

  // The button's box on the screen (its frame's box: the buttons are placed absolutely).
  static SpriteBox Button(const CSpriteBank& bank, int animation, int frame) {
    const Composite* c = bank.GetAnimationComposite(animation, frame);
    return c ? c->box : SpriteBox{0, 0, 0, 0};
  }

  bool ready_ = false;

 private:
  glframe::SavedGlobals saved_;
};

// The subtitle stays under the title while the rows come in and the prompt "Click to continue"
// blinks below them: it must not ask for a click of its own.
TEST_P(PlayerView, ResultsSubtitleReadsAsASubtitle) {
  const Game& g = GetParam();
  EXPECT_GT(Text(g.resultsSubtitle).size(), 0u);
  EXPECT_FALSE(Says(g.resultsSubtitle, u"lick")) << "string " << g.resultsSubtitle;
  // The greeting suits a profile made a second ago as well as a returning player.
  EXPECT_FALSE(Says(g.greeting, u"back")) << "string " << g.greeting;
}

// A rectangle on the screen.
struct Box {
  float x0, y0, x1, y1;
  bool Meets(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};
std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "(" << b.x0 << ", " << b.y0 << ")-(" << b.x1 << ", " << b.y1 << ")";
}

// Where a point of a recorded draw lands on the 800 x 600 screen.
D3DXVECTOR2 OnScreen(const platform::RecordingDevice::DrawCall& d, const D3DXVECTOR3& p) {
  D3DXMATRIX world, view, projection, all;
  std::memcpy(&world, &d.world, sizeof(D3DMATRIX));
  std::memcpy(&view, &d.view, sizeof(D3DMATRIX));
  std::memcpy(&projection, &d.projection, sizeof(D3DMATRIX));
  D3DXMatrixMultiply(&all, &world, &view);
  D3DXMatrixMultiply(&all, &all, &projection);
  D3DXVECTOR4 h;
  D3DXVec3Transform(&h, &p, &all);
  return {(h.x / h.w + 1.0f) * 400.0f, (1.0f - h.y / h.w) * 300.0f};
}

// The boxes of the pictures a recording sprite was given, on the screen.
std::vector<Box> DrawnBoxes(const platform::RecordingSprite& sprite) {
  std::vector<Box> boxes;
  for (const platform::RecordedSpriteCall& c : sprite.Draws()) {
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    const float w = static_cast<float>(c.src.right - c.src.left),
                h = static_cast<float>(c.src.bottom - c.src.top);
    for (const auto& [cx, cy] : {std::pair{0.0f, 0.0f}, {w, 0.0f}, {0.0f, h}, {w, h}}) {
      const D3DXVECTOR3 p(c.position.x - c.center.x + cx, c.position.y - c.center.y + cy, 0.0f);
      D3DXVECTOR4 q;
      D3DXVec3Transform(&q, &p, &c.transform);
      b = {std::min(b.x0, q.x), std::min(b.y0, q.y), std::max(b.x1, q.x), std::max(b.y1, q.y)};
    }
    boxes.push_back(b);
  }
  return boxes;
}

// The figures beside the results table, drawn by the game at the end of their slide from the
// built content, stand clear of the panel that holds the table's rows and numbers, its frame's
// border and corners as the game draws them included. Game A's two portraits are sprites; game
// B's figure is the 3D spirit, in every one of its key frames (a blend lies between two of them).
TEST_P(PlayerView, ResultsFiguresStandClearOfTheTable) {
  const Game& g = GetParam();
  const ResultsRoles& r = Roles().results;
  // The rows lie inside the panel's box, from the label column to the value column.
  ASSERT_GE(400.0f + r.labelColumn, static_cast<float>(r.frameX));
  ASSERT_LE(400.0f + r.valueColumn, static_cast<float>(r.frameX + r.frameWidth));
  std::vector<Box> figures;
  platform::RecordingDevice* device = platform::RecordingDevice::Create();
  CBoard board;
  board.device = device;
  CSpriteBank& bank = g_interfaceManager.interfaceBank;
  bank.OnCreateDevice(device);
  ASSERT_EQ(0, bank.Load(g.interfaceBank));
  ID3DXSprite* savedSprite = g_pSprite;
  // The panel: every piece of its frame, drawn round the box.
  Box panel{1e9f, 1e9f, -1e9f, -1e9f};
  {
    platform::RecordingSprite sprite;
    g_pSprite = &sprite;
    sprite.Begin(0);
    g_interfaceManager.DrawFrame(r.frameAnimation, r.frameX, r.frameY, r.frameWidth, r.frameHeight, -1, 1.0f);
    sprite.End();
    g_pSprite = savedSprite;
    for (const Box& b : DrawnBoxes(sprite))
      panel = {std::min(panel.x0, b.x0), std::min(panel.y0, b.y0), std::max(panel.x1, b.x1),
               std::max(panel.y1, b.y1)};
  }
  ASSERT_LE(panel.x0, static_cast<float>(r.frameX));
  ASSERT_GE(panel.x1, static_cast<float>(r.frameX + r.frameWidth));
  if (!g.edition->isGameB) {
    platform::RecordingSprite sprite;
    g_pSprite = &sprite;
    sprite.Begin(0);
    board.RenderResultsFigures(1.0f);
    sprite.End();
    g_pSprite = savedSprite;
    figures = DrawnBoxes(sprite);
    EXPECT_EQ(figures.size(), 2u);
  } else {
    const fs::path scratch = ScratchDir("player_view");
    fs::create_directories(scratch);
    glframe::SetFolder(g_tempFilePath, (scratch / "data.tmp").string());
    SetMessageBoxHandlerForTests([](std::u16string, std::u16string, UINT) { return IDOK; });
    ASSERT_EQ(0, g_morpher.OnCreateDevice(device));
    ASSERT_EQ(0, g_morpher.OnResetDevice(device));
    LoadMorpherMedia(g_morpher);
    SetMessageBoxHandlerForTests(nullptr);
    const int frames = g_morpher.FrameCount();
    EXPECT_EQ(frames, 6);
    for (int f = 0; f < frames; ++f) {
      g_morpher.SetFramePair(f, (f + 1) % frames);
      device->ClearRecord();
      board.RenderResultsFigures(1.0f);
      ASSERT_EQ(device->draws.size(), 1u);
      const platform::RecordingDevice::DrawCall& d = device->draws[0];
      Box b{1e9f, 1e9f, -1e9f, -1e9f};
      for (UINT i = 0; i < d.vertexCount; ++i) {
        const D3DXVECTOR2 q = OnScreen(d, {d.FloatAt(i, 0), d.FloatAt(i, 4), d.FloatAt(i, 8)});
        b = {std::min(b.x0, q.x), std::min(b.y0, q.y), std::max(b.x1, q.x), std::max(b.y1, q.y)};
      }
      figures.push_back(b);
    }
    g_morpher.Release();
    g_morpher.OnLostDevice();
    g_morpher.OnDestroyDevice();
  }
  bank.OnDestroyDevice();
  ASSERT_FALSE(figures.empty());
  for (const Box& b : figures) {
    EXPECT_FALSE(b.Meets(panel)) << "a figure covers " << b << ", the results panel " << panel;
    // The figure stays on the screen.
    EXPECT_GE(b.x0, 0.0f) << b;
    EXPECT_LE(b.x1, 800.0f) << b;
  }
  board.device = nullptr;
  device->Release();
}

// The map's tips name the buttons where they are, and the arrow of the tip that sends a new player
// to Play ends inside the Play button.
TEST_P(PlayerView, MapTipsMeetTheButtonsTheyName) {
  const Game& g = GetParam();
  platform::RecordingDevice* device = platform::RecordingDevice::Create();
  CSpriteBank bank;
  bank.OnCreateDevice(device);
  ASSERT_EQ(0, bank.Load(g.mapBank));

  // The arrows' target points (the tips' ends) of the Play hint and of the later hint whose arrow
  // is the same: each ends inside the Play button, and the hint's text names it.
  const SpriteBox play = Button(bank, g.buttonAnimation, g.playFrame);
  ASSERT_GT(play.width, 0);
  for (const int id : {g.playHint, g.sharedArrowHint}) {
    const WindowLayout hint = GetHintWindowLayout(id);
    ASSERT_NE(hint.table, nullptr);
    int arrows = 0;
    for (int i = 3; i + 7 <= hint.length && hint.table[i] != ControlType::End;) {
      const int type = TableControlType(hint.table[i]);
      ASSERT_GE(type, 0) << "hint " << id;
      if (type == ControlType::TextBox || type == ControlType::TextBoxAlt) {
        EXPECT_TRUE(Says(hint.table[i + 6], u"Play")) << "hint " << id << ", string " << hint.table[i + 6];
      } else if (type == ControlType::Arrow) {
        const float tx = static_cast<float>(hint.table[i + 4]), ty = static_cast<float>(hint.table[i + 5]);
        // The button is a disc filling its box but for a 3-pixel margin.
        const float cx = play.x + play.width / 2.0f, cy = play.y + play.height / 2.0f;
        const float r = play.width / 2.0f - 3.0f;
        EXPECT_LT(std::hypot(tx - cx, ty - cy), r)
            << "hint " << id << ": the arrow ends at (" << tx << ", " << ty << "), the Play button is at ("
            << cx << ", " << cy << ")";
        ++arrows;
      }
      const int extra = ControlExtraCount(type);
      ASSERT_GE(extra, 0);
      i += 7 + extra;
    }
    EXPECT_GT(arrows, 0) << "hint " << id;
  }

  // Where the tip that explains the choice puts the two rows of buttons.
  auto span = [&](const int(&frames)[2], bool vertical) {
    const SpriteBox a = Button(bank, g.buttonAnimation, frames[0]);
    const SpriteBox b = Button(bank, g.buttonAnimation, frames[1]);
    return vertical ? std::pair{std::min(a.y, b.y), std::max(a.y + a.height, b.y + b.height)}
                    : std::pair{std::min(a.x, b.x), std::max(a.x + a.width, b.x + b.width)};
  };
  const auto shapesY = span(g.shapeFrames, true), modesY = span(g.modeFrames, true);
  const auto shapesX = span(g.shapeFrames, false), modesX = span(g.modeFrames, false);
  const int tip = GetHintWindowLayout(g.choiceHint).table[9];  // the text box's string
  const bool shapesAbove = shapesY.second <= modesY.first, shapesLeft = shapesX.second <= modesX.first;
  EXPECT_TRUE(Says(tip, u"board shape") && Says(tip, u"play mode")) << "string " << tip;
  if (Says(tip, u"on the left")) {
    EXPECT_TRUE(shapesLeft) << "string " << tip;
  }
  if (Says(tip, u"below") || Says(tip, u"at the bottom")) {
    EXPECT_TRUE(shapesAbove) << "string " << tip;
  }
  if (Says(tip, u"at the top") || Says(tip, u"above")) {
    EXPECT_TRUE(shapesAbove) << "string " << tip;
  }
  bank.OnDestroyDevice();
  device->Release();
}

// Names keep the letters they are typed with: the name box takes a letter only when the alphabet
// holds it.
TEST_P(PlayerView, AlphabetHoldsTheLettersOfPlayersNames) {
  const std::u16string names = u"ZoëÅsaÆbbeSørenĐorđeŁukaszŐzeŒlÿßÞórÇelikŞahinĞülŽofiaæœ";
  for (char16_t c : names) EXPECT_NE(g_pStringTable->CharToGlyph(c), kGlyphSpace) << std::hex << int(c);
  // Every letter of Latin-1 (the signs × and ÷ are not letters) and of Latin Extended-A.
  for (char16_t c : {u'\u00AA', u'\u00B5', u'\u00BA'})
    EXPECT_NE(g_pStringTable->CharToGlyph(c), kGlyphSpace) << std::hex << int(c);
  for (char16_t c = 0xC0; c <= 0x17F; ++c) {
    if (c == 0xD7 || c == 0xF7) continue;
    EXPECT_NE(g_pStringTable->CharToGlyph(c), kGlyphSpace) << std::hex << int(c);
  }
  // The space stays out: names are file names.
  EXPECT_EQ(g_pStringTable->CharToGlyph(u' '), kGlyphSpace);
}

// Every glyph of the alphabet, drawn by each of the four fonts through the real device, leaves
// ink inside its own cell.
TEST_P(PlayerView, EveryFontDrawsEveryLetter) {
  const Game& g = GetParam();
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* dev = nullptr;
  ID3DXSprite* sprite = nullptr;
  ASSERT_NO_FATAL_FAILURE(glframe::CreateDevice(d3d, dev));
  ASSERT_EQ(S_OK, D3DXCreateSprite(dev, &sprite));
  ID3DXSprite* savedSprite = g_pSprite;
  g_pSprite = sprite;
  ASSERT_NO_FATAL_FAILURE(glframe::LoadFonts(dev, g.fonts));
  const int letters = g_pStringTable->AlphabetSize();
  constexpr D3DCOLOR kClear = 0xFF000000u;
  for (int f = 0; f < 4; ++f) {
    CBitmapFont& font = g_fonts[f];
    ASSERT_EQ(font.GlyphCount(), letters) << "font " << f;
    // No letter is wider than the widest ASCII sign (the first 89 glyphs), so that the name boxes,
    // which hold their longest name in the widest sign, hold any name (Æ and Œ are condensed).
    int widestAscii = 0;
    for (int i = 0; i < 89; ++i) widestAscii = std::max(widestAscii, font.GlyphWidth(i));
    for (int i = 89; i < letters; ++i)
      EXPECT_LE(font.GlyphWidth(i), widestAscii) << "font " << f << " glyph " << i;
    int cellW = 0, cellH = 0;
    for (int i = 0; i < letters; ++i) {
      cellW = std::max(cellW, font.GlyphWidth(i) + 4);
      cellH = std::max(cellH, font.GlyphHeight(i) + 4);
    }
    const int columns = 800 / cellW, perFrame = columns * (600 / cellH);
    ASSERT_GT(perFrame, 0);
    for (int first = 0; first < letters; first += perFrame) {
      const int last = std::min(letters, first + perFrame);
      auto cell = [&](int i) {
        return std::pair{(i - first) % columns * cellW, (i - first) / columns * cellH};
      };
      const std::vector<D3DCOLOR> frame = glframe::Render2DFrame(dev, sprite, kClear, [&] {
        for (int i = first; i < last; ++i) {
          const auto [x, y] = cell(i);
          const WORD glyph = static_cast<WORD>(i);
          // Glyph tops at y + offset: the glyph's rectangle starts 2 pixels into its cell.
          font.DrawGlyphs(x + 2, y + 2 - font.GlyphOffset(i), &glyph, 1, 0xFFFFFFFFu, kFontTopNone, nullptr);
        }
      });
      ASSERT_EQ(frame.size(), 800u * 600u);
      for (int i = first; i < last; ++i) {
        const auto [x, y] = cell(i);
        int ink = 0;
        for (int py = y; py < y + cellH; ++py)
          for (int px = x; px < x + cellW; ++px)
            ink += glframe::Near(glframe::Pixel(frame, px, py), kClear, 40) ? 0 : 1;
        EXPECT_GT(ink, 0) << "font " << f << " glyph " << i;
      }
    }
  }
  glframe::ReleaseFonts(4);
  g_pSprite = savedSprite;
  sprite->Release();
  EXPECT_EQ(0u, dev->Release());
  d3d->Release();
}

INSTANTIATE_TEST_SUITE_P(BothGames, PlayerView, ::testing::ValuesIn(kGames),
                         [](const ::testing::TestParamInfo<Game>& info) {
                           return std::string(info.param.folder);
                         });

}  // namespace
