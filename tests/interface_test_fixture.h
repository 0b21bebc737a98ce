// Test fixture for the interface manager: an in-memory interface sprite set whose frames have
// known sizes, four fonts of 8 x 16 glyphs, a string table the tests can rewrite, a recording
// device and sprite, and a handler that records the interface events.
//
// Frame f of animation a is cut from the source rectangle whose left edge is 1000 a + 100 f, so a
// recorded draw tells which frame it drew (BankDraws).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/bitmap_font.h"
#include "engine/device_callbacks.h"
#include "engine/edition.h"
#include "engine/formats/sprite_set_format.h"
#include "engine/formats/string_format.h"
#include "engine/globals.h"
#include "engine/interface_manager.h"
#include "engine/interface_tables.h"
#include "engine/shared_sprite.h"
#include "engine/string_table.h"
#include "engine/transitions.h"
#include "platform/recording_device.h"
#include "platform/recording_sprite.h"
#include "tests/d3dx_image_files.h"
#include "tests/resource_test_fixture.h"

namespace interface_test {

// Frame sizes of the test set: {animation, {width, height, dx, dy} per frame}.
struct FrameSpec {
  int w, h, dx = 0, dy = 0;
};
inline std::map<int, std::vector<FrameSpec>> TestAnimations() {
  std::map<int, std::vector<FrameSpec>> a;
  // Button: caps 10 x 30, middles 8 x 30, in three looks.
  for (int look = 0; look < 3; ++look) {
    a[0].push_back({10, 30});
    a[0].push_back({8, 30});
    a[0].push_back({10, 30});
  }
  // Slider: left piece 10 x 20 (three looks), track 8 x 20, knob 12 x 20 (three), right 10 x 20.
  a[1] = {{10, 20}, {10, 20}, {10, 20}, {8, 20}, {12, 20}, {12, 20}, {12, 20}, {10, 20}, {10, 20}, {10, 20}};
  a[2] = {{20, 20}, {20, 20}};  // check box
  for (int i = 0; i < 9; ++i) a[3].push_back({10, 10});
  a[3].push_back({20, 10, 0, -5});                 // the bubble's tail
  a[4] = {{6, 24}, {8, 24}, {6, 24}};              // name box
  a[5] = {{20, 10, 0, -5}};                        // arrow
  a[7] = {{40, 20, -20, -10}, {16, 4}, {16, 16}};  // band
  a[8] = {{16, 20}};                               // list highlight
  for (int i = 0; i < 9; ++i) a[9].push_back({8, 8});
  a[10] = {{380, 440}};                    // window background
  a[12] = {{40, 40}, {40, 40}, {40, 40}};  // confirmation image
  a[14] = {{100, 200, -50, -200}};
  a[15] = {{100, 200, -50, -200}};
  // Scroll bar: top 16 x 16 (three), track 16 x 8, thumbs 16 x 30 / 16 x 24 / 16 x 30, bottom.
  a[16] = {{16, 16}, {16, 16}, {16, 16}, {16, 8}, {16, 30}, {16, 24}, {16, 30}, {16, 16}, {16, 16}, {16, 16}};
  return a;
}

inline std::vector<std::uint8_t> TestInterfaceSet(
    const std::map<int, std::vector<FrameSpec>>& anims = TestAnimations()) {
  using namespace formats;
  SpriteSetSource s;
  s.flags = kSsTextureNames | kSsImageRects | kSsRectTextureIndex | kSsPieces | kSsComposites |
            kSsCompositeBox | kSsFrames | kSsFrameDuration | kSsAnimations;
  s.wordMask = 0x3FFF;
  s.byteMask = 0x3FFF;
  s.names = {"pic"};
  const int last = anims.rbegin()->first;
  for (int a = 0; a <= last; ++a) {
    SpriteSetSource::Animation anim;
    auto it = anims.find(a);
    if (it != anims.end()) {
      for (std::size_t f = 0; f < it->second.size(); ++f) {
        const FrameSpec& fs = it->second[f];
        const int index = static_cast<int>(s.rects.size());
        s.rects.push_back({0, 1000 * a + 100 * static_cast<int>(f), 0, fs.w, fs.h});
        s.pieces.push_back({index, fs.dx, fs.dy, 0});
        SpriteSetSource::Composite c;
        c.pieces = {index};
        c.boxX = fs.dx;
        c.boxY = fs.dy;
        c.boxWidth = fs.w;
        c.boxHeight = fs.h;
        s.composites.push_back(c);
        s.frames.push_back({index, 10, 0, 0, 0});
        anim.frames.push_back(index);
      }
    }
    s.animations.push_back(anim);
  }
  std::vector<std::uint8_t> out;
  EXPECT_TRUE(WriteSpriteSet(s, out));
  return out;
}

// The test alphabet: 80 characters, so glyph 75 (the caret) exists; 'é' is a letter beyond ASCII.
inline std::u16string TestAlphabet() {
  return u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,!?'-:;()+=/&%$#@é";
}

inline std::vector<std::uint8_t> TestFontRecord() {
  using namespace formats;
  SpriteSetSource s;
  s.flags = kSsImageRects | kSsPieces;
  s.wordMask = kSfRect | kSfPieceRect;
  s.byteMask = kSfPieceOffset;
  const int n = static_cast<int>(TestAlphabet().size());
  for (int i = 0; i < n; ++i) {
    s.rects.push_back({0, i * 8, 0, 8, 16});
    s.pieces.push_back({i, 0, 0, 0});
  }
  std::vector<std::uint8_t> out;
  EXPECT_TRUE(WriteSpriteSet(s, out));
  return out;
}

// What the handler saw.
inline std::vector<InterfaceEvent>& Events() {
  static std::vector<InterfaceEvent> events;
  return events;
}
// Runs after an event was recorded (tests set it to act as the shell's handler would).
inline std::function<void(const InterfaceEvent&)>& OnEvent() {
  static std::function<void(const InterfaceEvent&)> f;
  return f;
}
inline int RecordEvent(InterfaceEvent e) {
  Events().push_back(e);
  if (OnEvent()) OnEvent()(e);
  return 0;
}

struct BankDraw {
  int animation, frame;
  float x, y;
  D3DCOLOR colour;
  RECT src;
};

class InterfaceTest : public ResourceFolderTest {
 protected:
  static constexpr int kTextCount = 300;

