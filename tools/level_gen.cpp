#include "tools/level_gen.h"

#include <algorithm>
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

Level MakeLevel(int index, bool hex, bool gameB) {
  Lcg rng(static_cast<std::uint32_t>(index * 7919 + (hex ? 104729 : 0)));
  const int chapter = index / 24, stage = index % 24;
  Level lv;
  const int maxW = 18, maxH = hex ? 10 : 12;
  lv.w = std::min(maxW, 7 + stage * 7 / 23 + chapter);
  lv.h = std::min(maxH, 6 + stage * 3 / 23 + chapter / 2 + (hex ? 0 : 1));
  lv.cells.assign(static_cast<size_t>(lv.w * lv.h), Cell{});
  lv.goal = lv.w / 2;

  // Shape: some levels lose their corners, some get a hole away from the goal column.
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

// The record centres the level across a field 18 columns wide of gap columns, so that the board
// sits in the middle of the play area, right of the HUD's left column (field column 0 lies under
// it and stays empty). In game A the level's top row is the record's top row; game B's heads-up
// bar runs along the top edge, so its levels start two gap rows lower.
std::vector<std::uint8_t> Encode(const Level& lv, bool hex, bool gameB) {
  const int fieldW = 18;
  const int left = 1 + std::max(0, fieldW - 1 - lv.w) / 2;
  const int top = gameB ? 2 : 0;
  const int w = std::max(fieldW, left + lv.w), h = lv.h + top;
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

std::vector<std::vector<std::uint8_t>> BuildLevelRecords(bool hex, bool gameB) {
  std::vector<std::vector<std::uint8_t>> levels;
  levels.reserve(kLevelCount);
  for (int i = 0; i < kLevelCount; ++i) levels.push_back(Encode(MakeLevel(i, hex, gameB), hex, gameB));
  return levels;
}

}  // namespace content
