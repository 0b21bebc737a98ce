// Bitmap fonts: loading the glyph table from a font record, run widths, aligned, clipped, scaled
// and wrapped drawing through a recording sprite.
#include "engine/bitmap_font.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/formats/sprite_set_format.h"
#include "engine/formats/string_format.h"
#include "engine/shared_sprite.h"
#include "engine/string_table.h"
#include "platform/recording_device.h"
#include "platform/recording_sprite.h"
#include "tests/d3dx_image_files.h"
#include "tests/resource_test_fixture.h"

namespace {

using formats::SpriteSetSource;

struct Glyph {
  int x, y, w, h, offset;
};

// Glyph 0: 30 wide; glyph 1 ("a"): 12 wide; glyph 2 ("b"): 8 wide, 16 high, the tallest.
const std::vector<Glyph> kGlyphs = {{0, 0, 30, 14, 0}, {40, 0, 12, 10, 3}, {60, 4, 8, 16, -2}};
constexpr WORD A = 1, B = 2, SP = kGlyphSpace, BR = kGlyphLineBreak;

std::vector<std::uint8_t> FontRecord(const std::vector<Glyph>& glyphs, int pieces, bool extra = false) {
  SpriteSetSource s;
  s.flags = formats::kSsImageRects | formats::kSsPieces | (extra ? formats::kSsPieceExtra : 0);
  s.wordMask = formats::kSfRect | formats::kSfPieceRect;
  s.byteMask = formats::kSfPieceOffset | formats::kSfPieceExtra;
  for (const Glyph& g : glyphs) s.rects.push_back({0, g.x, g.y, g.w, g.h});
  for (int i = 0; i < pieces; ++i)
    s.pieces.push_back({i, 0, i < static_cast<int>(glyphs.size()) ? glyphs[i].offset : 7, 9});
  std::vector<std::uint8_t> out;
  EXPECT_TRUE(formats::WriteSpriteSet(s, out));
  return out;
}

class BitmapFontTest : public ResourceFolderTest {
 protected:
  void SetUp() override {
    ResourceFolderTest::SetUp();
    dev = platform::RecordingDevice::Create();
    font.OnCreateDevice(dev);
    savedSprite = g_pSprite;
    g_pSprite = &sprite;
    sprite.Begin(0);
  }
  void TearDown() override {
    g_pSprite = savedSprite;
    font.OnDestroyDevice();
    EXPECT_EQ(dev->Release(), 0u);
    ResourceFolderTest::TearDown();
  }