  void SetUp() override {
    ResourceFolderTest::SetUp();
    WritePack("media.sfp", {{"pic", d3dx_test::MakePngRgba(4, 4, std::vector<std::uint32_t>(16, 0xFFFFFFFF))},
                            {"ui", TestInterfaceSet()},
                            {"font", TestFontRecord()}});
    dev = platform::RecordingDevice::Create();
    ResetScreenQuad();
    ResetRenderGlobals();
    for (int i = 0; i < 4; ++i) {
      savedFont_[i][0] = g_fonts[i].letterSpacing;
      savedFont_[i][1] = g_fonts[i].lineHeight;
      savedFont_[i][2] = g_fonts[i].spaceWidth;
      g_fonts[i].OnCreateDevice(dev);
      ASSERT_EQ(g_fonts[i].Load(2, 0, nullptr), 0);
      g_fonts[i].letterSpacing = 0;
      g_fonts[i].spaceWidth = 8;
      ASSERT_EQ(g_fonts[i].lineHeight, 16);
    }
    texts.assign(kTextCount, u"");
    for (int i = 0; i < kTextCount; ++i) {
      std::u16string t = u"t";
      for (char c : std::to_string(i)) t.push_back(static_cast<char16_t>(c));
      texts[static_cast<std::size_t>(i)] = t;
    }
    savedTable_ = g_pStringTable;
    ReloadStrings();
    g_pStringTable = &table;
    savedSprite_ = g_pSprite;
    g_pSprite = &sprite;
    sprite.Begin(0);
    savedHandler_ = g_interfaceEventHandler;
    g_interfaceEventHandler = RecordEvent;
    Events().clear();
    OnEvent() = nullptr;
    savedTables_ = GetInterfaceTables();
    SetInterfaceTables(&kBrakmereInterfaceTables);
    ASSERT_EQ(ui.LoadInterfaceSprites(1), 0);
    ASSERT_EQ(ui.OnCreateDevice(dev), S_OK);
    g_mouseX = g_mouseY = 0;
    g_leftButton = 0;
    g_transitionRunningSaved_ = g_transitionRunning;
    g_transitionRunning = 0;
  }
  void TearDown() override {
    for (CInterfaceWindow* w : ui.windows) delete w;
    ui.windows.clear();
    ui.topInputWindow = nullptr;
    ui.OnDestroyDevice();
    SetInterfaceTables(savedTables_);
    g_interfaceEventHandler = savedHandler_;
    OnEvent() = nullptr;
    g_pSprite = savedSprite_;
    g_pStringTable = savedTable_;
    for (int i = 0; i < 4; ++i) {
      g_fonts[i].OnDestroyDevice();
      g_fonts[i].letterSpacing = savedFont_[i][0];
      g_fonts[i].lineHeight = savedFont_[i][1];
      g_fonts[i].spaceWidth = savedFont_[i][2];
    }
    g_mouseX = g_mouseY = 0;
    g_leftButton = 0;
    g_transitionRunning = g_transitionRunningSaved_;
    if (dev) {
      EXPECT_EQ(dev->Release(), 0u);
    }
    ResourceFolderTest::TearDown();
  }

