// What a player does on each screen of either game, through a course::Driver: menu items, interface
// buttons, the map's buttons, a level played with the board's own move search, and a chapter scene
// solved piece by piece. Every function returns false (with a reason in `why`) when the screen does
// not behave as a player expects. Shared by the course test and the frame-cost benchmark.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/board_event.h"
#include "board/board_rules.h"
#include "engine/edition.h"
#include "engine/globals.h"
#include "engine/interface_manager.h"
#include "engine/interface_tables.h"
#include "engine/shell_links.h"
#include "engine/transitions.h"
#include "scenes/back.h"
#include "scenes/map_scene.h"
#include "tests/course_driver.h"
#include "tests/move_chooser.h"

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
      if (g_interfaceManager.FindControl(GetInterfaceArt().confirmImageId)) {
        ClickControl(GetInterfaceArt().confirmImageId);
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
           b.activePowerUp == -1 && !g_board.FindEvent(EventTypes().swap) &&
           !g_board.FindEvent(EventTypes().exchange) && !UiDimming();
  }

  // Every playable cell holds a piece, every colour piece and wildcard fully grown in (the others
  // do not grow), and no text floats over the board.
  static bool BoardShown() {
    const CBoard& b = g_board;
    for (int x = 0; x < b.columns; ++x)
      for (int y = 0; y < b.rows; ++y) {
        const BoardCell& c = b.cells[x][y];
        if (c.playable && (!c.piece || (IsMatchableType(c.piece->type) && c.piece->entryScale < 1)))
          return false;
      }
    return !g_board.FindEvent(EventTypes().text) && !g_board.FindEvent(EventTypes().bigText);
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

  // One move of the player as a mouse path in cells; empty when there is none. Leaves powerUp_
  // at the power-up to use instead, or -1.
  std::vector<std::array<int, 2>> ChooseMove() {
    const player::MoveChooser chooser(g_board);
    std::vector<std::array<int, 2>> path;
    for (const player::Cell& c : chooser.ChooseMove()) path.push_back({c.x, c.y});
    if (!path.empty()) return path;
    // The board's own search may still see a move the chooser does not (or a charged power-up).
    int result = 0;
    const std::vector<std::array<int, 2>> marked = SearchMove(result);
    if (result < 0) powerUp_ = -result - 1;
    if (result <= 0 || marked.empty()) {
      if (powerUp_ < 0) powerUp_ = chooser.FirstCharged();
      return {};
    }
    if (marked.size() == 1) return {marked[0]};
    if (g_board.mode == Swap || g_board.mode == Exchange) {
      if (Adjacent(marked[0], marked[1])) return {marked[0], marked[1]};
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

  // Presses power-up i's button and, for the hammer and the bomb, clicks the piece most worth
  // clearing.
  void UsePowerUp(int i) {
    if (std::getenv("COURSE_DEBUG")) std::fprintf(stderr, "power-up %d\n", i);
    if (Edition().isGameB)
      d_.Click(150 + 68 * i, 574);
    else
      d_.Click(160 + 68 * i, 570);
    if (i != DestroyOne && i != BombPowerUp) {
      d_.Frame(5);
      return;
    }
    const player::Cell target = player::MoveChooser(g_board).PowerUpTarget(i);
    if (target.x >= 0) {
      const auto at = CellScreen(target.x, target.y);
      d_.Click(at[0], at[1]);
    }
    d_.Frame(5);
  }

  // True when it used a charged hammer or bomb on a piece worth clearing: one on a cell with layers
  // left, or one under the goal piece.
  bool UseChargedOnLayers() {
    const player::MoveChooser chooser(g_board);
    if (!chooser.AnythingWorthClearing()) return false;
    for (int i : {DestroyOne, BombPowerUp}) {
      float threshold = 0;
      if (!ChargeThreshold(g_board.mode, i, threshold) || g_board.charges[i] < threshold) continue;
      UsePowerUp(i);
      return true;
    }
    return false;
  }

  // Plays the loaded level until its results wait for the click. afterMove, when given, runs after
  // each move with the number of moves made.
  bool PlayLevel(int maxFrames, int* movesOut = nullptr, const std::function<void(int)>& afterMove = {}) {
    return PlayUntil(maxFrames, -1, movesOut, afterMove);
  }

  // Makes `moves` moves in the loaded level and leaves it there, its board settling; false when the
  // level ends first.
  bool PlayMoves(int moves, int maxFrames) {
    int made = 0;
    if (!PlayUntil(maxFrames, moves, &made)) return false;
    return made == moves || Fail("the level ended after " + std::to_string(made) + " moves");
  }

  // Type, state and flags of every cell, for COURSE_DEBUG.
  static void DumpBoard() {
    const CBoard& b = g_board;
    for (int y = 0; y < b.rows; ++y) {
      for (int x = 0; x < b.columns; ++x) {
        const BoardCell& c = b.cells[x][y];
        if (!c.piece) {
          std::fprintf(stderr, " %c-------", c.playable ? '.' : ' ');
          continue;
        }
        const Piece& p = *c.piece;
        std::fprintf(stderr, " %c%2d%d%d%d%d%c", c.playable ? 'p' : 'x', p.type, p.state, p.lock, p.frozen,
                     c.kind, p.entryScale >= 1 ? 'e' : 'n');
      }
      std::fprintf(stderr, "\n");
    }
    int result = 0;
    const auto marked = SearchMove(result);
    std::fprintf(stderr,
                 "goal shown %d column %d hint %d stable %d timer %.2f search %d marked %zu charges %.1f "
                 "%.1f %.1f %.1f busy %d\n",
                 b.goalShown, b.goalColumn, b.hintState, b.stable, b.hintTimer, result, marked.size(),
                 b.charges[0], b.charges[1], b.charges[2], b.charges[3], b.busy);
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
          if (g_back.selectedSlot != k) {
            if (Edition().isGameB)
              d_.Click(285 + 76 * k, 40);
            else
              d_.Click(258 + 95 * k, 48);
          }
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
  // Plays the loaded level until its results wait for the click, or until `moveLimit` moves are
  // made (-1: no limit).
  bool PlayUntil(int maxFrames, int moveLimit, int* movesOut,
                 const std::function<void(int)>& afterMove = {}) {
    if (!WaitForState(4, 600)) return false;
    int moves = 0;
    const int start = d_.FrameNumber();
    while (d_.FrameNumber() - start < maxFrames) {
      if (moves == moveLimit) {
        if (movesOut) *movesOut = moves;
        return true;
      }
      if (g_screenState != 4) return Fail("left play before the results");
      if (UiDimming()) {
        if (!DismissWindows()) return false;
        continue;
      }
      if (g_board.levelState == Results && g_board.subState == 3) break;
      if (g_board.levelState == Failed) return Fail("the level was lost");
      if (!Ready()) {
        // A power-up left chosen (its target click found nothing to take) is put back with the
        // right button, as a player would.
        const CBoard& b = g_board;
        if (b.selectedPowerUp != -1 && b.levelState == Play && b.busy <= 0 && b.stable &&
            ++selectedFrames_ > 100) {
          d_.RightClick();
          selectedFrames_ = 0;
          continue;
        }
        d_.Frame();
        continue;
      }
      selectedFrames_ = 0;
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
        if (afterMove) afterMove(moves);
        continue;
      }
      if (powerUp_ >= 0) {
        UsePowerUp(powerUp_);
        continue;
      }
      if (std::getenv("COURSE_DEBUG")) DumpBoard();
      d_.Frame();
    }
    if (movesOut) *movesOut = moves;
    if (!(g_board.levelState == Results && g_board.subState == 3))
      return Fail("level not won within " + std::to_string(maxFrames) + " frames after " +
                  std::to_string(moves) + " moves (layers left " + std::to_string(g_board.layersRemaining) +
                  ", state " + std::to_string(g_board.levelState) + ", busy " + std::to_string(g_board.busy) +
                  ", stable " + std::to_string(g_board.stable) + ", chosen power-up " +
                  std::to_string(g_board.selectedPowerUp) + ", running power-up " +
                  std::to_string(g_board.activePowerUp) + ", dimming " + std::to_string(UiDimming()) + ")");
    return true;
  }

  Driver& d_;
  int powerUp_ = -1;
  int selectedFrames_ = 0;
};

}  // namespace course