  // Writes media.sfp with the record at entry 1 and a picture at entry 0.
  void WriteMedia(const std::vector<std::uint8_t>& record) {
    WritePack("media.sfp",
              {{"picture", d3dx_test::MakePngRgba(4, 4, std::vector<std::uint32_t>(16, 0xFFFFFFFF))},
               {"font", record}});
  }
  IDirect3DTexture9* NewTexture() {
    IDirect3DTexture9* t = nullptr;
    EXPECT_EQ(dev->CreateTexture(128, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    return t;
  }
  // Loads the standard test font with its own texture.
  void LoadStandard(int spacing = -1) {
    WriteMedia(FontRecord(kGlyphs, 3));
    ASSERT_EQ(font.Load(1, 0, NewTexture()), 0);
    font.letterSpacing = spacing;
  }
  std::vector<platform::RecordedSpriteCall> Draws() const { return sprite.Draws(); }

  platform::RecordingDevice* dev = nullptr;
  platform::RecordingSprite sprite;
  ID3DXSprite* savedSprite = nullptr;
  CBitmapFont font;
};

TEST_F(BitmapFontTest, LoadReadsTheGlyphTable) {
  WriteMedia(FontRecord(kGlyphs, 2));  // fewer pieces than glyphs: glyph 2 gets offset 0
  ASSERT_EQ(font.Load(1, 0, nullptr), 0);
  ASSERT_NE(font.Texture(), nullptr);  // made from the picture entry
  EXPECT_EQ(font.GlyphCount(), 3);
  EXPECT_EQ(font.lineHeight, 16);  // the tallest glyph
  EXPECT_EQ(font.spaceWidth, 10);  // glyph 0's width / 3
  EXPECT_EQ(font.GlyphOffset(1), 3);
  EXPECT_EQ(font.GlyphOffset(2), 0);
  const RECT* r = font.GlyphRect(2);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->left, 60);
  EXPECT_EQ(r->top, 4);
  EXPECT_EQ(r->right, 68);
  EXPECT_EQ(r->bottom, 20);
  EXPECT_EQ(font.GlyphRect(3), nullptr);
  EXPECT_EQ(font.GlyphWidth(-1), 0);

  // More pieces than glyphs, with the extra value: every offset is kept, a preset space width
  // stays.
  CBitmapFont other;
  other.OnCreateDevice(dev);
  other.spaceWidth = 6;
  WriteMedia(FontRecord(kGlyphs, 5, true));
  ASSERT_EQ(other.Load(1, 0, NewTexture()), 0);
  EXPECT_EQ(other.spaceWidth, 6);
  EXPECT_EQ(other.GlyphOffset(2), -2);
  EXPECT_EQ(other.GlyphOffset(4), 7);
  other.OnDestroyDevice();
  EXPECT_EQ(other.GlyphCount(), 0);
  EXPECT_EQ(other.Texture(), nullptr);
}

TEST_F(BitmapFontTest, BadRecordsFailAndKeepTheTables) {
  LoadStandard();
  std::vector<std::uint8_t> good = FontRecord(kGlyphs, 3);
  std::vector<std::uint8_t> badVersion = good;
  badVersion[0] = '1';
  std::vector<std::uint8_t> noGlyphs = FontRecord({}, 0);
  std::vector<std::uint8_t> cutShort(good.begin(), good.end() - 2);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> record;
    bool versionMessage;
  };
  const Case cases[] = {{"bad version", badVersion, true},
                        {"empty entry", {}, true},
                        {"no glyphs", noGlyphs, false},
                        {"cut short", cutShort, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteMedia(c.record);
    EXPECT_EQ(font.Load(1, 0, NewTexture()), 1);
    EXPECT_EQ(font.GlyphCount(), 3);
    EXPECT_EQ(font.GlyphWidth(1), 12);
  }
  EXPECT_EQ(font.Load(7, 0, NewTexture()), 1);  // no such entry
  const std::string log = LogText();
  EXPECT_NE(log.find("CBitmapFont::Wrong font .spr file version!"), std::string::npos);
  EXPECT_NE(log.find("CBitmapFont::Bad font .spr file!"), std::string::npos);
}

TEST_F(BitmapFontTest, RunWidthSumsAdvances) {
  LoadStandard(-1);
  const WORD run[] = {A, SP, A};
  EXPECT_EQ(font.RunWidth(run, 3), 32);  // 12 - 1 + 10 + 12 - 1
  const WORD withBreak[] = {A, BR, A};
  EXPECT_EQ(font.RunWidth(withBreak, 3), 22);
  const WORD bad[] = {A, 3, 0xFFF0, A};  // glyphs the font does not hold take no room
  EXPECT_EQ(font.RunWidth(bad, 4), 22);
  EXPECT_EQ(font.RunWidth(nullptr, 4), 0);
}

TEST_F(BitmapFontTest, AlignmentFlagsPlaceThePenAndChooseTheResult) {
  LoadStandard(-1);
  const WORD run[] = {A, SP, B};  // run width 11 + 10 + 7 = 28
  const RECT clip{100, -1000, 300, 1000};
  struct Case {
    int flags;
    const RECT* clip;
    int penX;  // x of the first glyph
    int topA;  // top of glyph A (offset 3)
    int result;
  };
  const Case cases[] = {
      {0x00, nullptr, 400, 50 + 16 + 3, 0},
      {0x01, nullptr, 400, 50 + 16 + 3, 28},
      {0x02, nullptr, 400 - 14, 50 + 16 + 3, 28},
      {0x04, nullptr, 400 - 28, 50 + 16 + 3, 28},
      {0x06, nullptr, 400 - 28, 50 + 16 + 3, 28},  // right wins over centre
      {0x03, nullptr, 400 - 14, 50 + 16 + 3, 14},  // the advance from x
      {0x10, nullptr, 400, 50 + 3, 0},
      {0x20, nullptr, 400, 50 + 8 + 3, 0},
      {0x12, &clip, 200 - 14, 50 + 3, 28},  // centred in the clip rectangle
      {0x04, &clip, 150 - 28, 50 + 16 + 3, 28},
      {0x00, &clip, 400, 50 + 16 + 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    sprite.Clear();
    EXPECT_EQ(font.DrawGlyphs(400, 50, run, 3, 0xFF112233, c.flags, c.clip), c.result);
    auto draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].position.x, c.penX);
    EXPECT_EQ(draws[0].position.y, c.topA);
    EXPECT_EQ(draws[1].position.x, c.penX + 11 + 10);  // after A and the space
    EXPECT_EQ(draws[1].position.y, c.topA - 3 - 2);    // B's offset is -2
    EXPECT_EQ(draws[0].texture, font.Texture());
    EXPECT_EQ(draws[0].color, 0xFF112233u);
    EXPECT_FALSE(draws[0].hasCenter);
  }
  EXPECT_EQ(font.DrawGlyphs(400, 50, run, 0, 0xFFFFFFFF, 0x02, nullptr), 0);
}

TEST_F(BitmapFontTest, VerticalClipCutsAndSkipsGlyphs) {
  LoadStandard(0);
  // Glyph A (10 high) has its top at y + 3 with flags 0x10.
  const WORD run[] = {A, A, A};
  struct Case {
    RECT clip;
    int drawn;
    LONG srcTop, srcBottom;  // source rows of the first drawn glyph
    float top;
  };
  const Case cases[] = {
      {{0, 108, 800, 600}, 3, 5, 10, 108},  // clip 5 below the top: 5 rows cut, drawn 5 lower
      {{0, 0, 800, 110}, 3, 0, 7, 103},     // 3 rows cut at the bottom
      {{0, 114, 800, 600}, 0, 0, 0, 0},     // wholly above the clip
      {{0, 0, 800, 102}, 0, 0, 0, 0},       // wholly below the clip
      {{500, 0, 600, 600}, 3, 0, 10, 103},  // nothing is cut left or right
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip.top);
    sprite.Clear();
    EXPECT_EQ(font.DrawGlyphs(10, 100, run, 3, 0xFFFFFFFF, 0x11, &c.clip), 36);  // the pen still advances
    auto draws = Draws();
    ASSERT_EQ(static_cast<int>(draws.size()), c.drawn);
    if (c.drawn == 0) continue;
    EXPECT_EQ(draws[0].src.top, c.srcTop);
    EXPECT_EQ(draws[0].src.bottom, c.srcBottom);
    EXPECT_EQ(draws[0].position.y, c.top);
    EXPECT_EQ(draws[2].position.x, 10 + 24);
  }
}

