// Matching rules shared by the four game modes: the flood fill of like pieces, the runs of three
// or more through a cell, and the search for a move the player can still make.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/board_event.h"
#include "board/board_rules.h"
#include "board/effects_manager.h"
#include "engine/edition.h"
#include "engine/edition_roles.h"
#include "engine/globals.h"
#include "engine/save_block.h"
#include "engine/sound_manager.h"
#include "engine/string_table.h"

namespace {

// A piece may start a group: a matchable piece at rest, or rising in its landing bounce.
bool CanStartGroup(const Piece& p) {
  return IsMatchableType(p.type) && (p.state == Idle || (p.state == Falling && p.fallSpeed < 0));
}

// A piece may join a group of `type` (the cell mark is checked by the fill itself).
bool CanJoinGroup(const Piece& p, int type) {
  return IsMatchableType(p.type) && p.type == type && !p.selected && p.entryScale >= 1.0f &&
         (p.state == Idle || (p.state == Falling && p.fallSpeed < 0));
}

bool IsFree(const Piece& p) {
  return p.lock == 0 && !p.frozen;
}

// Shows `text` as a rising score text at (x, y).
void RisingText(const std::vector<WORD>& glyphs, float x, float y, float scale, DWORD colour) {
  if (glyphs.empty()) return;
  const float position[2] = {x, y};
  const float velocity[2] = {0.0f, -40.0f};
  g_effectsManager.AddText(glyphs.data(), static_cast<int>(glyphs.size()), 0, position, nullptr, velocity,
                           0.7f, scale, -0.2f, 0.0f, 0.0f, 0.2f, 0.0f, colour, 1);
}

std::vector<WORD> NumberGlyphs(long long value) {
  if (!g_pStringTable) return {};
  const std::string digits = std::to_string(value);
  const std::u16string text(digits.begin(), digits.end());
  return g_pStringTable->ToGlyphs(text.c_str());
}

}  // namespace

bool IsPowerUpUnlocked(int powerUp) {
  return powerUp >= 0 && powerUp <= g_saveBlock[SaveSlot::Level] / 3;
}

void PlayBoardSound(int id) {
  if (g_soundOn && g_pSoundManager) g_pSoundManager->Play(id, 0);
}

void PlayBoardSoundOnce(int id) {
  if (g_soundOn && g_pSoundManager && !g_pSoundManager->IsPlaying(id)) g_pSoundManager->Play(id, 0);
}

void CBoard::MarkGroup(int x, int y, int type, bool resetTime, bool marksOnly) {
  // Depth-first preorder fill with an explicit stack, so that a board of 255 x 255 like pieces
  // cannot exhaust the call stack; the visiting order is that of the plain recursion.
  auto enter = [&](int cx, int cy) {
    BoardCell* cell = CellAt(cx, cy);
    if (!cell || !cell->piece || !CanJoinGroup(*cell->piece, type)) return false;
    if (marksOnly) {
      if (cell->mark == 1) return false;
      cell->mark = 1;
    } else {
      Piece* p = cell->piece;
      p->selected = 1;
      if (resetTime) p->selectedTime = 0;
      selection.push_back(p);
    }
    return true;
  };
  if (!enter(x, y)) return;
  int count = 0;
  if (!NeighbourTable(x, count)) return;  // an unknown shape ends the fill at the first piece

  struct Frame {
    int x, y, next;
  };
  std::vector<Frame> stack;
  stack.push_back({x, y, 0});
  while (!stack.empty()) {
    Frame& f = stack.back();
    const NeighbourStep* table = NeighbourTable(f.x, count);
    if (f.next >= count) {
      stack.pop_back();
      continue;
    }
    const int i = f.next++;
    const int nx = f.x + table[i].dx, ny = f.y + table[i].dy;
    if (!InGrid(nx, ny)) continue;
    if (enter(nx, ny)) stack.push_back({nx, ny, 0});
  }
}

