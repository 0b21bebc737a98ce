/*
 * Tests how the 800x600 game screen is fitted into a window of any size. ComputeLetterbox places a
 * uniformly scaled, centred picture with bars on the spare sides. WindowToGame and GameToWindow
 * convert pixels between window and game. PointerToGame also clamps a pointer that lies off the
 * picture.
 */
#include "platform/letterbox.h"

#include <gtest/gtest.h>

using platform::ComputeLetterbox;
using platform::GameToWindow;
using platform::PointerToGame;
using platform::WindowToGame;

TEST(Letterbox, PlacesTheScreenAndMapsWindowPixelsBack) {
  struct Case {
    int winW, winH;
    int boxX, boxY, boxW, boxH;
    int wx, wy, gx, gy;
  };
  // Each row gives a window size, the expected box, and one window pixel with its game pixel. At
  // 1920x1080 the scale is 1080 / 600 = 1.8, so the picture is 1440 wide with (1920 - 1440) / 2 =
  // 240 on each side. Window x 100 lies 140 pixels into the left bar, and 140 / 1.8 ≈ 77.8 comes
  // back as -78: WindowToGame does not clamp.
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

TEST(Letterbox, AGamePixelMapsToAWindowPixelThatMapsBackOntoIt) {
  const int sizes[][2] = {{800, 600}, {1280, 1024}, {1920, 1080}, {1366, 768}, {1024, 768}, {801, 601}};
  // The sizes include scales that are not whole numbers, such as 801x601, and (-5, 610) lies off
  // the picture, so the round trip must hold beyond the picture's edges too.
  const int points[][2] = {{0, 0}, {799, 599}, {400, 300}, {123, 457}, {-5, 610}};
  for (const auto& size : sizes) {
    const auto box = ComputeLetterbox(size[0], size[1]);
    for (const auto& p : points) {
      int wx = 0, wy = 0, gx = 0, gy = 0;
      GameToWindow(box, p[0], p[1], &wx, &wy);
      WindowToGame(box, wx, wy, &gx, &gy);
      EXPECT_EQ(p[0], gx) << size[0] << "x" << size[1] << " at " << p[0];
      EXPECT_EQ(p[1], gy) << size[0] << "x" << size[1] << " at " << p[1];
    }
  }
  // 1280x1024 scales by 1.6 below a 32-pixel bar: game (400, 300) is window (640, 512).
  int wx = 0, wy = 0;
  GameToWindow(ComputeLetterbox(1280, 1024), 400, 300, &wx, &wy);
  EXPECT_EQ(640, wx);
  EXPECT_EQ(512, wy);
}

// Where the pointer is shown: under it on the picture, at the nearest edge off it (bars, outside
// the window).
TEST(Letterbox, APointerOffThePictureIsAtItsNearestEdge) {
  struct Case {
    int winW, winH, wx, wy, gx, gy;
    const char* where;
  };
  const Case cases[] = {
      {800, 600, 400, 300, 400, 300, "window, inside"},
      {800, 600, 0, 0, 0, 0, "window, top-left pixel"},
      {800, 600, 799, 599, 799, 599, "window, bottom-right pixel"},
      {800, 600, -40, 250, 0, 250, "left of the window"},
      {800, 600, 900, 250, 799, 250, "right of the window"},
      {800, 600, 300, -5, 300, 0, "above the window"},
      {800, 600, 300, 700, 300, 599, "below the window"},
      {800, 600, -10, 650, 0, 599, "beyond the bottom-left corner"},
      {1280, 1024, 640, 512, 400, 300, "full screen, centre"},
      {1280, 1024, 640, 10, 400, 0, "full screen, band above"},
      {1280, 1024, 640, 31, 400, 0, "full screen, band above, last row"},
      {1280, 1024, 640, 32, 400, 0, "full screen, first row of the picture"},
      {1280, 1024, 320, 1010, 200, 599, "full screen, band below"},
      {1280, 1024, 0, 0, 0, 0, "full screen, top-left corner of the band"},
      {1280, 1024, 1279, 1023, 799, 599, "full screen, bottom-right corner of the band"},
      {1920, 1080, 100, 540, 0, 300, "wide full screen, left bar"},
      {1920, 1080, 1800, 540, 799, 300, "wide full screen, right bar"},
      {1920, 1080, 1919, 0, 799, 0, "wide full screen, top-right corner"},
  };
  for (const Case& c : cases) {
    int gx = -1, gy = -1;
    // Unlike WindowToGame, the result is held to 0..799 and 0..599. At 1280x1024, window row 1010
    // maps to (1010 - 32) / 1.6 ≈ 611 and is held at 599. Every row of the band above maps to 0.
    PointerToGame(ComputeLetterbox(c.winW, c.winH), c.wx, c.wy, &gx, &gy);
    EXPECT_EQ(c.gx, gx) << c.where;
    EXPECT_EQ(c.gy, gy) << c.where;
  }
}
