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

// The pixel of the picture nearest to a window pixel: the game pixel under it on the picture, or,
// off the picture (in a bar beside or above it, or outside the window), the nearest pixel of the
// picture's edge.
inline void PointerToGame(const Letterbox& box, int wx, int wy, int* gx, int* gy) {
  WindowToGame(box, wx, wy, gx, gy);
  *gx = *gx < 0 ? 0 : *gx >= kScreenWidth ? kScreenWidth - 1 : *gx;
  *gy = *gy < 0 ? 0 : *gy >= kScreenHeight ? kScreenHeight - 1 : *gy;
}

// Game pixel -> the first window pixel that maps back onto it (the letterbox scales by whole
// pixels, so a game pixel covers one or more window pixels; this is the top-left one).
inline void GameToWindow(const Letterbox& box, int gx, int gy, int* wx, int* wy) {
  if (box.width <= 0 || box.height <= 0) {
    *wx = gx;
    *wy = gy;
    return;
  }
  auto up = [](long long n, long long d) { return n >= 0 ? (n + d - 1) / d : -(-n / d); };
  *wx = box.x + static_cast<int>(up(static_cast<long long>(gx) * box.width, kScreenWidth));
  *wy = box.y + static_cast<int>(up(static_cast<long long>(gy) * box.height, kScreenHeight));
}

}  // namespace platform
