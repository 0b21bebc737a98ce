// Where the fixed 800x600 game screen sits inside a window of any size, and the inverse
// transform that maps window pixels back to game pixels. Pure functions, no SDL or GL.
#pragma once

namespace platform {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

struct Letterbox {
  int x, y, width, height;  // the game image's rectangle in window pixels
};

// The largest rectangle of 4:3 shape centred in the window (whole pixels).
inline Letterbox ComputeLetterbox(int windowWidth, int windowHeight) {
  if (windowWidth <= 0 || windowHeight <= 0) return {0, 0, kScreenWidth, kScreenHeight};
  long long w = windowWidth, h = windowHeight;
  Letterbox box{};
  if (w * kScreenHeight >= h * kScreenWidth) {
    box.height = windowHeight;
    box.width = static_cast<int>(h * kScreenWidth / kScreenHeight);
  } else {
    box.width = windowWidth;
    box.height = static_cast<int>(w * kScreenHeight / kScreenWidth);
  }
  box.x = (windowWidth - box.width) / 2;
  box.y = (windowHeight - box.height) / 2;
  return box;
}

// Window pixel -> game pixel (may fall outside 0..799 / 0..599 in the bars).
inline void WindowToGame(const Letterbox& box, int wx, int wy, int* gx, int* gy) {
  if (box.width <= 0 || box.height <= 0) {
    *gx = wx;
    *gy = wy;
    return;
  }
  long long dx = static_cast<long long>(wx - box.x) * kScreenWidth;
  long long dy = static_cast<long long>(wy - box.y) * kScreenHeight;
  // floor division so that pixels left of / above the image map to negative coordinates
  *gx = static_cast<int>(dx >= 0 ? dx / box.width : -((-dx + box.width - 1) / box.width));
  *gy = static_cast<int>(dy >= 0 ? dy / box.height : -((-dy + box.height - 1) / box.height));
}

}  // namespace platform