int CBoard::FindGroup(int x, int y, bool resetTime, bool marksOnly) {
  if (!marksOnly) ClearSelection(false);
  if (!InGrid(x, y)) {
    selection.clear();
    return 0;
  }
  const Piece* p = cells[x][y].piece;
  if (!p || !CanStartGroup(*p)) return 0;
  if (!marksOnly) selection.clear();
  MarkGroup(x, y, p->type, resetTime, marksOnly);
  if (selectionCount() > 2) return selectionCount();
  if (!marksOnly) ClearSelection(false);
  return 0;
}

int CBoard::FindRuns(int x, int y, bool& layerHit, bool cascade) {
  layerHit = false;
  Piece* centre = PieceAt(x, y);
  if (!centre || !IsColourType(centre->type)) return 0;
  const int type = centre->type;

  const int(*lines)[2] = nullptr;
  int lineCount = 0;
  if (shape == Rect) {
    lines = kRectLines;
    lineCount = 2;
  } else if (shape == Hex) {
    lines = kHexLines;
    lineCount = 3;
  }

  // The run pieces: the centre first, then each counted line's pieces, outwards on each side.
  std::vector<Piece*> hits;
  hits.push_back(centre);
  int total = 0, counted = 0;
  std::vector<Piece*> line;
  for (int l = 0; l < lineCount; ++l) {
    line.clear();
    for (int side = 0; side < 2; ++side) {
      const int dir = lines[l][side];
      int cx = x, cy = y;
      for (;;) {
        int n = 0;
        const NeighbourStep* t = NeighbourTable(cx, n);
        cx += t[dir].dx;
        cy += t[dir].dy;
        Piece* q = PieceAt(cx, cy);
        if (!q || q->type != type) break;
        line.push_back(q);
      }
    }
    const int length = static_cast<int>(line.size()) + 1;
    if (length < 3) continue;
    ++counted;
    total += length;
    hits.insert(hits.end(), line.begin(), line.end());
  }
  // No counted line gives 0, not the 1 that "lengths minus (lines - 1)" would leave: the swap
  // adds the counts of both its cells, and a swap that makes one run of three through one cell
  // must total 3 (45 points), not 4. Between 1 and 2 nothing is ever returned.
  if (counted == 0) return 0;
  total -= counted - 1;

  for (Piece* p : hits) {
    p->state = Hit;
    if (cascade) continue;
    const BoardCell* cell = CellAt(p->column, p->row);
    if (cell && cell->kind > 1) layerHit = true;
    const int c = p->colourIndex;
    float threshold = 0;
    if (c >= 0 && c < kPowerUpCount && ChargeThreshold(mode, c, threshold) && charges[c] < threshold &&
        IsFree(*p) && IsPowerUpUnlocked(c)) {
      // The flight ends at the power-up's button.
      const BoardPlaceRoles& places = Roles().boardPlaces;
      const float buttonX = places.chargeTargetX + places.chargeTargetStep * c;
      AddEvent(EventTypes().chargeFlight, p->x + originX + drawOffsetX, p->y + originY + drawOffsetY, buttonX,
               places.chargeTargetY, c, 0, 0);
    }
  }

  if (cascade && total >= 3) {
    const float points =
        10.0f * static_cast<float>(cascadeCount + 1) + 5.0f * static_cast<float>(total * total);
    AddScore(points);
    const float tx = originX + drawOffsetX + CellPixelX(x);
    const float ty = originY + drawOffsetY + CellPixelY(x, y) - 20.0f;
    RisingText(NumberGlyphs(static_cast<long long>(std::floor(points))), tx, ty, 1.0f, 0xFFFFFFFF);
    const int word = Roles().boardStrings.cascadeWord + std::clamp(cascadeCount, 0, 3);
    const GameString s = GetGameString(word);
    RisingText(std::vector<WORD>(s.glyphs, s.glyphs + s.length), tx, ty - 16.0f, 0.5f,
               Roles().boardMarks.cascadeWordColour);
  }
  return total;
}