  // Replaces string id and reloads the table.
  void SetText(int id, const std::u16string& text) {
    texts[static_cast<std::size_t>(id)] = text;
    ReloadStrings();
  }
  void ReloadStrings() {
    formats::StringFileSource src;
    src.alphabet = TestAlphabet();
    for (const auto& t : texts) src.AddText(t);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(formats::WriteStringFile(src, bytes));
    table.LoadFromMemory(bytes.data(), bytes.size());
  }

  CInterfaceWindow* Open(const std::vector<int>& t, bool fadeIn = false) {
    return ui.OpenWindow(t.data(), static_cast<int>(t.size()), true, true, fadeIn, fadeIn, false, 0.0f, false,
                         false, 0.0f, 0.0f);
  }
  // One frame with the mouse at (x, y) and the left button in `button` state.
  void Frame(int x, int y, int button, float dt = 0.01f) {
    g_mouseX = x;
    g_mouseY = y;
    g_leftButton = button;
    ui.Update(dt, 0.0);
  }

  // The recorded draws of the interface bank's frames, in order.
  std::vector<BankDraw> BankDraws() const {
    std::vector<BankDraw> out;
    for (const auto& d : sprite.Draws()) {
      bool font = false;
      for (const CBitmapFont& f : g_fonts) font = font || (d.texture && d.texture == f.Texture());
      if (font) continue;
      out.push_back({static_cast<int>(d.src.left / 1000), static_cast<int>((d.src.left % 1000) / 100),
                     d.position.x, d.position.y, d.color, d.src});
    }
    return out;
  }
  // The recorded glyph draws of font i.
  std::vector<platform::RecordedSpriteCall> GlyphDraws(int i) const {
    std::vector<platform::RecordedSpriteCall> out;
    for (const auto& d : sprite.Draws())
      if (d.texture && d.texture == g_fonts[i].Texture()) out.push_back(d);
    return out;
  }

  CInterfaceManager ui;
  platform::RecordingDevice* dev = nullptr;
  platform::RecordingSprite sprite;
  CStringTable table;
  std::vector<std::u16string> texts;