TEST_F(BitmapFontTest, GlyphsTheFontLacksAreSkipped) {
  LoadStandard(0);
  const WORD run[] = {A, 3, 0x8000, B};
  EXPECT_EQ(font.DrawGlyphs(0, 0, run, 4, 0xFFFFFFFF, 0x01, nullptr), 20);
  auto draws = Draws();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[1].position.x, 12);
}

TEST_F(BitmapFontTest, DrawScaledLaysOutUnscaledUnderAScaleTransform) {
  LoadStandard(0);
  const WORD run[] = {A, B};
  EXPECT_EQ(font.DrawScaled(101, 51, run, 2, 0xFFFFFFFF, 0x14, 2.0f, nullptr), 20);
  auto draws = Draws();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].position.x, 50 - 20);  // x / s truncated, then right-aligned
  EXPECT_EQ(draws[0].position.y, 25 + 3);
  EXPECT_FLOAT_EQ(draws[0].transform._11, 2.0f);
  EXPECT_FLOAT_EQ(draws[0].transform._22, 2.0f);
  EXPECT_FLOAT_EQ(draws[0].transform._41, 0.0f);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  EXPECT_TRUE(sprite.transform == identity);  // set back afterwards
  EXPECT_EQ(sprite.calls.back().kind, platform::RecordedSpriteCall::kSetTransform);

  sprite.Clear();
  EXPECT_EQ(font.DrawScaled(100, 50, run, 2, 0xFFFFFFFF, 0x14, 0.0f, nullptr), 0);
  EXPECT_TRUE(sprite.calls.empty());
}

