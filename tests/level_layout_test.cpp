// Every built level of both games and both board shapes, read from the built level packs: the
// board lies inside the part of the play screen that the heads-up display leaves free, its middle
// near that part's middle, its goal column open at the top, and the boards of a game take varied
// shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/globals.h"
#include "engine/pack_file.h"
#include "platform/winfile.h"
#include "scratch_dir.h"
#include "tests/gl_frame_fixture.h"

namespace {

namespace fs = std::filesystem;

struct Area {
  int x0, y0, x1, y1;
};

struct Game {
  const char* folder;
  Area area;  // free of the heads-up display (x1 and y1 excluded)
};

// Game A: right of the left column, above the bottom bar, left of the timed-play column. Game B:
// right of the progress bar, below the top bar and its caption tab, above the bottom bar.
const Game kGames[] = {{"brakmere", {60, 0, 760, 530}}, {"oltava", {35, 76, 800, 524}}};

class LevelLayout : public ::testing::TestWithParam<Game> {
 protected:
  void SetUp() override {
    saved_.Save();
    const fs::path folder = fs::path(VQ_BIN_DIR) / GetParam().folder;
    if (!fs::exists(folder / "Resources" / "levrect.sfp")) GTEST_SKIP() << "no built content";
    glframe::SetFolder(g_exeFolder, folder.string() + "/");
  }
  void TearDown() override { saved_.Restore(); }

 private:
  glframe::SavedGlobals saved_;
};

TEST_P(LevelLayout, EveryLevelIsCentredInThePlayAreaWithVariedShapes) {
  const Area a = GetParam().area;
  for (const char16_t* pack : {u"levrect.sfp", u"levhexa.sfp"}) {
    const bool hex = pack[3] == u'h';
    const int step = hex ? 39 : 40, rowStep = hex ? 44 : 40, cellW = hex ? 52 : 40, cellH = hex ? 44 : 40;
    std::set<std::string> shapes;
    int notRectangles = 0;
    for (int level = 0; level < 96; ++level) {
      SCOPED_TRACE(std::string(GetParam().folder) + (hex ? " hex" : " rect") + " level " +
                   std::to_string(level));
      CPackFile file;
      std::vector<BYTE> rec;
      ASSERT_TRUE(file.ReadEntry(reinterpret_cast<LPCWSTR>(pack), level, rec));
      ASSERT_GE(rec.size(), 4u);
      const int w = rec[1], h = rec[2], goal = rec[3];
      ASSERT_EQ(rec.size(), 4u + 3u * static_cast<size_t>(w * h));
      EXPECT_EQ(hex ? 1 : 0, rec[0]);
      auto kind = [&](int x, int y) { return rec[4 + 3 * static_cast<size_t>(y * w + x)]; };
      // The board draws record cell (x, y) at grid cell (x + 2, y + 1), grid cell (gx, gy) at
      // (gx * step - step, gy * rowStep - 40 or 36), odd hex columns half a row lower.
      int x0 = 1 << 20, y0 = 1 << 20, x1 = -(1 << 20), y1 = -(1 << 20), cells = 0;
      int cx0 = w, cy0 = h, cx1 = -1, cy1 = -1;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          if (kind(x, y) == 0) continue;
          ++cells;
          const int gx = x + 2, gy = y + 1;
          const int px = gx * step - step, py = gy * rowStep - (hex ? 40 : 36) + (hex && gx % 2 ? 22 : 0);
          x0 = std::min(x0, px), y0 = std::min(y0, py);
          x1 = std::max(x1, px + cellW), y1 = std::max(y1, py + cellH);
          cx0 = std::min(cx0, x), cy0 = std::min(cy0, y), cx1 = std::max(cx1, x), cy1 = std::max(cy1, y);
        }
      ASSERT_GT(cells, 0);
      EXPECT_GE(x0, a.x0);
      EXPECT_GE(y0, a.y0);
      EXPECT_LE(x1, a.x1);
      EXPECT_LE(y1, a.y1);
      // Centred to within a column and a row (whole gap columns and rows pad it).
      EXPECT_LE(std::abs((x0 + x1) - (a.x0 + a.x1)), 2 * step) << x0 << ".." << x1;
      EXPECT_LE(std::abs((y0 + y1) - (a.y0 + a.y1)), 2 * rowStep) << y0 << ".." << y1;
      // The goal piece enters a playable column at its top row.
      ASSERT_LT(goal, w);
      EXPECT_NE(0, kind(goal, cy0));
      // The shape: the gap pattern inside the board's box.
      std::string shape;
      for (int y = cy0; y <= cy1; ++y)
        for (int x = cx0; x <= cx1; ++x) shape += kind(x, y) ? '#' : '.';
      notRectangles += shape.find('.') != std::string::npos;
      shapes.insert(std::to_string(cx1 - cx0) + "x" + std::to_string(cy1 - cy0) + ":" + shape);
    }
    EXPECT_GE(notRectangles, 48) << "most boards are not plain rectangles";
    EXPECT_GE(shapes.size(), 40u) << "the boards' shapes vary";
  }
}

INSTANTIATE_TEST_SUITE_P(BothGames, LevelLayout, ::testing::ValuesIn(kGames),
                         [](const ::testing::TestParamInfo<Game>& info) {
                           return std::string(info.param.folder);
                         });

}  // namespace