 private:
  int savedFont_[4][3] = {};
  CStringTable* savedTable_ = nullptr;
  ID3DXSprite* savedSprite_ = nullptr;
  InterfaceEventHandler savedHandler_ = nullptr;
  const InterfaceTables* savedTables_ = nullptr;
  unsigned char g_transitionRunningSaved_ = 0;
};

// A built game's interface banks drawn through the recording device: the game's folder below
// VQ_BIN_DIR as the program folder, its string table and its four fonts (font records and
// pictures given), the shared sprite recording; skipped without built content. `edition`, when
// given, is set for the test and game A's put back afterwards.
class BuiltInterfaceFixture : public ResourceFolderTest {
 protected:
  BuiltInterfaceFixture(const char* game, const EditionData* edition, std::array<int, 4> records,
                        std::array<int, 4> pictures)
      : game_(game), edition_(edition), records_(records), pictures_(pictures) {}

  void SetUp() override {
    ResourceFolderTest::SetUp();
    if (edition_) SetEdition(*edition_);
    const std::filesystem::path game = std::filesystem::path(VQ_BIN_DIR) / game_;
    if (!std::filesystem::exists(game / "Resources" / "media.sfp")) GTEST_SKIP() << "no built content";
    SetWide(g_exeFolder, game.string() + "/");
    dev = platform::RecordingDevice::Create();
    ResetScreenQuad();
    ResetRenderGlobals();
    savedTable_ = g_pStringTable;
    g_pStringTable = nullptr;
    ASSERT_TRUE(LoadStringTable());
    for (int i = 0; i < 4; ++i) {
      saved_[i][0] = g_fonts[i].letterSpacing;
      saved_[i][1] = g_fonts[i].lineHeight;
      saved_[i][2] = g_fonts[i].spaceWidth;
      g_fonts[i].OnCreateDevice(dev);
      ASSERT_EQ(g_fonts[i].Load(records_[static_cast<std::size_t>(i)], pictures_[static_cast<std::size_t>(i)],
                                nullptr),
                0);
    }
    savedSprite_ = g_pSprite;
    g_pSprite = &sprite;
    sprite.Begin(0);
    savedHandler_ = g_interfaceEventHandler;
    g_interfaceEventHandler = nullptr;
  }
  void TearDown() override {
    if (dev) {
      ui.CloseAll(true);
      ui.Update(0.0f, 0.0);
      ui.OnDestroyDevice();
      g_interfaceEventHandler = savedHandler_;
      g_pSprite = savedSprite_;
      FreeStringTable();
      g_pStringTable = savedTable_;
      for (int i = 0; i < 4; ++i) {
        g_fonts[i].OnDestroyDevice();
        g_fonts[i].letterSpacing = saved_[i][0];
        g_fonts[i].lineHeight = saved_[i][1];
        g_fonts[i].spaceWidth = saved_[i][2];
      }
      EXPECT_EQ(dev->Release(), 0u);
    }
    if (edition_) SetEdition(kBrakmereEdition);
    ResourceFolderTest::TearDown();
  }
  // Runs the open window 30 frames with the mouse moving across it, then draws it (more than ten
  // draws, the sprite used rightly) and closes it; `what` names it in a failure.
  void DrawOpenWindow(const char* what) {
    for (int frame = 0; frame < 30; ++frame) {
      g_mouseX = 10 * frame;
      g_mouseY = 20 * frame;
      g_leftButton = 0;
      ui.Update(0.05f, frame * 0.05);
    }
    sprite.Clear();
    ui.Render(1.0);
    EXPECT_GT(sprite.Draws().size(), 10u) << what;
    EXPECT_EQ(sprite.misuse, 0) << what;
    ui.CloseAll(true);
    ui.Update(0.0f, 0.0);
  }

  CInterfaceManager ui;
  platform::RecordingDevice* dev = nullptr;
  platform::RecordingSprite sprite;

 private:
  const char* game_;
  const EditionData* edition_;
  std::array<int, 4> records_, pictures_;
  CStringTable* savedTable_ = nullptr;
  ID3DXSprite* savedSprite_ = nullptr;
  InterfaceEventHandler savedHandler_ = nullptr;
  int saved_[4][3] = {};
};

}  // namespace interface_test
