// The placeholder content the build makes for game A, read through the game's own readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/bitmap_font.h"
#include "engine/globals.h"
#include "engine/mesh_manager.h"
#include "engine/pack_file.h"
#include "engine/sprite_bank.h"
#include "engine/string_table.h"
#include "engine/texture_manager.h"
#include "platform/recording_device.h"
#include "platform/winfile.h"
#include "scenes/comics.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGameFolder = fs::path(VQ_BIN_DIR) / "brakmere";

// Points the program folder at the built game A and the scratch file at a private place.
class BrakmereContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::copy(std::begin(g_exeFolder), std::end(g_exeFolder), savedExe_);
    std::copy(std::begin(g_tempFilePath), std::end(g_tempFilePath), savedTemp_);
    std::copy(std::begin(g_userDataFolder), std::end(g_userDataFolder), savedUser_);
    scratch_ = ScratchDir("content_brakmere");
    fs::create_directories(scratch_);
    Set(g_exeFolder, kGameFolder.string() + "/");
    Set(g_userDataFolder, scratch_.string() + "/");
    Set(g_tempFilePath, (scratch_ / "data.tmp").string());
    device_ = platform::RecordingDevice::Create();
  }
  void TearDown() override {
    device_->Release();
    std::copy(std::begin(savedExe_), std::end(savedExe_), g_exeFolder);
    std::copy(std::begin(savedTemp_), std::end(savedTemp_), g_tempFilePath);
    std::copy(std::begin(savedUser_), std::end(savedUser_), g_userDataFolder);
  }
  static void Set(WCHAR* dst, const std::string& s) {
    std::u16string w = FromUtf8(s);
    ASSERT_LT(w.size(), static_cast<size_t>(MAX_PATH));
    std::copy(w.begin(), w.end(), dst);
    dst[w.size()] = 0;
  }

  platform::RecordingDevice* device_ = nullptr;
  fs::path scratch_;

 private:
  WCHAR savedExe_[MAX_PATH], savedTemp_[MAX_PATH], savedUser_[MAX_PATH];
};

// Every sprite set of game A's media.sfp.
const int kBanks[] = {3,  5,  7,  9,  11, 13, 15, 17, 20, 21, 24, 25, 28, 29,
                      32, 33, 35, 38, 42, 43, 44, 45, 46, 49, 54, 56, 67};

