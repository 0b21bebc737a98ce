// What a player reads and sees beside the play, in both games' built content: the results
// subtitle that stays up with the whole table, the map tips against the buttons they name, the
// letters of players' names in the alphabet, and every glyph of every font drawn with ink.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/bitmap_font.h"
#include "engine/edition.h"
#include "engine/globals.h"
#include "engine/interface_tables.h"
#include "engine/shared_sprite.h"
#include "engine/sprite_bank.h"
#include "engine/string_table.h"
#include "platform/d3dx9.h"
#include "platform/recording_device.h"
#include "tests/gl_frame_fixture.h"

namespace {

namespace fs = std::filesystem;

struct Game {
  const char* folder;
  const EditionData* edition;
  int fonts[4][2];      // media.sfp (record, picture) of fonts 0-3
  int resultsSubtitle;  // the line under the results title, up with the whole table
  int greeting;         // the main menu's greeting, followed by the player's name
  int mapBank;          // the chapter map's set
  int buttonAnimation;  // its buttons
  int playFrame;        // the Play button
  int modeFrames[2];    // the first and last play-mode buttons
  int shapeFrames[2];   // the first and last board-shape buttons
  int playHint;         // the hint that sends a new player to Play
  int choiceHint;       // the hint that explains the mode and shape buttons
};

const Game kGames[] = {
    {"brakmere",
     &kBrakmereEdition,
     {{59, 58}, {60, 61}, {62, 63}, {64, 65}},
     47,
     72,
     38,
     4,
     0,
     {5, 8},
     {2, 4},
     66,
     63},
    {"oltava",
     &kOltavaEdition,
     {{35, 34}, {36, 37}, {38, 39}, {40, 41}},
     40,
     61,
     23,
     3,
     4,
     {1, 3},
     {5, 7},
     65,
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

// The map's tips name the buttons where they are, and the arrow of the tip that sends a new player
// to Play ends inside the Play button.
TEST_P(PlayerView, MapTipsMeetTheButtonsTheyName) {
  const Game& g = GetParam();
  platform::RecordingDevice* device = platform::RecordingDevice::Create();
  CSpriteBank bank;
  bank.OnCreateDevice(device);
  ASSERT_EQ(0, bank.Load(g.mapBank));

  // The arrow's target point (the tip's end) of the Play hint.
  const WindowLayout hint = GetHintWindowLayout(g.playHint);
  ASSERT_NE(hint.table, nullptr);
  int arrows = 0;
  for (int i = 3; i + 7 <= hint.length && hint.table[i] != ControlType::End;) {
    const int type = TableControlType(hint.table[i]);
    ASSERT_GE(type, 0) << "hint " << g.playHint;
    if (type == ControlType::Arrow) {
      const float tx = static_cast<float>(hint.table[i + 4]), ty = static_cast<float>(hint.table[i + 5]);
      const SpriteBox play = Button(bank, g.buttonAnimation, g.playFrame);
      ASSERT_GT(play.width, 0);
      // The button is a disc filling its box but for a 3-pixel margin.
      const float cx = play.x + play.width / 2.0f, cy = play.y + play.height / 2.0f;
      const float r = play.width / 2.0f - 3.0f;
      EXPECT_LT(std::hypot(tx - cx, ty - cy), r) << "the arrow ends at (" << tx << ", " << ty
                                                 << "), the Play button is at (" << cx << ", " << cy << ")";
      ++arrows;
    }
    const int extra = ControlExtraCount(type);
    ASSERT_GE(extra, 0);
    i += 7 + extra;
  }
  EXPECT_GT(arrows, 0);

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
  const std::u16string names = u"ZoëÅsaSørenĐorđeŁukaszŐzeÿßÞórÇelikŞahinĞülŽofia";
  for (char16_t c : names) EXPECT_NE(g_pStringTable->CharToGlyph(c), kGlyphSpace) << std::hex << int(c);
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
