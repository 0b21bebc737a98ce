// What a player does on each screen of game A, through a course::Driver: menu items, interface
// buttons, the map's buttons, a level played with the board's own move search, and a chapter scene
// solved piece by piece. Every function returns false (with a reason in `why`) when the screen does
// not behave as a player expects. Shared by the course test and the frame-cost benchmark.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/board_event.h"
#include "board/board_rules.h"
#include "engine/globals.h"
#include "engine/interface_manager.h"
#include "engine/shell_links.h"
#include "engine/transitions.h"
#include "scenes/back.h"
#include "scenes/map_scene.h"
#include "tests/course_driver.h"

namespace course {

class Player {
 public:
  explicit Player(Driver& d) : d_(d) {}

  std::string why;

  bool Fail(const std::string& reason) {
    if (why.empty()) why = reason;
    return false;
  }

  // Runs frames until the screen state is `state` and no transition runs.
  bool WaitForState(int state, int maxFrames) {
    if (d_.Until([state] { return g_screenState == state && !g_transitionRunning; }, maxFrames)) return true;
    return Fail("screen state " + std::to_string(state) + " not reached within " + std::to_string(maxFrames) +
                " frames (state " + std::to_string(g_screenState) + ")");
  }

  // ---- Interface windows ----

  // Clicks the centre of the topmost control with this id; false when there is none.
  bool ClickControl(int id) {
    CInterfaceControl* c = g_interfaceManager.FindControl(id);
    if (!c) return Fail("no interface control " + std::to_string(id));
    d_.Click(c->x + c->width / 2, c->y + c->height / 2);
    return true;
  }

  // Closes hint and message windows (their confirmation image or OK button) and tutorial
  // dialogues (a click) until no dimming window is left; false when one stays.
  bool DismissWindows(int maxClicks = 12) {
    for (int i = 0; i < maxClicks && UiDimming(); ++i) {
      d_.Frame(10);  // let it fade in before it takes clicks
      if (g_interfaceManager.FindControl(kConfirmImageId)) {
        ClickControl(kConfirmImageId);
      } else if (g_interfaceManager.FindControl(28)) {
        ClickControl(28);
      } else {
        d_.Click(400, 300);
      }
      d_.Frame(30);
    }
    return UiDimming() ? Fail("a dimming interface window stays open") : true;
  }

  // ---- Main menu and map ----

  bool ClickMenuItem(int item) {
    // The item's frame box: animation 1, frame `item` of the menu's bank.
    CSpriteInstance sprite;
    sprite.Set(1, 0, 0);
    sprite.frame = item;
    SpriteBox box{0, 0, 0, 0};
    sprite.FrameBox(&box, g_back.bank);
    if (box.width <= 0) return Fail("menu item " + std::to_string(item) + " has no box");
    d_.Click(box.x + box.width / 2, box.y + box.height / 2);
    return true;
  }

  bool ClickMapButton(int button) {
    float x = 0, y = 0, r = 0;
    if (!g_mapScene.ButtonCircle(button, x, y, r))
      return Fail("map button " + std::to_string(button) + " missing");
    d_.Click(static_cast<int>(x), static_cast<int>(y));
    return true;
  }

  // ---- Play ----

  static bool Ready() {
    const CBoard& b = g_board;
    return b.levelState == Play && b.busy <= 0 && b.stable && b.selectedPowerUp == -1 &&
           b.activePowerUp == -1 && !g_board.FindEvent(SwapEvent) && !g_board.FindEvent(ExchangeEvent) &&
           !UiDimming();
  }

  // The middle of the screen area that the board's own hit test maps onto cell (x, y).
  static std::array<int, 2> CellScreen(int x, int y) {
    const CBoard& b = g_board;
    const int cx = static_cast<int>(b.CellPixelX(x) + b.originX + b.drawOffsetX + b.shakeX);
    const int cy = static_cast<int>(b.CellPixelY(x, y) + b.originY + b.drawOffsetY + b.shakeY);
    const int reach = 2 * std::max({b.cellWidth, b.columnStep, b.rowStep, 8});
    long sx = 0, sy = 0, n = 0;
    for (int py = cy - reach; py <= cy + reach; py += 2)
      for (int px = cx - reach; px <= cx + reach; px += 2) {
        int hx = -1, hy = -1;
        if (b.CellUnder(px, py, hx, hy) && hx == x && hy == y) {
          sx += px;
          sy += py;
          ++n;
        }
      }
    if (n == 0) return {cx, cy};
    return {static_cast<int>(sx / n), static_cast<int>(sy / n)};
  }

