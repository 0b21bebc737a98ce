// Damaged inputs the fuzz targets (fuzz/) found troublesome, kept as regressions: each reader must
// come back quickly, without a crash or a leak, and with a bounded log.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/bitmap_font.h"
#include "engine/formats/sprite_set_format.h"
#include "engine/globals.h"
#include "engine/sprite_bank.h"
#include "platform/recording_device.h"
#include "scenes/back.h"
#include "tests/d3dx_image_files.h"
#include "tests/resource_test_fixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class RobustnessTest : public ResourceFolderTest {
 protected:
  void WriteMedia(const Bytes& record) { WritePack("media.sfp", {{"record.spr", record}}); }
  int LogCount(const std::string& line) {
    const std::string log = LogText();
    int n = 0;
    for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
  }
};

// The header of a record whose masks are both empty: every variable field then takes no bytes and
// reads as 666, so eleven bytes can promise 65535 elements of several fields each.
Bytes EmptyMaskHeader(std::uint16_t flags) {
  return {formats::kSpriteSetVersion,
          static_cast<std::uint8_t>(flags),
          static_cast<std::uint8_t>(flags >> 8),
          0,
          0,
          0,
          0,
          0};
}

TEST_F(RobustnessTest, AFontOfFieldsInNeitherMaskLogsOnceNotPerField) {
  Bytes record = EmptyMaskHeader(0);
  for (std::uint8_t b : {0xFF, 0xFF, 0xFF, 0xFF}) record.push_back(b);  // 65535 glyphs, 65535 pieces
  WriteMedia(record);
  CBitmapFont font;
  EXPECT_EQ(0, font.Load(0, 5, nullptr));
  EXPECT_EQ(65535, font.GlyphCount());
  EXPECT_EQ(666, font.GlyphWidth(65534));
  EXPECT_EQ(1, LogCount("ReadVariableFormat -> invalid params"));
}

TEST_F(RobustnessTest, ASpriteSetOfFieldsInNeitherMaskLogsOnceNotPerField) {
  Bytes record = EmptyMaskHeader(formats::kSsPieces);
  for (std::uint8_t b : {0xFF, 0xFF}) record.push_back(b);  // 65535 pieces
  WriteMedia(record);
  CSpriteBank bank;
  ASSERT_EQ(0, bank.Load(0));
  EXPECT_EQ(65535, bank.PieceCount());
  EXPECT_EQ(666, bank.GetPiece(65534)->dy);
  EXPECT_EQ(1, LogCount("ReadVariableFormat -> invalid params"));
}

// publishers.dat names pictures of the Publishers folder; a name reaching out of that folder is
// left out of the list, so a list of such names ends the splashes at once.
TEST_F(RobustnessTest, ASplashNameOutsideThePublishersFolderIsNotOpened) {
  const Bytes bmp = d3dx_test::MakeBmp24(2, 2, {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0});
  std::filesystem::create_directories(root_ / "Publishers");
  for (const auto& p : {root_ / "Publishers" / "a.bmp", root_ / "secret.bmp"}) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
  }
  platform::RecordingDevice* device = platform::RecordingDevice::Create();
  D3DSURFACE_DESC desc{};
  desc.Width = 800;
  desc.Height = 600;
  const int savedScreenState = g_screenState;
  struct Case {
    const char* list;
    bool shown;
  };
  for (const Case& c : {Case{"a.bmp\n", true}, Case{"..\\secret.bmp\n", false},
                        Case{"../secret.bmp\n", false}, Case{"Publishers\\a.bmp\n", false}}) {
    SCOPED_TRACE(c.list);
    std::ofstream(root_ / "Publishers" / "publishers.dat", std::ios::trunc) << c.list;
    CBack back;
    back.OnCreateDevice(device, &desc);
    EXPECT_EQ(c.shown, back.SetState(CBack::PUBLISHERS, 0, 0) == 0);
    EXPECT_EQ(c.shown, back.picture != nullptr);
    back.OnDestroyDevice();
  }
  EXPECT_EQ(0, LogCount("failed loading first splash texture"));
  g_screenState = savedScreenState;
  device->Release();
}

}  // namespace
