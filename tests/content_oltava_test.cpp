// The placeholder content the build makes for game B, read through the game's own readers.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/bitmap_font.h"
#include "engine/globals.h"
#include "engine/mesh_manager.h"
#include "engine/pack_file.h"
#include "engine/sprite_bank.h"
#include "engine/string_table.h"
#include "engine/texture_manager.h"
#include "platform/recording_device.h"
#include "platform/winfile.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGameFolder = fs::path(VQ_BIN_DIR) / "oltava";

class OltavaContentTest : public ::testing::Test {
 protected:
  // SetUp copies both path globals before changing them, so TearDown can put them back for later
  // tests. The exe folder gets a trailing slash, and the temp path lands in this test's scratch
  // folder.
  void SetUp() override {
    std::copy(std::begin(g_exeFolder), std::end(g_exeFolder), savedExe_);
    std::copy(std::begin(g_tempFilePath), std::end(g_tempFilePath), savedTemp_);
    scratch_ = ScratchDir("content_oltava");
    fs::create_directories(scratch_);
    Set(g_exeFolder, kGameFolder.string() + "/");
    Set(g_tempFilePath, (scratch_ / "data.tmp").string());
    // Every bank, font and texture manager in these tests is created on this device. TearDown
    // releases it before restoring the paths.
    device_ = platform::RecordingDevice::Create();
  }
  void TearDown() override {
    device_->Release();
    std::copy(std::begin(savedExe_), std::end(savedExe_), g_exeFolder);
    std::copy(std::begin(savedTemp_), std::end(savedTemp_), g_tempFilePath);
  }
  // Converts to UTF-16 and requires room for the terminating zero. A failed ASSERT returns only
  // from Set, leaving dst as it was.
  static void Set(WCHAR* dst, const std::string& s) {
    std::u16string w = FromUtf8(s);
    ASSERT_LT(w.size(), static_cast<size_t>(MAX_PATH));
    std::copy(w.begin(), w.end(), dst);
    dst[w.size()] = 0;
  }
  // Extracts a text mesh of media.sfp and parses it.
  bool Mesh(int entry, TextMesh& out) {
    // ExtractEntry writes the entry to g_tempFilePath, which SetUp pointed at scratch_/data.tmp,
    // so this reads back what was just extracted. Each call overwrites the same file.
    if (g_packFile.ExtractEntry(u"media.sfp", entry) != S_OK) return false;
    FILE* f = std::fopen((scratch_ / "data.tmp").c_str(), "r");
    if (!f) return false;
    bool ok = ParseTextMesh(f, out);
    std::fclose(f);
    return ok;
  }

  platform::RecordingDevice* device_ = nullptr;
  fs::path scratch_;

 private:
  WCHAR savedExe_[MAX_PATH], savedTemp_[MAX_PATH];
};