// Lines drawn by DrawWrapped: the x of each line's first glyph by line y.
std::vector<std::pair<float, float>> LineStarts(const std::vector<platform::RecordedSpriteCall>& draws) {
  std::vector<std::pair<float, float>> out;
  for (const auto& d : draws)
    if (out.empty() || out.back().second != d.position.y) out.push_back({d.position.x, d.position.y});
  return out;
}

TEST_F(BitmapFontTest, WrappingBreaksGreedilyAtSpacesAndLineBreaks) {
  LoadStandard(0);                                       // A is 12 wide, the space 10
  const WORD threeWords[] = {A, A, SP, A, A, SP, A, A};  // words of 24, spaces of 10
  struct Case {
    const char* name;
    std::vector<WORD> text;
    int maxWidth;
    int lines;
    int drawnGlyphs;
  };
  const Case cases[] = {
      {"two words per line", {std::begin(threeWords), std::end(threeWords)}, 60, 2, 6},
      {"one word per line", {std::begin(threeWords), std::end(threeWords)}, 30, 3, 6},
      {"everything fits", {std::begin(threeWords), std::end(threeWords)}, 500, 1, 6},
      {"a long word overruns", {A, A, A, A, A, A, A, A, A, A}, 30, 1, 10},
      {"a line break", {A, BR, A}, 500, 2, 2},
      {"a leading line break", {BR, A}, 500, 2, 1},
      {"two line breaks", {A, BR, BR, A}, 500, 3, 2},
      {"no width", {A, SP, A}, 0, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.text.size());
    EXPECT_EQ(font.WrappedHeight(0, 0, c.maxWidth, 20, c.text.data(), n), 20 * c.lines);
    sprite.Clear();
    EXPECT_EQ(font.DrawWrapped(5, 100, c.maxWidth, 20, c.text.data(), n, 0xFFFFFFFF, nullptr, 0x10),
              20 * c.lines);
    EXPECT_EQ(static_cast<int>(Draws().size()), c.drawnGlyphs);
    for (const auto& [x, y] : LineStarts(Draws())) {
      EXPECT_EQ(x, 5);
      EXPECT_EQ((static_cast<int>(y) - 103) % 20, 0);
    }
  }
  EXPECT_EQ(font.WrappedHeight(0, 0, 100, 20, threeWords, 0), 0);

  // The first of the two lines ends with its space: centring it takes the space's width.
  sprite.Clear();
  font.DrawWrapped(400, 0, 60, 20, threeWords, 8, 0xFFFFFFFF, nullptr, 0x12);
  auto lines = LineStarts(Draws());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].first, 400 - (24 + 10 + 24 + 10) / 2);
  EXPECT_EQ(lines[1].first, 400 - 24 / 2);
}

TEST_F(BitmapFontTest, WrappingHandlesLinesLongerThanAnyBuffer) {
  LoadStandard(0);
  std::vector<WORD> text(300, A);
  text.push_back(SP);
  text.insert(text.end(), 5, B);
  EXPECT_EQ(
      font.DrawWrapped(0, 0, 100, 20, text.data(), static_cast<int>(text.size()), 0xFFFFFFFF, nullptr, 0),
      40);
  EXPECT_EQ(Draws().size(), 305u);
  EXPECT_EQ(Draws()[299].position.x, 299 * 12);
}

TEST_F(BitmapFontTest, DrawStringDrawsOnlyStringsTheTableHolds) {
  LoadStandard(0);
  formats::StringFileSource src;
  src.alphabet = u"Wab";
  src.AddText(u"ab");
  src.AddText(u"");
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(formats::WriteStringFile(src, bytes));
  CStringTable table;
  table.LoadFromMemory(bytes.data(), bytes.size());
  CStringTable* saved = g_pStringTable;
  g_pStringTable = &table;

  EXPECT_EQ(font.DrawString(10, 10, 0, 0xFFFFFFFF, 0x02, nullptr), 20);
  EXPECT_EQ(Draws().size(), 2u);
  for (int id : {-1, -70000, 1, 2, 1000}) {
    SCOPED_TRACE(id);
    sprite.Clear();
    EXPECT_EQ(font.DrawString(10, 10, id, 0xFFFFFFFF, 0x02, nullptr), 0);
    EXPECT_TRUE(Draws().empty());
  }
  g_pStringTable = saved;
}

}  // namespace