TEST_F(BrakmereContentTest, StringFileHoldsEveryStringTheGameUses) {
  FILE* f = std::fopen((kGameFolder / "Resources" / "strings.sbs").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  CStringTable table;
  table.Load(f);
  std::fclose(f);
  ASSERT_EQ(table.Count(), 260);
  for (int id = 0; id < 260; ++id) EXPECT_GT(table.Length(id), 0) << "string " << id;
  // Glyph 75 is the name box's caret, and position 0 is a wide letter.
  ASSERT_GT(table.AlphabetSize(), 75);
  EXPECT_EQ(table.CharToGlyph(u'|'), 75);
  EXPECT_EQ(table.CharToGlyph(u'W'), 0);
  // Every letter and digit a player can type in a name has a glyph, and so do the characters the
  // program composes ("%d. %s", "%s %s !", "%s  %d - %d").
  for (char16_t c : std::u16string(u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.!-"))
    EXPECT_NE(table.CharToGlyph(c), 0xFFFF) << static_cast<char>(c);
  EXPECT_EQ(ToUtf8(table.Text(1)), "Play");
  EXPECT_EQ(ToUtf8(table.Text(84)), "Chapter");
}

TEST_F(BrakmereContentTest, EveryNumberedEntryIsPresent) {
  std::vector<BYTE> bytes;
  for (int i = 0; i <= 70; ++i) {
    EXPECT_TRUE(g_packFile.ReadEntry(u"media.sfp", i, bytes)) << "entry " << i;
    EXPECT_FALSE(bytes.empty()) << "entry " << i;
  }
}

TEST_F(BrakmereContentTest, SpriteSetsLoadWithTheirTexturesAndConsistentIndices) {
  for (int group : kBanks) {
    SCOPED_TRACE("sprite set " + std::to_string(group));
    CSpriteBank bank;
    bank.OnCreateDevice(device_);
    ASSERT_EQ(bank.Load(group), 0);
    const SpriteSetRecord& r = bank.Record();
    ASSERT_FALSE(r.names.empty());
    // Every named picture was found and made into a texture.
    ASSERT_EQ(bank.Textures().Count(), static_cast<int>(r.names.size()));
    for (int t = 0; t < bank.Textures().Count(); ++t) ASSERT_NE(bank.Textures().GetTexture(t), nullptr);
    for (const ImageRect& ir : r.imageRects) {
      const TextureEntry* e = bank.Textures().GetEntry(ir.textureIndex);
      ASSERT_NE(e, nullptr);
      EXPECT_GE(ir.x, 0);
      EXPECT_GE(ir.y, 0);
      EXPECT_GT(ir.width, 0);
      EXPECT_GT(ir.height, 0);
      EXPECT_LE(ir.x + ir.width, static_cast<int>(e->imageInfo.Width));
      EXPECT_LE(ir.y + ir.height, static_cast<int>(e->imageInfo.Height));
    }
    for (const SpritePiece& p : r.pieces) EXPECT_LT(p.imageRect, bank.ImageRectCount());
    for (const Composite& c : r.composites) {
      EXPECT_FALSE(c.pieces.empty());
      for (int p : c.pieces) EXPECT_LT(p, bank.PieceCount());
      EXPECT_GT(c.box.width, 0);
      EXPECT_GT(c.box.height, 0);
    }
    for (const AnimFrame& f : r.frames) {
      EXPECT_LT(f.composite, bank.CompositeCount());
      EXPECT_GT(f.duration, 0);
    }
    for (const Animation& a : r.animations) {
      EXPECT_FALSE(a.frames.empty());
      for (int f : a.frames) EXPECT_LT(f, bank.FrameCount());
    }
    bank.OnDestroyDevice();
  }
}

// The frame box of position `frame` of animation `anim`.
SpriteBox Box(const CSpriteBank& bank, int anim, int frame) {
  const Composite* c = bank.GetAnimationComposite(anim, frame);
  return c ? c->box : SpriteBox{0, 0, 0, 0};
}

TEST_F(BrakmereContentTest, InterfaceSetFollowsTheControlsFrameNumbering) {
  CSpriteBank ui;
  ui.OnCreateDevice(device_);
  ASSERT_EQ(ui.Load(54), 0);
  const int frameCounts[][2] = {{0, 9}, {1, 10}, {2, 2},  {3, 10}, {4, 3},  {5, 5},  {7, 3},
                                {8, 1}, {9, 9},  {10, 1}, {12, 3}, {14, 1}, {15, 1}, {16, 10}};
  for (const auto& [anim, frames] : frameCounts)
    EXPECT_EQ(static_cast<int>(ui.GetAnimation(anim)->frames.size()), frames) << "animation " << anim;
  // Button caps and middle share the button's height; the caps sit at the control's corner.
  const SpriteBox left = Box(ui, 0, 0), mid = Box(ui, 0, 1), right = Box(ui, 0, 2);
  EXPECT_EQ(left.height, mid.height);
  EXPECT_EQ(right.height, mid.height);
  EXPECT_EQ(left.x, 0);
  EXPECT_EQ(left.y, 0);
  // Frames lie outside the framed area: the top-left corner above and left of it, the fill at it.
  EXPECT_LT(Box(ui, 9, 0).x, 0);
  EXPECT_LT(Box(ui, 9, 0).y, 0);
  EXPECT_EQ(Box(ui, 9, 4).x, 0);
  EXPECT_EQ(Box(ui, 9, 8).x, 0);
  // Arrows 0-3 point left from the origin, arrow 4 right to it; the pointer's hot spot is its corner.
  EXPECT_EQ(Box(ui, 5, 0).x, 0);
  EXPECT_EQ(Box(ui, 5, 4).x + Box(ui, 5, 4).width, 0);
  EXPECT_EQ(Box(ui, 6, 0).x, 0);
  EXPECT_EQ(Box(ui, 6, 0).y, 0);
  // The window background is tall enough for the buttons at y 370.
  EXPECT_GE(Box(ui, 10, 0).height, 410);
  ui.OnDestroyDevice();
}

TEST_F(BrakmereContentTest, MenuItemsAreSeparateCirclesAboveTheProfileLine) {
  CSpriteBank menu;
  menu.OnCreateDevice(device_);
  ASSERT_EQ(menu.Load(35), 0);
  ASSERT_EQ(menu.GetAnimation(1)->frames.size(), 8u);
  for (int i = 0; i < 4; ++i) {
    const SpriteBox a = Box(menu, 1, i);
    EXPECT_EQ(a.width, a.height);
    EXPECT_LT(a.y + a.height, 550) << "item " << i;  // the profile line starts at y 550
    for (int j = i + 1; j < 4; ++j) {
      const SpriteBox b = Box(menu, 1, j);
      const float dx = (a.x + a.width / 2.0f) - (b.x + b.width / 2.0f);
      const float dy = (a.y + a.height / 2.0f) - (b.y + b.height / 2.0f);
      EXPECT_GT(dx * dx + dy * dy, (a.width / 2.0f + b.width / 2.0f) * (a.width / 2.0f + b.width / 2.0f));
    }
  }
  menu.OnDestroyDevice();
}

TEST_F(BrakmereContentTest, FontsHaveAGlyphPerAlphabetCharacter) {
  FILE* f = std::fopen((kGameFolder / "Resources" / "strings.sbs").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  CStringTable table;
  table.Load(f);
  std::fclose(f);
  const int pairs[4][2] = {{59, 58}, {60, 61}, {62, 63}, {64, 65}};
  int previousHeight = 1000;
  for (const auto& [record, picture] : pairs) {
    CBitmapFont font;
    font.OnCreateDevice(device_);
    ASSERT_EQ(font.Load(record, picture, nullptr), 0);
    EXPECT_EQ(font.GlyphCount(), table.AlphabetSize());
    EXPECT_GT(font.lineHeight, 8);
    EXPECT_GT(font.spaceWidth, 2);
    // Glyph offsets count from the baseline, so every glyph top lies above it.
    EXPECT_LT(font.GlyphOffset(0), 0);
    if (record != 64) {
      EXPECT_LT(font.lineHeight, previousHeight);  // fonts 0 to 2 get smaller
    }
    previousHeight = font.lineHeight;
    font.OnDestroyDevice();
  }
}

TEST_F(BrakmereContentTest, PictureSizesMatchWhatTheScreensCut) {
  CTextureManager textures;
  textures.OnCreateDevice(device_);
  int index = -1;
  const int expect[][3] = {{57, 1024, 1024}, {1, 512, 512}, {50, 512, 512}, {0, 512, 512}};
  for (const auto& [entry, w, h] : expect) {
    ASSERT_EQ(textures.AddTexture(u"media.sfp", entry, D3DFMT_A8R8G8B8, index), 0);
    const TextureEntry* e = textures.GetEntry(index);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(static_cast<int>(e->imageInfo.Width), w) << "entry " << entry;
    EXPECT_EQ(static_cast<int>(e->imageInfo.Height), h) << "entry " << entry;
  }
  textures.OnDestroyDevice();
}

TEST_F(BrakmereContentTest, PageMeshesBuild) {
  CMeshManager meshes;
  meshes.OnCreateDevice(device_);
  int index = -1;
  for (int entry = 68; entry <= 70; ++entry) meshes.FindOrAdd(u"media.sfp", entry, index);
  meshes.CreateAllBuffers();
  for (int i = 0; i < meshes.Count(); ++i) {
    const MeshRecord* m = meshes.GetRecord(i);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->built) << "mesh " << i;
    EXPECT_EQ(m->indexCount, 3 * m->faceCount);
    EXPECT_GT(m->faceCount, 0);
  }
  meshes.OnDestroyDevice();
}

// The comic mask's bands leave 65..735 by 130..470 open. Each slide's picture (frame 0 of its
// animation) and each white cross-fade must fill that opening wherever its track takes it: a gap
// shows the black behind the comic beside the pillars.
TEST_F(BrakmereContentTest, ComicPicturesFillTheMaskOpeningThroughEveryPan) {
  for (const ComicTable* table : {&kBrakmereComicTables.intro, &kBrakmereComicTables.ending}) {
    int loaded = -1;
    CSpriteBank bank;
    bank.OnCreateDevice(device_);
    for (int i = 0; i < table->rowCount; ++i) {
      const ComicTrackRow& r = table->rows[i];
      if (r.frame != 0 && r.animation != 3) continue;  // figures, relics and shards
      SCOPED_TRACE(testing::Message() << "slide " << r.slide << " track " << r.track);
      const int group = table->slides[r.slide].bank;
      if (group != loaded) {
        ASSERT_EQ(bank.Load(group), 0);
        loaded = group;
      }
      ASSERT_EQ(r.rotation0, 0.0f);
      ASSERT_EQ(r.rotation1, 0.0f);
      const SpriteBox box = Box(bank, r.animation, r.frame);
      // The track moves and scales linearly, so its two ends are the extremes.
      for (const auto& [x, y, scale] : {std::tuple{r.x0, r.y0, r.scale0}, std::tuple{r.x1, r.y1, r.scale1}}) {
        EXPECT_LE(x + scale * box.x, 65.0f);
        EXPECT_GE(x + scale * (box.x + box.width), 735.0f);
        EXPECT_LE(y + scale * box.y, 130.0f);
        EXPECT_GE(y + scale * (box.y + box.height), 470.0f);
      }
    }
    bank.OnDestroyDevice();
  }
}

// The comic screen lays six ornaments cut from the mask (source rectangle -> screen place) over the
// bands. Each is whole inside its rectangle: its edge rows and columns are clear, but for a
// pillar's outer side, which lies on the side band, so nothing of one ornament shows cut off in
// another's place. And each pillar stands flush with the opening's side edge, covering it from
// the band inwards on every row, so no strip of the picture shows between band and pillar.
TEST_F(BrakmereContentTest, ComicMaskOrnamentsAreWholeAndThePillarsCoverTheOpeningsSides) {
  CTextureManager textures;
  textures.OnCreateDevice(device_);
  int index = -1;
  ASSERT_EQ(textures.AddTexture(u"media.sfp", 1, D3DFMT_A8R8G8B8, index), 0);
  IDirect3DTexture9* mask = textures.GetTexture(index);
  ASSERT_NE(mask, nullptr);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(mask->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  auto alpha = [&](int x, int y) {
    return static_cast<const std::uint8_t*>(
        locked.pBits)[static_cast<std::ptrdiff_t>(y) * locked.Pitch + 4 * x + 3];
  };
  struct Ornament {
    RECT source;
    int x, y;
    int openSide;  // -1 the left column, 1 the right column may be drawn; 0 neither
  };
  const Ornament ornaments[6] = {
      {{3, 3, 91, 363}, 60, 121, -1},      {{104, 2, 193, 361}, 650, 120, 1},
      {{212, 1, 398, 141}, 30, 100, 0},    {{209, 145, 401, 296}, 30, 360, 0},
      {{135, 367, 313, 507}, 590, 100, 0}, {{316, 371, 506, 510}, 590, 360, 0},
  };
  for (const Ornament& o : ornaments) {
    const RECT& r = o.source;
    SCOPED_TRACE(testing::Message() << "ornament at (" << o.x << ", " << o.y << ")");
    int drawn = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const bool edge = x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1;
        const bool open = (o.openSide < 0 && x == r.left) || (o.openSide > 0 && x == r.right - 1);
        if (edge && !open && alpha(x, y) != 0) ++drawn;
      }
    EXPECT_EQ(drawn, 0) << "texels drawn on the rectangle's edge";
  }
  // On every row of the opening (y 130..470), the 16 columns inside each side edge (x 65 and 735)
  // are the pillar's, opaque.
  const Ornament &left = ornaments[0], &right = ornaments[1];
  int open = 0, firstRow = -1;
  for (int y = 130; y < 470; ++y)
    for (int k = 0; k < 16; ++k) {
      const bool covered =
          alpha(left.source.left + 65 + k - left.x, left.source.top + y - left.y) == 255 &&
          alpha(right.source.left + 734 - k - right.x, right.source.top + y - right.y) == 255;
      if (!covered && open++ == 0) firstRow = y;
    }
  EXPECT_EQ(open, 0) << "columns beside the opening's sides left open, the first on row " << firstRow;
  mask->UnlockRect(0);
  textures.OnDestroyDevice();
}

// Every slide of both comics carries its name ("Intro n", "Ending n") as the second piece of its
// picture. Wherever the slide's pan and zoom take the picture, the name's ink stays on the screen
// in the mask's opening, clear of the bands and of every ornament laid over them (pillars, rails,
// rings), and clear of the figures, relics and shards that move over the picture while both show.
TEST_F(BrakmereContentTest, ComicSlideNamesStayInTheOpeningClearOfTheFrameAndOfWhatMovesOverThem) {
  // What the mask covers on the screen: the bands round the opening and the six ornaments.
  CTextureManager textures;
  textures.OnCreateDevice(device_);
  int index = -1;
  ASSERT_EQ(textures.AddTexture(u"media.sfp", 1, D3DFMT_A8R8G8B8, index), 0);
  IDirect3DTexture9* mask = textures.GetTexture(index);
  ASSERT_NE(mask, nullptr);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(mask->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  std::vector<bool> covered(800 * 600, false);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) covered[y * 800 + x] = x < 65 || x >= 735 || y < 130 || y >= 470;
  const std::pair<RECT, POINT> ornaments[6] = {
      {{3, 3, 91, 363}, {60, 121}},       {{104, 2, 193, 361}, {650, 120}},
      {{212, 1, 398, 141}, {30, 100}},    {{209, 145, 401, 296}, {30, 360}},
      {{135, 367, 313, 507}, {590, 100}}, {{316, 371, 506, 510}, {590, 360}},
  };
  for (const auto& [r, at] : ornaments)
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const int sx = at.x + x - r.left, sy = at.y + y - r.top;
        const auto alpha = static_cast<const std::uint8_t*>(
            locked.pBits)[static_cast<std::ptrdiff_t>(y) * locked.Pitch + 4 * x + 3];
        if (alpha > 0 && sx >= 0 && sx < 800 && sy >= 0 && sy < 600) covered[sy * 800 + sx] = true;
      }
  mask->UnlockRect(0);
  textures.OnDestroyDevice();

  struct Box {
    float x0, y0, x1, y1;
  };
  constexpr float kMargin = 2.0f;
  for (const ComicTable* table : {&kBrakmereComicTables.intro, &kBrakmereComicTables.ending}) {
    const bool ending = table == &kBrakmereComicTables.ending;
    int loaded = -1;
    CSpriteBank bank;
    bank.OnCreateDevice(device_);
    for (int slide = 0; slide < table->slideCount; ++slide) {
      SCOPED_TRACE(testing::Message() << (ending ? "ending" : "intro") << " slide " << slide);
      const int group = table->slides[slide].bank;
      if (group != loaded) {
        ASSERT_EQ(bank.Load(group), 0);
        loaded = group;
      }
      const ComicTrackRow* picture = nullptr;
      std::vector<const ComicTrackRow*> movers;
      for (int i = 0; i < table->rowCount; ++i) {
        const ComicTrackRow& r = table->rows[i];
        if (r.slide != slide || r.animation == 3) continue;
        if (r.frame == 0)
          picture = &r;
        else
          movers.push_back(&r);
      }
      ASSERT_NE(picture, nullptr);
      // The name: the ink (alpha of at least a quarter) of the picture's second piece.
      const Composite* c = bank.GetAnimationComposite(picture->animation, 0);
      ASSERT_NE(c, nullptr);
      ASSERT_EQ(c->pieces.size(), 2u) << "the picture and its name";
      const SpritePiece* piece = bank.GetPiece(c->pieces[1]);
      const ImageRect* rect = piece ? bank.GetImageRect(piece->imageRect) : nullptr;
      ASSERT_NE(rect, nullptr);
      IDirect3DTexture9* t = bank.Textures().GetTexture(rect->textureIndex);
      ASSERT_NE(t, nullptr);
      D3DLOCKED_RECT bits{};
      ASSERT_EQ(t->LockRect(0, &bits, nullptr, D3DLOCK_READONLY), D3D_OK);
      Box ink{1e9f, 1e9f, -1e9f, -1e9f};
      for (int y = 0; y < rect->height; ++y)
        for (int x = 0; x < rect->width; ++x) {
          const auto alpha = static_cast<const std::uint8_t*>(
              bits.pBits)[static_cast<std::ptrdiff_t>(rect->y + y) * bits.Pitch + 4 * (rect->x + x) + 3];
          if (alpha < 64) continue;
          const float px = static_cast<float>(piece->dx + x), py = static_cast<float>(piece->dy + y);
          ink = {std::min(ink.x0, px), std::min(ink.y0, py), std::max(ink.x1, px + 1),
                 std::max(ink.y1, py + 1)};
        }
      t->UnlockRect(0);
      ASSERT_LT(ink.x0, ink.x1) << "the name has no ink";
      // A track's place, scale and turn at the slide clock's time.
      auto at = [](const ComicTrackRow& r, float time, float& x, float& y, float& s, float& turn) {
        const float u = r.t1 > r.t0 ? (time - r.t0) / (r.t1 - r.t0) : 0.0f;
        x = r.x0 + (r.x1 - r.x0) * u, y = r.y0 + (r.y1 - r.y0) * u;
        s = r.scale0 + (r.scale1 - r.scale0) * u, turn = r.rotation0 + (r.rotation1 - r.rotation0) * u;
      };
      int failures = 0;
      for (int step = 0; step <= 200 && failures == 0; ++step) {
        const float time = 0.05f * static_cast<float>(step);
        if (time < picture->t0 || time > picture->t1) continue;
        float x = 0, y = 0, s = 1, turn = 0;
        at(*picture, time, x, y, s, turn);
        const Box name{x + s * ink.x0 - kMargin, y + s * ink.y0 - kMargin, x + s * ink.x1 + kMargin,
                       y + s * ink.y1 + kMargin};
        int under = 0;
        for (int py = static_cast<int>(std::floor(name.y0)); py < static_cast<int>(std::ceil(name.y1)); ++py)
          for (int px = static_cast<int>(std::floor(name.x0)); px < static_cast<int>(std::ceil(name.x1));
               ++px)
            if (px < 0 || px >= 800 || py < 0 || py >= 600 || covered[py * 800 + px]) ++under;
        if (under > 0) {
          ADD_FAILURE() << "at " << time << " s the name (" << name.x0 << ", " << name.y0 << ")-(" << name.x1
                        << ", " << name.y1 << ") lies on " << under
                        << " pixels of the frame or off the opening";
          ++failures;
        }
        for (const ComicTrackRow* m : movers) {
          if (time < m->t0 || time > m->t1) continue;
          const Composite* mc = bank.GetAnimationComposite(m->animation, m->frame);
          ASSERT_NE(mc, nullptr);
          float mx = 0, my = 0, ms = 1, mturn = 0;
          at(*m, time, mx, my, ms, mturn);
          Box b{mx + ms * mc->box.x, my + ms * mc->box.y, mx + ms * (mc->box.x + mc->box.width),
                my + ms * (mc->box.y + mc->box.height)};
          if (m->rotation0 != 0.0f || m->rotation1 != 0.0f) {
            // A turning picture: the circle round its origin that holds its box.
            const float reach =
                ms * std::hypot(std::max(std::abs(mc->box.x), std::abs(mc->box.x + mc->box.width)),
                                std::max(std::abs(mc->box.y), std::abs(mc->box.y + mc->box.height)));
            b = {mx - reach, my - reach, mx + reach, my + reach};
          }
          if (b.x0 < name.x1 && name.x0 < b.x1 && b.y0 < name.y1 && name.y0 < b.y1) {
            ADD_FAILURE() << "at " << time << " s the name (" << name.x0 << ", " << name.y0 << ")-("
                          << name.x1 << ", " << name.y1 << ") lies under track " << m->track << " at ("
                          << b.x0 << ", " << b.y0 << ")-(" << b.x1 << ", " << b.y1 << ")";
            ++failures;
          }
        }
      }
    }
    bank.OnDestroyDevice();
  }
}

// A chapter scene can be finished: every slot's five counted pieces are there, each bit once, and
// every slot has a visible place to use its relic.
TEST_F(BrakmereContentTest, ChapterScenesCanBeCompleted) {
  struct Scene {
    int bank, slotAnim, itemAnim;
  };
  std::vector<Scene> scenes;
  for (int c = 1; c <= 4; ++c) {
    scenes.push_back({4 * c + 16, 1, 2});
    for (int v = 0; v < 3; ++v) scenes.push_back({4 * c + 17, 3 + v, 6 + v});
  }
  for (const Scene& s : scenes) {
    SCOPED_TRACE("scene bank " + std::to_string(s.bank) + " items " + std::to_string(s.itemAnim));
    CSpriteBank bank;
    bank.OnCreateDevice(device_);
    ASSERT_EQ(bank.Load(s.bank), 0);
    const Animation* items = bank.GetAnimation(s.itemAnim);
    ASSERT_NE(items, nullptr);
    ASSERT_LE(items->frames.size(), 50u);
    int masks[4] = {0, 0, 0, 0};
    bool place[4] = {false, false, false, false};
    for (int f : items->frames) {
      const int flags = bank.GetFrame(f)->extra;
      const int kind = flags & 3, slot = (flags >> 2) & 15, bit = (flags >> 6) & 15;
      const bool visible = (flags & 0xC00) != 0;
      ASSERT_LT(slot, 4);
      ASSERT_LT(bit, 5);
      if ((flags & 1) == 0) {
        EXPECT_EQ(masks[slot] & (1 << bit), 0) << "bit counted twice";
        masks[slot] |= 1 << bit;
      }
      if (kind != 0 && visible) place[slot] = true;
    }
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(masks[k], 31) << "slot " << k;
      EXPECT_TRUE(place[k]) << "slot " << k;
      // The slot's composite: five fragments and the whole relic last.
      EXPECT_EQ(bank.GetAnimationComposite(s.slotAnim, k)->pieces.size(), 6u);
    }
    bank.OnDestroyDevice();
  }
}

TEST(BrakmerePublishersTest, ListNamesPicturesThatExist) {
  const fs::path folder = kGameFolder / "Publishers";
  std::ifstream list(folder / "publishers.dat");
  ASSERT_TRUE(list.good());
  std::string line;
  int pictures = 0;
  while (std::getline(list, line)) {
    if (line.size() + 1 <= 3) continue;
    EXPECT_EQ(line.find('\r'), std::string::npos);
    EXPECT_TRUE(fs::exists(folder / line)) << line;
    ++pictures;
  }
  EXPECT_GE(pictures, 2);
}

}  // namespace
