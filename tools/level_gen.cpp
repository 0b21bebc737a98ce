#include "tools/level_gen.h"

#include <algorithm>
#include <cmath>
#include <queue>

namespace content {
namespace {

// Small deterministic generator so that every build writes the same levels.
class Lcg {
 public:
  explicit Lcg(std::uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
  int Next(int n) {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<int>((state_ >> 8) % static_cast<std::uint32_t>(n));
  }

 private:
  std::uint32_t state_;
};

struct Cell {
  std::uint8_t kind = 1, modifier = 0, content = 0;
};

struct Level {
  int w = 0, h = 0, goal = 0;
  std::vector<Cell> cells;  // row-major, y 0..h-1, x 0..w-1 (level coordinates)
  Cell& at(int x, int y) { return cells[static_cast<size_t>(y * w + x)]; }
};

bool Connected(Level& lv) {
  int total = 0, sx = -1, sy = -1;
  for (int y = 0; y < lv.h; ++y) {
    for (int x = 0; x < lv.w; ++x) {
      if (lv.at(x, y).kind > 0) {
        ++total;
        if (sx < 0) sx = x, sy = y;
      }
    }
  }
  if (total == 0) return false;
  std::vector<char> seen(lv.cells.size(), 0);
  std::queue<std::pair<int, int>> q;
  q.push({sx, sy});
  seen[static_cast<size_t>(sy * lv.w + sx)] = 1;
  int reached = 0;
  const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
  while (!q.empty()) {
    auto [x, y] = q.front();
    q.pop();
    ++reached;
    for (int i = 0; i < 4; ++i) {
      int nx = x + dx[i], ny = y + dy[i];
      if (nx < 0 || ny < 0 || nx >= lv.w || ny >= lv.h) continue;
      size_t idx = static_cast<size_t>(ny * lv.w + nx);
      if (seen[idx] || lv.at(nx, ny).kind == 0) continue;
      seen[idx] = 1;
      q.push({nx, ny});
    }
  }
  return reached == total;
}

// True when nothing below (x, y) down to the next gap holds its column (such pieces would turn
// the pieces under them into placeholders). Blocks and fixed stones hold their column in both
// games, locked colour pieces only in game A.
bool FreeColumnBelow(Level& lv, int x, int y, bool gameB) {
  for (int yy = y; yy < lv.h; ++yy) {
    const Cell& c = lv.at(x, yy);
    if (c.kind == 0) return true;
    if (c.content == 1 || c.content == 3) return false;
    if (!gameB && (c.modifier == 1 || c.modifier == 2) && c.content == 0) return false;
  }
  return true;
}

// A cell that sits on the bottom of its column (bottom row or directly above a gap).
bool OnColumnFloor(Level& lv, int x, int y) {
  return y == lv.h - 1 || lv.at(x, y + 1).kind == 0;
}

// The part of the 800x600 play screen that the heads-up display leaves to the board. Game A: right
// of the left column (x 60), above the bottom bar (y 530) and left of the timed-play column (x 760).
// Game B: right of the progress bar (x 35), below the top bar and its caption tab (y 76) and above
// the bottom bar (y 524).
PlayArea AreaOf(bool gameB) {
  return LevelPlayArea(gameB);
}

// The screen box of a level's cells: record column c lies in the board's grid column c + 2, record
// row r in grid row r + 1; the board draws grid cell (x, y) at (x * columnStep - 39 or 40,
// y * rowStep - 40 or 36), hex columns of odd x half a row lower.
struct BoardBox {
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -(1 << 20), y1 = -(1 << 20);
};

template <typename Playable>
BoardBox BoxOfCells(int w, int h, bool hex, int left, int top, Playable playable) {
  BoardBox b;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!playable(x, y)) continue;
      const int gx = x + left + 2, gy = y + top + 1;
      const int px = hex ? gx * 39 - 39 : gx * 40 - 40;
      const int py = hex ? gy * 44 - 40 + (gx % 2 ? 22 : 0) : gy * 40 - 36;
      b.x0 = std::min(b.x0, px);
      b.y0 = std::min(b.y0, py);
      b.x1 = std::max(b.x1, px + (hex ? 52 : 40));
      b.y1 = std::max(b.y1, py + (hex ? 44 : 40));
    }
  return b;
}

// The most columns and rows a full board of the shape can have inside the area.
int MaxColumns(const PlayArea& a, bool hex) {
  return hex ? (a.x1 - a.x0 - 52) / 39 + 1 : (a.x1 - a.x0) / 40;
}
int MaxRows(const PlayArea& a, bool hex) {
  return hex ? (a.y1 - a.y0 - 22) / 44 : (a.y1 - a.y0) / 40;
}

Level MakeLevel(int index, bool hex, bool gameB) {
  Lcg rng(static_cast<std::uint32_t>(index * 7919 + (hex ? 104729 : 0)));
  const int chapter = index / 24, stage = index % 24;
  Level lv;
  const PlayArea area = AreaOf(gameB);
  const int maxW = std::min(17, MaxColumns(area, hex)), maxH = std::min(hex ? 10 : 12, MaxRows(area, hex));
  lv.w = std::min(maxW, 7 + stage * 7 / 23 + chapter);
  lv.h = std::min(maxH, 6 + stage * 3 / 23 + chapter / 2 + (hex ? 0 : 1));
  lv.cells.assign(static_cast<size_t>(lv.w * lv.h), Cell{});
  lv.goal = lv.w / 2;

  // Shape: some levels lose their bottom corners, some get a hole away from the goal column, and
  // later in a chapter the boards take a roof (top corners cut), a waist or a notched floor.
  const int variant = index % 4;
  if (variant == 1 || variant == 3) {
    const int cut = 1 + (stage % 2);
    for (int y = 0; y < cut; ++y) {
      for (int x = 0; x < cut - y; ++x) {
        lv.at(x, lv.h - 1 - y).kind = 0;
        lv.at(lv.w - 1 - x, lv.h - 1 - y).kind = 0;
      }
    }
  }
  if (variant >= 2 && lv.w >= 9 && lv.h >= 7) {
    const int hx = (lv.goal > lv.w / 2) ? 1 : lv.w - 3;
    lv.at(hx, lv.h / 2).kind = 0;
    lv.at(hx + 1, lv.h / 2).kind = 0;
    if (!Connected(lv)) lv.at(hx + 1, lv.h / 2).kind = 1, lv.at(hx, lv.h / 2).kind = 1;
  }
  if (stage >= 5 && lv.w >= 9 && lv.h >= 7) {
    const int form = (index / 4 + chapter) % 3;
    std::vector<std::pair<int, int>> cut;
    if (form == 0) {  // a roof: the top corners go
      const int depth = 1 + (lv.w >= 12 ? 1 : 0);
      for (int y = 0; y < depth; ++y)
        for (int x = 0; x < depth - y + 1; ++x) cut.push_back({x, y}), cut.push_back({lv.w - 1 - x, y});
    } else if (form == 1) {  // a waist: the side columns lose their middle rows
      for (int y = lv.h / 2 - 1; y <= lv.h / 2; ++y) cut.push_back({0, y}), cut.push_back({lv.w - 1, y});
    } else {  // a notched floor: two bottom cells on each side of the goal column
      for (int x = 2; x < 4; ++x)
        cut.push_back({lv.goal - x, lv.h - 1}), cut.push_back({lv.goal + x, lv.h - 1});
    }
    std::vector<std::pair<int, int>> done;
    for (auto [x, y] : cut) {
      if (x < 0 || x >= lv.w || x == lv.goal || lv.at(x, y).kind == 0) continue;
      lv.at(x, y).kind = 0;
      done.push_back({x, y});
    }
    if (!Connected(lv))
      for (auto [x, y] : done) lv.at(x, y).kind = 1;
  }

  auto inGoal = [&](int x) { return x == lv.goal; };
  auto randomCell = [&](int& x, int& y) {
    x = rng.Next(lv.w);
    y = rng.Next(lv.h);
    return lv.at(x, y).kind > 0 && !inGoal(x);
  };

  // Obstacles that hold their column sit on a column floor, so nothing is trapped under them.
  // Game B's locked pieces fall like the others and may sit anywhere but the top row.
  if (stage >= 4) {
    const int locks = 1 + stage / 6 + chapter;
    for (int i = 0; i < locks * 4 && i < 200; ++i) {
      int x, y;
      if (!randomCell(x, y)) continue;
      if (gameB ? y == 0 : !OnColumnFloor(lv, x, y)) continue;
      Cell& c = lv.at(x, y);
      if (c.content != 0 || c.modifier != 0) continue;
      c.modifier = static_cast<std::uint8_t>(stage >= 14 ? 1 + rng.Next(2) : 1);
      if (i / 4 + 1 >= locks) break;
    }
  }
  if (stage >= 12) {
    const int fixed = 1 + (stage - 12) / 5;
    int placed = 0;
    for (int i = 0; i < 200 && placed < fixed; ++i) {
      int x, y;
      if (!randomCell(x, y) || !OnColumnFloor(lv, x, y)) continue;
      Cell& c = lv.at(x, y);
      if (c.content != 0 || c.modifier != 0) continue;
      c.content = static_cast<std::uint8_t>((placed % 2) ? 3 : 1);
      ++placed;
    }
  }
  // Stones, ice, bombs and multi-strike pieces fall like the others.
  auto scatter = [&](int count, std::uint8_t content, std::uint8_t modifier) {
    int placed = 0;
    for (int i = 0; i < 300 && placed < count; ++i) {
      int x, y;
      if (!randomCell(x, y)) continue;
      Cell& c = lv.at(x, y);
      if (c.content != 0 || c.modifier != 0 || y == 0) continue;
      c.content = content;
      c.modifier = modifier;
      ++placed;
    }
  };
  if (stage >= 6) scatter(1 + stage / 5 + chapter, 2, 0);
  if (stage >= 8) scatter(1 + stage / 8, 0, 3);
  if (stage >= 16) scatter(1 + chapter / 2, 4, 0);
  if (stage >= 19) scatter(1, 5, 0);

  // Layers under removable colour pieces; more and deeper later in the chapter.
  int playable = 0;
  for (const Cell& c : lv.cells) playable += c.kind > 0;
  const int layered = playable * (25 + stage * 2 + chapter * 4) / 100;
  const int maxKind = stage < 8 ? 2 : (stage < 18 ? 3 : 4);
  int placed = 0;
  for (int i = 0; i < 2000 && placed < layered; ++i) {
    int x = rng.Next(lv.w), y = rng.Next(lv.h);
    Cell& c = lv.at(x, y);
    if (c.kind != 1 || c.content != 0 || c.modifier != 0) continue;
    if (inGoal(x) && y == 0) continue;
    if (!FreeColumnBelow(lv, x, y, gameB)) continue;
    c.kind = static_cast<std::uint8_t>(2 + rng.Next(maxKind - 1));
    ++placed;
  }
  // The goal column stays plain: its top cell has no lock, ice, block or stone.
  for (int y = 0; y < lv.h; ++y) {
    Cell& c = lv.at(lv.goal, y);
    if (c.kind == 0) continue;
    c.modifier = 0;
    c.content = 0;
    if (y == 0) c.kind = 1;
  }
  return lv;
}

// The record pads the level with gap columns on its left and gap rows above it, as many as put
// the board's middle nearest to the middle of the game's play area.
std::vector<std::uint8_t> Encode(const Level& lv, bool hex, bool gameB) {
  const PlayArea area = AreaOf(gameB);
  auto playable = [&](int x, int y) { return lv.cells[static_cast<size_t>(y * lv.w + x)].kind > 0; };
  int left = 0, top = 0;
  double best = 1e9;
  for (int l = 0; l < 24; ++l)
    for (int t = 0; t < 16; ++t) {
      const BoardBox b = BoxOfCells(lv.w, lv.h, hex, l, t, playable);
      const bool inside = b.x0 >= area.x0 && b.y0 >= area.y0 && b.x1 <= area.x1 && b.y1 <= area.y1;
      const double d = std::abs((b.x0 + b.x1) / 2.0 - (area.x0 + area.x1) / 2.0) +
                       std::abs((b.y0 + b.y1) / 2.0 - (area.y0 + area.y1) / 2.0) + (inside ? 0.0 : 1000.0);
      if (d < best) best = d, left = l, top = t;
    }
  const int w = left + lv.w, h = lv.h + top;
  std::vector<std::uint8_t> out;
  out.reserve(4 + 3 * static_cast<size_t>(w * h));
  out.push_back(hex ? 1 : 0);
  out.push_back(static_cast<std::uint8_t>(w));
  out.push_back(static_cast<std::uint8_t>(h));
  out.push_back(static_cast<std::uint8_t>(lv.goal + left));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int lx = x - left, ly = y - top;
      const bool inside = lx >= 0 && lx < lv.w && ly >= 0 && ly < lv.h;
      const Cell c = inside ? lv.cells[static_cast<size_t>(ly * lv.w + lx)] : Cell{0, 0, 0};
      out.push_back(c.kind);
      out.push_back(c.modifier);
      out.push_back(c.content);
    }
  }
  return out;
}

}  // namespace

PlayArea LevelPlayArea(bool gameB) {
  return gameB ? PlayArea{35, 76, 800, 524} : PlayArea{60, 0, 760, 530};
}

std::vector<std::vector<std::uint8_t>> BuildLevelRecords(bool hex, bool gameB) {
  std::vector<std::vector<std::uint8_t>> levels;
  levels.reserve(kLevelCount);
  for (int i = 0; i < kLevelCount; ++i) levels.push_back(Encode(MakeLevel(i, hex, gameB), hex, gameB));
  return levels;
}

}  // namespace content
