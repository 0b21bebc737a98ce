#include "platform/letterbox.h"

#include <gtest/gtest.h>

using platform::ComputeLetterbox;
using platform::WindowToGame;

TEST(Letterbox, PlacesTheScreenAndMapsWindowPixelsBack) {
  struct Case {
    int winW, winH;
    int boxX, boxY, boxW, boxH;
    int wx, wy, gx, gy;
  };
  const Case cases[] = {
      {800, 600, 0, 0, 800, 600, 799, 599, 799, 599},        // 1:1
      {1600, 1200, 0, 0, 1600, 1200, 1599, 1199, 799, 599},  // doubled
      {1920, 1080, 240, 0, 1440, 1080, 240, 0, 0, 0},        // pillarbox, left edge of the image
      {1920, 1080, 240, 0, 1440, 1080, 1679, 1079, 799, 599},
      {1920, 1080, 240, 0, 1440, 1080, 100, 540, -78, 300},  // in the left bar: negative x
      {800, 1000, 0, 200, 800, 600, 400, 199, 400, -1},      // letterbox, just above the image
  };
  for (const Case& c : cases) {
    auto box = ComputeLetterbox(c.winW, c.winH);
    EXPECT_EQ(c.boxX, box.x);
    EXPECT_EQ(c.boxY, box.y);
    EXPECT_EQ(c.boxW, box.width);
    EXPECT_EQ(c.boxH, box.height);
    int gx = 0, gy = 0;
    WindowToGame(box, c.wx, c.wy, &gx, &gy);
    EXPECT_EQ(c.gx, gx) << c.winW << "x" << c.winH << " at " << c.wx;
    EXPECT_EQ(c.gy, gy) << c.winW << "x" << c.winH << " at " << c.wy;
  }
}
