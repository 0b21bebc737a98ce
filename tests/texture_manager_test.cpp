/*
 * Tests CTextureManager against a recording device, which stands in for a Direct3D device. Each
 * test writes a pack, media.sfp, whose entry ids follow its list order: id 0 is a 20x10 bitmap, id
 * 1 is a text file and id 2 is a 3x3 bitmap. Textures are added by entry id and reached by the
 * index the manager hands back. Adding an id twice returns the same index. A failed load still
 * keeps its entry. OnDestroyDevice empties the list. A sprite bank is checked making the textures
 * of its names.
 */
#include "engine/texture_manager.h"

#include <gtest/gtest.h>

#include "engine/formats/sprite_set_format.h"
#include "engine/sprite_bank.h"
#include "platform/recording_device.h"
#include "tests/resource_test_fixture.h"

namespace {

// A 24-bit BMP of the given size, all one colour.
std::vector<std::uint8_t> Bitmap(int width, int height) {
  // Each BMP row is padded to a multiple of four bytes. For example, width 3 gives 9 bytes of
  // pixels, rounded to 12; width 20 gives 60, already aligned.
  const int rowBytes = (width * 3 + 3) & ~3;
  const std::uint32_t pixelBytes = static_cast<std::uint32_t>(rowBytes * height);
  formats::ByteWriter w;
  w.Bytes("BM", 2);
  // The file size is the 54 bytes of headers (14 for the file header, 40 for the info header) plus
  // the pixel bytes.
  w.U32(54 + pixelBytes);
  w.U32(0);
  w.U32(54);
  // This starts the 40-byte BITMAPINFOHEADER. A positive height below means the rows are stored
  // bottom-up.
  w.U32(40);
  w.U32(static_cast<std::uint32_t>(width));
  w.U32(static_cast<std::uint32_t>(height));
  w.U16(1);
  w.U16(24);
  // BI_RGB means no compression. The image-size field after it repeats the padded pixel byte
  // count.
  w.U32(0);
  w.U32(pixelBytes);
  // 2835 pixels per metre is about 72 dpi, horizontally and vertically.
  w.U32(2835);
  w.U32(2835);
  w.U32(0);
  w.U32(0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // A 24-bit BMP stores each pixel as blue, green, red.
      w.U8(0x10);
      w.U8(0x20);
      w.U8(0x30);
    }
    for (int p = width * 3; p < rowBytes; ++p) w.U8(0);
  }
  return w.Take();
}

class TextureManagerTest : public ResourceFolderTest {
 protected:
  void SetUp() override {
    ResourceFolderTest::SetUp();
    // The entry ids are positions in this list, so id 0 is big.bmp, id 1 is not an image and id 2
    // is small.bmp.
    WritePack("media.sfp",
              {{"big.bmp", Bitmap(20, 10)}, {"text.txt", {'h', 'i'}}, {"small.bmp", Bitmap(3, 3)}});
    device_ = platform::RecordingDevice::Create();
  }
  void TearDown() override {
    // The manager's textures are released before the device that made them.
    manager_.ReleaseAll();
    device_->Release();
    ResourceFolderTest::TearDown();
  }

  platform::RecordingDevice* device_ = nullptr;
  CTextureManager manager_;
};