int CBoard::FindMove() {
  if (!cells) return 0;
  int count = 0;
  if (!NeighbourTable(0, count)) count = 0;
  // The neighbour of (x, y) in direction i, or null outside the grid.
  auto step = [&](int x, int y, int i, int& nx, int& ny) -> BoardCell* {
    int n = 0;
    const NeighbourStep* t = NeighbourTable(x, n);
    if (!t || i < 0 || i >= n) return nullptr;
    nx = x + t[i].dx;
    ny = y + t[i].dy;
    return CellAt(nx, ny);
  };
  auto opposite = [&](int i) { return count == 6 ? 5 - i : (i + 2) % 4; };
  auto holds = [](const BoardCell* c, int type) { return c && c->piece && c->piece->type == type; };
  auto mark = [&](int x, int y) { cells[x][y].mark = 1; };

  // Visits every cell of the scan order; stops when visit answers true.
  auto scan = [&](auto&& visit) {
    for (int y = rows - 2; y >= 1; --y) {
      for (int x = 2; x <= columns - 2; ++x) {
        Piece* p = cells[x][y].piece;
        if (p && visit(x, y, *p)) return true;
      }
    }
    return false;
  };

  bool found = false;
  if (mode == Exchange && Roles().boardRules.hasHeldPiece) {
    const int t = heldPiece.type;
    found = scan([&](int x, int y, Piece& p) {
      if (!IsColourType(p.type) || !IsFree(p)) return false;
      int ax, ay, bx, by;
      for (int i = 0; i < count; ++i) {
        BoardCell* n1 = step(x, y, i, ax, ay);
        if (!holds(n1, t)) continue;
        if (holds(step(ax, ay, i, bx, by), t)) {
          mark(x, y);
          return true;
        }
      }
      for (int i = 0; i < count; ++i) {
        if (holds(step(x, y, i, ax, ay), t) && holds(step(x, y, opposite(i), bx, by), t)) {
          mark(x, y);
          return true;
        }
      }
      return false;
    });
  } else if (mode == Swap) {
    found = scan([&](int x, int y, Piece& p) {
      if (!IsColourType(p.type)) return false;
      const int c = p.type;
      int ax, ay, mx, my, qx, qy;
      for (int i = 0; i < count; ++i) {
        if (!holds(step(x, y, i, ax, ay), c)) continue;
        BoardCell* m = step(ax, ay, i, mx, my);
        if (!m || !m->piece || !IsColourType(m->piece->type) || !IsFree(*m->piece)) continue;
        for (int j = 0; j < count; ++j) {
          if (j == opposite(i)) continue;
          BoardCell* q = step(mx, my, j, qx, qy);
          if (q && q->piece && q->piece->type == c && IsFree(*q->piece)) {
            mark(qx, qy);
            mark(mx, my);
            return true;
          }
        }
      }
      if (!IsFree(p)) return false;
      for (int i = 0; i < count; ++i) {
        BoardCell* n1 = step(x, y, i, ax, ay);
        if (!n1 || !n1->piece || !IsColourType(n1->piece->type)) continue;
        const int d = n1->piece->type;
        if (!holds(step(x, y, opposite(i), mx, my), d)) continue;
        for (int j = 0; j < count; ++j) {
          if (j == i || j == opposite(i)) continue;
          BoardCell* q = step(x, y, j, qx, qy);
          if (q && q->piece && q->piece->type == d && IsFree(*q->piece)) {
            mark(qx, qy);
            mark(x, y);
            return true;
          }
        }
      }
      return false;
    });
  } else {
    found = scan([&](int x, int y, Piece& p) {
      if (!IsColourType(p.type) || CountNeighboursOfType(x, y, p.type) < 2) return false;
      if (CanStartGroup(p)) MarkGroup(x, y, p.type, false, true);
      return true;
    });
  }
  if (found) return 1;

  // Any special piece the player can fire.
  if (scan([&](int x, int y, Piece& p) {
        if (!IsFiredSpecialType(p.type) && p.type != PieceTypes().wildcard) return false;
        mark(x, y);
        return true;
      })) {
    return 1;
  }

  for (int i = 0; i < kPowerUpCount; ++i) {
    float threshold = 0;
    if (ChargeThreshold(mode, i, threshold) && charges[i] >= threshold) return -(i + 1);
  }
  return 0;
}