namespace {

// The fonts the content builder made for game A, read through the real loaders.
class BuiltFontsTest : public ResourceFolderTest {
 protected:
  void SetUp() override {
    ResourceFolderTest::SetUp();
    const std::filesystem::path game = std::filesystem::path(VQ_BIN_DIR) / "brakmere";
    if (!std::filesystem::exists(game / "Resources" / "media.sfp")) GTEST_SKIP() << "no built content";
    SetWide(g_exeFolder, game.string() + "/");
    dev = platform::RecordingDevice::Create();
  }
  void TearDown() override {
    for (CBitmapFont& f : fonts) f.OnDestroyDevice();
    if (dev) {
      EXPECT_EQ(dev->Release(), 0u);
    }
    ResourceFolderTest::TearDown();
  }
  platform::RecordingDevice* dev = nullptr;
  CBitmapFont fonts[4];
};

TEST_F(BuiltFontsTest, LoadsTheFourFontsWithEveryAlphabetGlyph) {
  CStringTable* saved = g_pStringTable;
  ASSERT_TRUE(LoadStringTable());
  const int alphabet = g_pStringTable->AlphabetSize();
  FreeStringTable();
  g_pStringTable = saved;
  ASSERT_GT(alphabet, 75);

  const int records[4] = {59, 60, 62, 64}, pictures[4] = {58, 61, 63, 65};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    CBitmapFont& f = fonts[i];
    f.OnCreateDevice(dev);
    ASSERT_EQ(f.Load(records[i], pictures[i], nullptr), 0);
    ASSERT_NE(f.Texture(), nullptr);
    EXPECT_EQ(f.GlyphCount(), alphabet);
    // Every glyph is cut to the font's band, the line height, and stands on the baseline: its
    // offset is minus the baseline's row, the same for every ASCII glyph, in the band's lower
    // half. An accented capital's window is lifted to its accent, its offset with it.
    for (int g = 0; g < f.GlyphCount(); ++g) {
      EXPECT_EQ(f.GlyphHeight(g), f.lineHeight);
      if (g < 89) {  // the ASCII glyphs come first
        EXPECT_EQ(f.GlyphOffset(g), f.GlyphOffset(0)) << g;
      } else {
        EXPECT_LE(f.GlyphOffset(g), f.GlyphOffset(0)) << g;
        EXPECT_GE(f.GlyphOffset(g), f.GlyphOffset(0) - f.lineHeight / 2) << g;
      }
    }
    EXPECT_LT(f.GlyphOffset(0), -f.lineHeight / 2);
    EXPECT_GT(f.GlyphOffset(0), -f.lineHeight);
    EXPECT_GT(f.GlyphWidth(0), f.GlyphWidth(75));  // a wide letter and the narrow caret
    EXPECT_EQ(f.spaceWidth, f.GlyphWidth(0) / 3);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(f.Texture()->GetLevelDesc(0, &desc), D3D_OK);
    for (int g = 0; g < f.GlyphCount(); ++g) {
      const RECT* r = f.GlyphRect(g);
      EXPECT_TRUE(r->left >= 0 && r->top >= 0 && r->right <= static_cast<LONG>(desc.Width) &&
                  r->bottom <= static_cast<LONG>(desc.Height));
    }
  }
  // Titles are the biggest font, the small text smaller than the normal text.
  EXPECT_GT(fonts[0].lineHeight, fonts[1].lineHeight);
  EXPECT_GT(fonts[1].lineHeight, fonts[2].lineHeight);
  EXPECT_GE(fonts[0].lineHeight, 28);
  EXPECT_LE(fonts[2].lineHeight, 22);
}

}  // namespace
