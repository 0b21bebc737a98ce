// What a player does on each screen of game A, through a course::Driver: menu items, interface
// buttons, the map's buttons, a level played with the board's own move search, and a chapter scene
// solved piece by piece. Every function returns false (with a reason in `why`) when the screen does
// not behave as a player expects. Shared by the course test and the frame-cost benchmark.
#pragma once

#include <cmath>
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

  static std::array<int, 2> CellScreen(int x, int y) {
    const CBoard& b = g_board;
    return {static_cast<int>(b.CellPixelX(x) + b.originX + b.drawOffsetX + b.shakeX),
            static_cast<int>(b.CellPixelY(x, y) + b.originY + b.drawOffsetY + b.shakeY)};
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

  // One move of the player as a mouse path in cells; empty when the search found none.
  std::vector<std::array<int, 2>> ChooseMove() {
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
      const std::vector<std::array<int, 2>> move = ChooseMove();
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
        d_.Click(160 + 68 * powerUp_, 570);
        if (powerUp_ == DestroyOne || powerUp_ == BombPowerUp) {
          // Aim at any piece in play.
          for (int x = 0; x < g_board.columns; ++x)
            for (int y = 0; y < g_board.rows; ++y) {
              const Piece* p = g_board.PieceAt(x, y);
              if (p && IsMatchableType(p->type) && g_board.selectedPowerUp >= 0) {
                const auto at = CellScreen(x, y);
                d_.Click(at[0], at[1]);
              }
            }
        }
        d_.Frame(5);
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