  // The cells the board's move search marks, leaving the board's own marks as they were.
  static std::vector<std::array<int, 2>> SearchMove(int& result) {
    CBoard& b = g_board;
    std::vector<std::uint8_t> saved;
    for (int x = 0; x < b.columns; ++x)
      for (int y = 0; y < b.rows; ++y) {
        saved.push_back(b.cells[x][y].mark);
        b.cells[x][y].mark = 0;
      }
    result = b.FindMove();
    std::vector<std::array<int, 2>> marked;
    std::size_t i = 0;
    for (int x = 0; x < b.columns; ++x)
      for (int y = 0; y < b.rows; ++y) {
        if (b.cells[x][y].mark) marked.push_back({x, y});
        b.cells[x][y].mark = saved[i++];
      }
    return marked;
  }

  static bool Adjacent(std::array<int, 2> a, std::array<int, 2> c) {
    int n = 0;
    const NeighbourStep* t = g_board.NeighbourTable(a[0], n);
    for (int i = 0; t && i < n; ++i)
      if (a[0] + t[i].dx == c[0] && a[1] + t[i].dy == c[1]) return true;
    return false;
  }

  // A piece the player can take in a group or chain: at rest and fully shown.
  static const Piece* Free(int x, int y) {
    const BoardCell* c = g_board.CellAt(x, y);
    if (!c || !c->playable || !c->piece || c->piece->state != Idle || c->piece->entryScale < 1)
      return nullptr;
    return c->piece;
  }

  // What clearing a cell is worth: its layers, and the cells under the goal piece.
  static int Worth(std::array<int, 2> c) {
    const CBoard& b = g_board;
    int w = 0;
    if (b.cells[c[0]][c[1]].kind > 1) w += 100;
    if (b.goalShown && c[0] == b.goalColumn) {
      for (int y = 0; y < c[1]; ++y) {
        const Piece* p = g_board.PieceAt(c[0], y);
        if (p && p->type == PieceTypes().goal) w += 50;
      }
    }
    return w;
  }

  static std::vector<std::array<int, 2>> Neighbours(std::array<int, 2> c) {
    int n = 0;
    const NeighbourStep* t = g_board.NeighbourTable(c[0], n);
    std::vector<std::array<int, 2>> out;
    for (int i = 0; t && i < n; ++i) out.push_back({c[0] + t[i].dx, c[1] + t[i].dy});
    return out;
  }

  // Group and Chain modes: the group or chain of three that clears the most layers (and frees the
  // goal's way); empty when there is none.
  static std::vector<std::array<int, 2>> BestGroupOrChain() {
    const CBoard& b = g_board;
    std::vector<std::array<int, 2>> best;
    int bestScore = -1;
    for (int x = 0; x < b.columns; ++x) {
      for (int y = 0; y < b.rows; ++y) {
        const Piece* p = Free(x, y);
        if (!p || !IsMatchableType(p->type)) continue;
        if (b.mode == Group) {
          if (!IsColourType(p->type)) continue;
          std::vector<std::array<int, 2>> group = {{x, y}};
          std::vector<std::vector<bool>> seen(b.columns, std::vector<bool>(b.rows, false));
          seen[x][y] = true;
          for (std::size_t i = 0; i < group.size(); ++i) {
            for (const auto& n : Neighbours(group[i])) {
              const Piece* q = Free(n[0], n[1]);
              if (!q || seen[n[0]][n[1]] || q->type != p->type) continue;
              seen[n[0]][n[1]] = true;
              group.push_back(n);
            }
          }
          if (group.size() < 3) continue;
          int score = static_cast<int>(group.size());
          for (const auto& c : group) score += Worth(c);
          if (score > bestScore) {
            bestScore = score;
            best = {{x, y}};
          }
        } else {
          auto joins = [](int last, int t) {
            return t == last || t == PieceTypes().wildcard ||
                   (last == PieceTypes().wildcard && t <= PieceTypes().wildcard);
          };
          std::vector<std::array<int, 2>> around;
          for (const auto& n : Neighbours({x, y})) {
            const Piece* q = Free(n[0], n[1]);
            if (q && IsMatchableType(q->type)) around.push_back(n);
          }
          for (const auto& first : around) {
            for (const auto& last : around) {
              if (first == last) continue;
              const int t0 = g_board.PieceAt(first[0], first[1])->type;
              const int t2 = g_board.PieceAt(last[0], last[1])->type;
              if (!joins(t0, p->type) || !joins(p->type, t2)) continue;
              const int score = 3 + Worth(first) + Worth({x, y}) + Worth(last);
              if (score > bestScore) {
                bestScore = score;
                best = {first, {x, y}, last};
              }
            }
          }
        }
      }
    }
    return best;
  }