TEST_F(TextureManagerTest, AddingAnIdTwiceSharesOneEntry) {
  manager_.OnCreateDevice(device_);
  int first = -5, second = -5, other = -5;
  EXPECT_EQ(manager_.AddTexture(u"media.sfp", 0, D3DFMT_A8R8G8B8, first), S_OK);
  EXPECT_EQ(manager_.AddTexture(u"media.sfp", 2, D3DFMT_A8R8G8B8, other), S_OK);
  // The same id with another format reuses entry 0. The entry keeps the first format, as checked
  // below.
  EXPECT_EQ(manager_.AddTexture(u"media.sfp", 0, D3DFMT_X8R8G8B8, second), S_OK);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(other, 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(manager_.Count(), 2);
  IDirect3DTexture9* texture = manager_.GetTexture(0);
  ASSERT_NE(texture, nullptr);
  EXPECT_NE(manager_.GetTexture(1), texture);

  // The picture's own size is kept; the texture is rounded up to powers of two.
  const TextureEntry* e = manager_.GetEntry(0);
  EXPECT_EQ(e->imageInfo.Width, 20u);
  EXPECT_EQ(e->imageInfo.Height, 10u);
  EXPECT_EQ(e->format, D3DFMT_A8R8G8B8);
  D3DSURFACE_DESC desc;
  ASSERT_EQ(texture->GetLevelDesc(0, &desc), S_OK);
  // A 20x10 picture becomes a 32x16 texture, while imageInfo keeps 20x10.
  EXPECT_EQ(desc.Width, 32u);
  EXPECT_EQ(desc.Height, 16u);
  EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
}

TEST_F(TextureManagerTest, NoneIdAndOutOfRangeIndices) {
  manager_.OnCreateDevice(device_);
  int index = 3;
  EXPECT_EQ(manager_.AddTexture(u"media.sfp", -1, D3DFMT_A8R8G8B8, index), S_OK);
  // Id -1 adds nothing and writes -1 to the out index.
  EXPECT_EQ(index, -1);
  EXPECT_EQ(manager_.Count(), 0);
  EXPECT_EQ(manager_.AddTexture(u"media.sfp", 2, D3DFMT_A8R8G8B8, index), S_OK);
  EXPECT_EQ(manager_.GetTexture(-1), nullptr);
  // The valid indices run from 0 to Count()-1. With one entry, index 1 is past the end.
  EXPECT_EQ(manager_.GetTexture(manager_.Count()), nullptr);
  EXPECT_EQ(manager_.GetEntry(1), nullptr);
  // CreateTexture rejects an index that has no entry.
  EXPECT_EQ(manager_.CreateTexture(u"media.sfp", 1), E_INVALIDARG);
  EXPECT_EQ(manager_.CreateTexture(u"media.sfp", -1), E_INVALIDARG);
}

TEST_F(TextureManagerTest, PicturesThatFailAreLoggedAndKeepTheirEntry) {
  manager_.OnCreateDevice(device_);
  // Id 1 is the text file and id 9 is past the pack's three entries.
  for (int id : {1, 9}) {  // not an image; no such entry
    SCOPED_TRACE(id);
    int index = -5;
    EXPECT_TRUE(FAILED(manager_.AddTexture(u"media.sfp", id, D3DFMT_A8R8G8B8, index)));
    ASSERT_GE(index, 0);
    EXPECT_EQ(manager_.GetEntry(index)->packEntryId, id);
    EXPECT_EQ(manager_.GetTexture(index), nullptr);
    const std::string line =
        "\t[CTextureManager::CreateTexture] D3DXCreateTextureFromFileEx\r\n -Could not load texture id " +
        std::to_string(id) + "!\r\n";
    EXPECT_NE(LogText().find(line), std::string::npos) << LogText();
    // Asking again neither retries nor logs again.
    const std::string before = LogText();
    int again = -5;
    // The second call finds the existing entry by id and returns S_OK without loading again.
    EXPECT_EQ(manager_.AddTexture(u"media.sfp", id, D3DFMT_A8R8G8B8, again), S_OK);
    EXPECT_EQ(again, index);
    EXPECT_EQ(LogText(), before);
  }
}

TEST_F(TextureManagerTest, DeviceLifecycle) {
  int index = -5;
  // Without a device the entry is added but its texture is never made.
  EXPECT_EQ(manager_.AddTexture(u"media.sfp", 2, D3DFMT_A8R8G8B8, index), S_OK);
  EXPECT_EQ(index, 0);
  manager_.OnCreateDevice(device_);
  // A device arriving later does not make the textures of entries added before it.
  EXPECT_EQ(manager_.GetTexture(0), nullptr);
  EXPECT_EQ(manager_.AddTexture(u"media.sfp", 0, D3DFMT_A8R8G8B8, index), S_OK);
  EXPECT_EQ(index, 1);
  EXPECT_NE(manager_.GetTexture(1), nullptr);

  EXPECT_EQ(manager_.OnDestroyDevice(), S_OK);
  // Destroying the device empties the list, so the next add gets index 0 again.
  EXPECT_EQ(manager_.Count(), 0);
  EXPECT_EQ(manager_.AddTexture(u"media.sfp", 0, D3DFMT_A8R8G8B8, index), S_OK);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(manager_.GetTexture(0), nullptr);  // the device is gone
}

TEST_F(TextureManagerTest, SpriteBankMakesTheTexturesOfItsNamesWithADevice) {
  formats::SpriteSetSource s;
  s.flags = formats::kSsTextureNames;
  // nothing.png is not in the pack. The bank ends with two textures, small then big, so the
  // missing name takes no entry.
  s.names = {"small.bmp", "nothing.png", "big.bmp"};
  std::vector<std::uint8_t> record;
  ASSERT_TRUE(formats::WriteSpriteSet(s, record));
  // This pack replaces the one SetUp wrote.
  WritePack("media.sfp", {{"set.spr", record}, {"big.bmp", Bitmap(20, 10)}, {"small.bmp", Bitmap(3, 3)}});
  CSpriteBank bank;
  bank.OnCreateDevice(device_);
  ASSERT_EQ(bank.Load(0), 0);
  ASSERT_EQ(bank.Textures().Count(), 2);
  EXPECT_EQ(bank.Textures().GetEntry(0)->imageInfo.Width, 3u);
  EXPECT_EQ(bank.Textures().GetEntry(1)->imageInfo.Width, 20u);
  EXPECT_NE(bank.Textures().GetTexture(1), nullptr);
  // Losing the device unloads the bank and empties its texture list.
  bank.OnDestroyDevice();
  EXPECT_FALSE(bank.IsLoaded());
  EXPECT_EQ(bank.Textures().Count(), 0);
}

}  // namespace