// Every one of the 352 ids must have non-empty text. The '|' check pins its glyph index, which the
// font test below relies on.
TEST_F(OltavaContentTest, StringFileHoldsAll352Strings) {
  FILE* f = std::fopen((kGameFolder / "Resources" / "strings.sbs").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  CStringTable table;
  table.Load(f);
  std::fclose(f);
  ASSERT_EQ(table.Count(), 352);
  for (int id = 0; id < 352; ++id) EXPECT_GT(table.Length(id), 0) << "string " << id;
  EXPECT_EQ(table.CharToGlyph(u'|'), 75);
  EXPECT_EQ(ToUtf8(table.Text(73)), "Chapter");
  // The chapter book's station texts, one per three levels.
  for (int s = 209; s <= 240; ++s) EXPECT_EQ(ToUtf8(table.Text(s)).rfind("Station ", 0), 0u) << s;
}

// Each set is loaded on its own and destroyed before the next. It must have one texture per record
// name, all non-null, and every animation frame index must stay below FrameCount.
TEST_F(OltavaContentTest, SpriteSetsAndFontsLoad) {
  const int banks[] = {6, 7, 10, 11, 14, 15, 18, 19, 21, 23, 25, 30, 32, 43};
  for (int group : banks) {
    SCOPED_TRACE("sprite set " + std::to_string(group));
    CSpriteBank bank;
    bank.OnCreateDevice(device_);
    ASSERT_EQ(bank.Load(group), 0);
    ASSERT_EQ(bank.Textures().Count(), static_cast<int>(bank.Record().names.size()));
    for (int t = 0; t < bank.Textures().Count(); ++t) EXPECT_NE(bank.Textures().GetTexture(t), nullptr);
    for (const Animation& a : bank.Record().animations)
      for (int f : a.frames) EXPECT_LT(f, bank.FrameCount());
    bank.OnDestroyDevice();
  }
  // The interface set's renumbered controls: window background 12, portraits 16 and 17, the hint
  // arrow pointing right at frame 6 of animation 7, and the counter button 19 with its six frames.
  CSpriteBank ui;
  ui.OnCreateDevice(device_);
  ASSERT_EQ(ui.Load(30), 0);
  // These checks read the composite box of a given animation and frame in the interface set (30).
  EXPECT_GE(ui.GetAnimationComposite(12, 0)->box.height, 410);
  EXPECT_LT(ui.GetAnimationComposite(16, 0)->box.y, 0);
  EXPECT_LT(ui.GetAnimationComposite(17, 0)->box.y, 0);
  const SpriteBox right = ui.GetAnimationComposite(7, 6)->box;
  // x + width == 0 puts the box's right edge exactly on the anchor.
  EXPECT_EQ(right.x + right.width, 0);
  EXPECT_EQ(ui.GetAnimation(19)->frames.size(), 7u);
  ui.OnDestroyDevice();

  // The same (record, picture) pairs that game B's map test loads as fonts 0-3. More than 75
  // glyphs means glyph 75, mapped from '|' above, exists in every font.
  const int pairs[4][2] = {{35, 34}, {36, 37}, {38, 39}, {40, 41}};
  for (const auto& [record, picture] : pairs) {
    CBitmapFont font;
    font.OnCreateDevice(device_);
    ASSERT_EQ(font.Load(record, picture, nullptr), 0);
    EXPECT_GT(font.GlyphCount(), 75);
    font.OnDestroyDevice();
  }
}

TEST_F(OltavaContentTest, PicturesHaveTheSizesTheScreensCut) {
  CTextureManager textures;
  textures.OnCreateDevice(device_);
  const int expect[][3] = {{33, 1024, 1024}, {26, 512, 512}, {0, 256, 256},  {1, 512, 512},
                           {44, 800, 600},   {45, 800, 600}, {46, 800, 600}, {47, 800, 600}};
  // Each row is (entry, width, height). The size is read from the entry's imageInfo after loading
  // as A8R8G8B8.
  for (const auto& [entry, w, h] : expect) {
    int index = -1;
    ASSERT_EQ(textures.AddTexture(u"media.sfp", entry, D3DFMT_A8R8G8B8, index), 0) << entry;
    const TextureEntry* e = textures.GetEntry(index);
    EXPECT_EQ(static_cast<int>(e->imageInfo.Width), w) << "entry " << entry;
    EXPECT_EQ(static_cast<int>(e->imageInfo.Height), h) << "entry " << entry;
  }
  textures.OnDestroyDevice();
}

// The morpher blends key frames vertex by vertex: every key frame lists the base mesh's vertices.
TEST_F(OltavaContentTest, SpiritKeyFramesMatchTheBaseMesh) {
  // Entry 52 is the base; 53 to 57 must match its vertex count and carry identical index lists.
  TextMesh base;
  ASSERT_TRUE(Mesh(52, base));
  ASSERT_GT(base.faces, 0);
  ASSERT_FALSE(base.vertices.empty());
  for (int entry = 53; entry <= 57; ++entry) {
    TextMesh frame;
    ASSERT_TRUE(Mesh(entry, frame)) << entry;
    EXPECT_EQ(frame.vertices.size(), base.vertices.size()) << entry;
    EXPECT_EQ(frame.indices, base.indices) << entry;
  }
  // These four only need to parse, so EXPECT rather than ASSERT reports each failing entry.
  for (int entry = 48; entry <= 51; ++entry) {
    TextMesh page;
    EXPECT_TRUE(Mesh(entry, page)) << entry;
  }
}

}  // namespace