  // One move of the player as a mouse path in cells; empty when the search found none.
  std::vector<std::array<int, 2>> ChooseMove() {
    if (g_board.mode == Group || g_board.mode == Chain) {
      std::vector<std::array<int, 2>> best = BestGroupOrChain();
      if (!best.empty()) return best;
    }
    int result = 0;
    const std::vector<std::array<int, 2>> marked = SearchMove(result);
    if (result == 0 || marked.empty()) return {};
    if (result < 0) {
      powerUp_ = -result - 1;
      return {};
    }
    if (marked.size() == 1) return {marked[0]};
    if (g_board.mode == Swap || g_board.mode == Exchange) {
      if (marked.size() >= 2 && Adjacent(marked[0], marked[1])) return {marked[0], marked[1]};
      return {marked[0]};
    }
    if (g_board.mode == Group) return {marked[0]};
    // Chain: a middle cell with two marked neighbours, dragged through.
    for (const auto& mid : marked) {
      std::vector<std::array<int, 2>> around;
      for (const auto& other : marked)
        if (other != mid && Adjacent(mid, other)) around.push_back(other);
      if (around.size() >= 2) return {around[0], mid, around[1]};
    }
    return {marked[0]};
  }

  // Presses power-up i's button and, for the hammer and the bomb, clicks the cell most worth
  // clearing.
  void UsePowerUp(int i) {
    d_.Click(160 + 68 * i, 570);
    if (i != DestroyOne && i != BombPowerUp) {
      d_.Frame(5);
      return;
    }
    std::array<int, 2> target{-1, -1};
    int bestWorth = -1;
    for (int x = 0; x < g_board.columns; ++x)
      for (int y = 0; y < g_board.rows; ++y) {
        const Piece* p = Free(x, y);
        if (!p || p->type == PieceTypes().goal || p->type == PieceTypes().placeholder) continue;
        if (i == BombPowerUp && !IsMatchableType(p->type)) continue;
        if (Worth({x, y}) > bestWorth) {
          bestWorth = Worth({x, y});
          target = {x, y};
        }
      }
    if (target[0] >= 0) {
      const auto at = CellScreen(target[0], target[1]);
      d_.Click(at[0], at[1]);
    }
    d_.Frame(5);
  }

  // True when it used a charged hammer or bomb on a cell that has layers left.
  bool UseChargedOnLayers() {
    bool layers = false;
    for (int x = 0; x < g_board.columns && !layers; ++x)
      for (int y = 0; y < g_board.rows && !layers; ++y)
        if (g_board.cells[x][y].kind > 1 && Free(x, y)) layers = true;
    if (!layers) return false;
    for (int i : {DestroyOne, BombPowerUp}) {
      float threshold = 0;
      if (!ChargeThreshold(g_board.mode, i, threshold) || g_board.charges[i] < threshold) continue;
      UsePowerUp(i);
      return true;
    }
    return false;
  }

  // Plays the loaded level until its results wait for the click, then clicks and waits for the
  // chapter map.
  bool PlayLevel(int maxFrames, int* movesOut = nullptr) {
    if (!WaitForState(4, 600)) return false;
    int moves = 0;
    const int start = d_.FrameNumber();
    while (d_.FrameNumber() - start < maxFrames) {
      if (g_screenState != 4) return Fail("left play before the results");
      if (UiDimming()) {
        if (!DismissWindows()) return false;
        continue;
      }
      if (g_board.levelState == Results && g_board.subState == 3) break;
      if (g_board.levelState == Failed) return Fail("the level was lost");
      if (!Ready()) {
        d_.Frame();
        continue;
      }
      powerUp_ = -1;
      // A charged hammer or bomb goes to a cell that still has layers.
      if (UseChargedOnLayers()) continue;
      const std::vector<std::array<int, 2>> move = ChooseMove();
      if (std::getenv("COURSE_DEBUG")) {
        std::fprintf(stderr, "frame %d mode %d move:", d_.FrameNumber(), g_board.mode);
        for (const auto& c : move) {
          const auto at = CellScreen(c[0], c[1]);
          std::fprintf(stderr, " (%d,%d)@(%d,%d)", c[0], c[1], at[0], at[1]);
        }
        std::fprintf(stderr, " power %d removed %d layers %d\n", powerUp_, g_board.piecesRemoved,
                     g_board.layersRemaining);
      }
      if (!move.empty()) {
        std::vector<std::array<int, 2>> path;
        for (const auto& c : move) path.push_back(CellScreen(c[0], c[1]));
        if (path.size() == 1) {
          d_.Click(path[0][0], path[0][1]);
        } else {
          d_.Drag(path);
        }
        ++moves;
        d_.Frame(2);
        continue;
      }
      if (powerUp_ >= 0) {
        UsePowerUp(powerUp_);
        continue;
      }
      d_.Frame();
    }
    if (movesOut) *movesOut = moves;
    if (!(g_board.levelState == Results && g_board.subState == 3))
      return Fail("level not won within " + std::to_string(maxFrames) + " frames after " +
                  std::to_string(moves) + " moves (layers left " + std::to_string(g_board.layersRemaining) +
                  ")");
    return true;
  }

  // ---- Chapter scene ----

  static int ItemKind(int i) { return g_back.itemFlags[i] & 3; }
  static int ItemSlot(int i) { return (g_back.itemFlags[i] >> 2) & 15; }
  static bool ItemClickable(int i) { return g_back.itemStates[i] == 0 && g_back.itemAlphas[i] != 0.0f; }

  static bool InItemBox(int i, int x, int y) {
    const Composite* c = g_back.bank.GetAnimationComposite(g_back.itemAnimation, i);
    if (!c) return false;
    return x >= c->box.x && x < c->box.x + c->box.width && y >= c->box.y && y < c->box.y + c->box.height;
  }

  // A point of item i that the item itself takes (no clickable later item covers it).
  static bool ClickPoint(int i, int& px, int& py) {
    const Composite* c = g_back.bank.GetAnimationComposite(g_back.itemAnimation, i);
    if (!c || c->box.width <= 0 || c->box.height <= 0) return false;
    for (int step = 0; step < 25; ++step) {
      const int x = c->box.x + c->box.width * (1 + 2 * (step % 5)) / 10;
      const int y = c->box.y + c->box.height * (1 + 2 * (step / 5)) / 10;
      int taker = -1;
      for (int j = g_back.itemCount - 1; j >= 0 && taker < 0; --j)
        if (ItemClickable(j) && InItemBox(j, x, y)) taker = j;
      if (taker == i) {
        px = x;
        py = y;
        return true;
      }
    }
    return false;
  }

  // Collects every piece, uses every complete slot on its target, until the scene hands over.
  bool SolveScene(int maxFrames) {
    if (!WaitForState(6, 600)) return false;
    const int start = d_.FrameNumber();
    while (d_.FrameNumber() - start < maxFrames) {
      if (g_screenState != 6) return true;
      if (g_transitionRunning) {
        d_.Frame();
        continue;
      }
      if (UiDimming()) {
        if (!DismissWindows()) return false;
        continue;
      }
      bool acted = false;
      // A complete slot: select it and use it on one of its targets.
      for (int k = 0; k < 4 && !acted; ++k) {
        if (g_back.slotMasks[k] != 31) continue;
        for (int i = 0; i < g_back.itemCount && !acted; ++i) {
          int x = 0, y = 0;
          if (ItemKind(i) == 0 || ItemSlot(i) != k || !ItemClickable(i) || !ClickPoint(i, x, y)) continue;
          if (g_back.selectedSlot != k) d_.Click(258 + 95 * k, 48);
          d_.Click(x, y);
          acted = true;
        }
      }
      // Else the next visible piece.
      for (int i = g_back.itemCount - 1; i >= 0 && !acted; --i) {
        int x = 0, y = 0;
        if (ItemKind(i) != 0 || !ItemClickable(i) || !ClickPoint(i, x, y)) continue;
        if (g_back.selectedSlot >= 0) d_.RightClick();
        d_.Click(x, y);
        acted = true;
      }
      d_.Frame(acted ? 10 : 1);
    }
    return g_screenState != 6
               ? true
               : Fail("chapter scene not solved within " + std::to_string(maxFrames) + " frames");
  }

 private:
  Driver& d_;
  int powerUp_ = -1;
};

}  // namespace course
