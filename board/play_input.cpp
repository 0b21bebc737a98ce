// The player's side of the play screen: tooltips of the heads-up display, the power-up and menu
// buttons, aiming a power-up, and the move of each play mode (click a group, drag or click a
// chain, swap two neighbours, exchange a piece with the held one).
#include <algorithm>

#include "board/board.h"
#include "board/board_event.h"
#include "board/board_rules.h"
#include "board/play_internal.h"
#include "engine/edition_roles.h"
#include "engine/globals.h"
#include "engine/save_block.h"
#include "engine/util.h"

namespace {

// True when (x, y) lies inside or on the rim of the circle; e.g. (180, 574) against centre (150,
// 574) with r 30 gives 30² = 900 <= 900, so it counts.
bool InCircle(int x, int y, float cx, float cy, float r) {
  const float dx = x - cx, dy = y - cy;
  return dx * dx + dy * dy <= r * r;
}

bool IsSpecial(int type) {
  return IsFiredSpecialType(type);
}

// A piece that can be picked in the swap and exchange modes: a matchable type with lock 0 that is
// not frozen.
bool IsFreeMatchable(const Piece& p) {
  return IsMatchableType(p.type) && p.lock == 0 && !p.frozen;
}

// The special fires: it goes off a quarter second later.
void Fire(Piece& p) {
  p.state = Hit;
  p.timer = 1;
}

// The tooltip of the heads-up hot spot under the mouse; true when the mouse is over one.
bool HotSpots(const CBoard& b) {
  // Tests in order: the power-up circles and the menu button (bottom-right strip only), then the
  // fixed rectangles, then the time bar; the first hit shows its tooltip and returns, and no hit
  // hides the tooltip.
  const int mx = g_mouseX, my = g_mouseY;
  bool hit = false;
  // Power-up circles are only tested while none is selected; they sit 68 pixels apart from x 150,
  // so button 1 is centred on (218, 574). The menu test comes after them, so it shows tooltip 1
  // over any power-up tooltip.
  if (mx > 100 && my > 535) {
    if (b.selectedPowerUp == -1) {
      for (int i = 0; i < kPowerUpCount; ++i) {
        if (InCircle(mx, my, 150.0f + 68.0f * i, 574.0f, 30.0f)) {
          play_shell::ShowTooltip(6 + i);
          hit = true;
          break;
        }
      }
    }
    if (play::OverMenuButton(mx, my)) {
      play_shell::ShowTooltip(1);
      hit = true;
    }
  }
  if (hit) return true;
  struct Area {
    int left, top, width, height, tooltip;
  };
  // Rectangles as left, top, width, height, tooltip id; the first one that holds the mouse wins.
  static constexpr Area kAreas[] = {{0, 490, 110, 110, 3},
                                    {0, 55, 30, 435, 2},
                                    {0, 0, 55, 55, 0},
                                    {55, 0, 100, 30, 5},
                                    {55, 30, 80, 22, 4}};
  for (const Area& a : kAreas) {
    if (IsPointInRect(mx, my, a.left, a.top, a.width, a.height)) {
      play_shell::ShowTooltip(a.tooltip);
      return true;
    }
  }
  // The time bar, shown only in timed play.
  if (play::TimedPlayOn() && IsPointInRect(mx, my, 775, 180, 30, 420)) {
    play_shell::ShowTooltip(10);
    return true;
  }
  play_shell::ShowTooltip(-1);
  return false;
}

}  // namespace

namespace play {

// Unlike InCircle, the rim is outside: a point exactly 15 pixels from the centre gives 225 < 225,
// which is false.
bool OverMenuButton(int mx, int my) {
  // Less than 15 pixels from its centre: the press, the tooltip and the lit button agree on the rim.
  const float cx = Roles().boardPlaces.menuButtonX;
  const float cy = Roles().boardPlaces.menuButtonY;
  const float dx = static_cast<float>(mx) - cx, dy = static_cast<float>(my) - cy;
  return dx * dx + dy * dy < 15.0f * 15.0f;
}

}  // namespace play

// A g_leftButton of 1 first checks the power-up buttons, then the menu button or a power-up's
// target. The mode's move runs only when no power-up is selected or active and no button took the
// click.
void CBoard::UpdateInput(bool cursorValid, bool cursorMoved) {
  const bool hovering = HotSpots(*this);
  bool buttonHit = false;

  if (g_leftButton == 1) {
    for (int i = 0; i < kPowerUpCount; ++i) {
      // These buttons use the role places, not the fixed positions that HotSpots uses for their
      // tooltips.
      const BoardPlaceRoles& places = Roles().boardPlaces;
      const float bx = places.powerUpButtonX + places.powerUpButtonStep * i;
      const float by = places.powerUpButtonY;
      if (!InCircle(g_mouseX, g_mouseY, bx, by, 30.0f)) continue;
      play_shell::ShowTooltip(-1);
      buttonHit = true;
      float threshold = 0;
      // A charge below its threshold, or a mode with no threshold for this button, gives sound 12
      // and leaves the selection as it was; pressing the selected button again deselects it.
      if (!ChargeThreshold(mode, i, threshold) || charges[i] < threshold) {
        PlayBoardSound(12);
      } else if (i == selectedPowerUp) {
        selectedPowerUp = -1;
        PlayBoardSound(Roles().boardSounds.powerUpDeselected);
      } else {
        selectedPowerUp = i;
        PlayBoardSound(1);
        ClearHint();
        ClearSelection(true);
        bool started = false;
        if (i == Reshuffle) {
          started = StartAutoReshuffle(false);
        } else if (i == Lightning && activePowerUp == -1) {
          powerUpTimer = 0;
          busy += 1;
          powerUpsUsed += 1;
          powerUpPhase = 0;
          activePowerUp = Lightning;
          powerUpX = 10;
          powerUpY = 0;
          PlayBoardSound(11);
          ClearSelection(true);
          started = true;
        }
        // Reshuffle and Lightning take no target: they either start now, spending the charge,
        // or not at all; neither stays selected, as a selected power-up would wait for a target
        // that it never accepts and block the moves.
        if (started) charges[i] = shownCharges[i] = 0;
        if (i == Reshuffle || i == Lightning) selectedPowerUp = -1;
      }
    }
    // Any press away from the buttons plays sound 1. A selected power-up spends its charge only
    // when StartPowerUp accepts an idle piece in a playable cell under a valid cursor; otherwise
    // it stays selected.
    if (!buttonHit) {
      PlayBoardSound(1);
      if (play::OverMenuButton(g_mouseX, g_mouseY)) {
        ClearSelection(true);
        play_shell::PauseGame();
      }
      if (selectedPowerUp != -1) {
        const BoardCell* c = CellAt(cursorX, cursorY);
        if (c && c->playable && c->piece && c->piece->state == Idle && cursorValid &&
            StartPowerUp(selectedPowerUp, cursorX, cursorY)) {
          charges[selectedPowerUp] = shownCharges[selectedPowerUp] = 0;
          selectedPowerUp = -1;
          buttonHit = true;
        }
      }
    }
    if (buttonHit || hovering) heldPiece.state = 0;
  }

  // While a power-up waits for a target or is running, the board takes no moves.
  if (selectedPowerUp != -1 || activePowerUp != -1) {
    heldPiece.state = 0;
  } else if (!buttonHit) {
    BoardCell* cell = CellAt(cursorX, cursorY);
    Piece* piece = cell ? cell->piece : nullptr;
    // A piece the player can take: at rest in a playable cell, under a cursor that was valid.
    Piece* takeable =
        (cursorValid && cell && cell->playable && piece && piece->state == Idle) ? piece : nullptr;

    switch (mode) {
      // With no valid cursor the group selection is dropped. A cursor move rebuilds the group,
      // starting afresh when the cursor leaves the selected pieces. A press completes the move
      // only for a group of 3 or more; a group of 2 does nothing.
      case Group:
        if (!cursorValid) {
          if (selectionCount() > 0) ClearSelection(false);
        } else if (cursorMoved) {
          const bool reset = !piece || !piece->selected;
          FindGroup(cursorX, cursorY, reset, false);
        }
        if (g_leftButton == 1 && takeable) {
          if (IsColourType(takeable->type)) {
            if (FindGroup(cursorX, cursorY, false, false) > 2) CompleteMove();
          } else if (IsSpecial(takeable->type)) {
            Fire(*takeable);
          }
        }
        break;

      case Chain:
        // chainState 0 starts a chain, 1 extends it, 2 ends it and -1 waits. A value of 3 on the
        // head before the cursor has moved onto any piece (chainClosed 0) keeps dragging, so the
        // chain can be built by click, move, click. A later press of 1 while dragging ends it.
        if (g_leftButton == 1) {
          chainClosed = 0;
          chainState = dragging ? 2 : 0;
        } else if (g_leftButton == 2) {
          if (dragging) chainState = 1;
        } else if (g_leftButton == 3) {
          if (dragging) {
            const Piece* head = selection.empty() ? nullptr : selection.front();
            const bool onHead = head && head->column == cursorX && head->row == cursorY;
            chainState = (onHead && chainClosed == 0) ? 1 : 2;
          }
        }
        if (chainState == 0) {
          if (takeable && IsMatchableType(takeable->type)) {
            selection.clear();
            dragging = 1;
            takeable->selected = 1;
            takeable->selectedTime = 0;
            selection.push_back(takeable);
            play::PlayPitched(7, 1.0f);
          } else if (takeable && IsSpecial(takeable->type)) {
            Fire(*takeable);
          } else {
            // Nothing to start from: the chain waits until the next press.
            chainState = -1;
          }
        } else if (chainState == 1) {
          if (cursorMoved && takeable) {
            chainClosed = 1;
            if (!takeable->selected && !selection.empty()) {
              const Piece* lastPiece = selection.back();
              const int t = takeable->type, lt = lastPiece->type;
              // A piece joins when it has the last piece's type or is the wildcard, or when the
              // last piece is the wildcard and the new type lies from 0 up to the wildcard's.
              const bool joins = t == lt || t == PieceTypes().wildcard ||
                                 (lt == PieceTypes().wildcard && t <= PieceTypes().wildcard && t >= 0);
              if (joins && AreAdjacent(lastPiece->column, lastPiece->row, cursorX, cursorY)) {
                takeable->selected = 1;
                takeable->selectedTime = 0;
                // The pitch rises with the length: with 4 pieces already in the chain the fifth
                // plays at 1.4.
                play::PlayPitched(7, selectionCount() / 10.0f + 1.0f);
                selection.push_back(takeable);
              }
            } else if (takeable->selected && !selection.empty() && selection.back() != takeable) {
              auto it = std::find(selection.begin(), selection.end(), takeable);
              if (it != selection.end()) {
                for (auto later = it + 1; later != selection.end(); ++later) {
                  (*later)->selected = 0;
                  (*later)->selectedTime = 0;
                }
                selection.erase(it + 1, selection.end());
              }
            }
          }
        } else if (chainState == 2) {
          dragging = 0;
          chainState = -1;
          // Fewer than 3 pieces is no move; the chain is dropped.
          if (selectionCount() < 3) {
            ClearSelection(false);
          } else {
            CompleteMove();
          }
        }
        break;

      case Swap:
        // The first press picks a free piece. A second press on a non-neighbour or on a piece of
        // the same type moves the pick there, while a neighbour of another type becomes the swap
        // partner.
        if (g_leftButton == 1 && takeable) {
          if (selectionCount() == 0) {
            if (IsFreeMatchable(*takeable)) {
              dragging = 1;
              takeable->selected = 1;
              takeable->selectedTime = 0;
              selection.push_back(takeable);
              PlayBoardSound(1);
            } else if (IsSpecial(takeable->type)) {
              ClearSelection(false);
              Fire(*takeable);
            }
          } else if (selectionCount() == 1) {
            Piece* held = selection[0];
            if (IsFreeMatchable(*takeable)) {
              if (!AreAdjacent(held->column, held->row, cursorX, cursorY) || takeable->type == held->type) {
                held->selected = 0;
                held->selectedTime = 0;
                takeable->selected = 1;
                takeable->selectedTime = 0;
                selection[0] = takeable;
              } else {
                takeable->selected = 1;
                takeable->selectedTime = 0;
                selection.push_back(takeable);
              }
              PlayBoardSound(1);
            } else if (IsSpecial(takeable->type)) {
              ClearSelection(false);
              Fire(*takeable);
            }
          }
        } else if (g_leftButton == 2 && takeable && selectionCount() == 1) {
          Piece* held = selection[0];
          if (IsFreeMatchable(*takeable) && takeable->type != held->type &&
              AreAdjacent(held->column, held->row, cursorX, cursorY)) {
            takeable->selected = 1;
            takeable->selectedTime = 0;
            selection.push_back(takeable);
          }
        }
        // Two picked pieces make a swap event from a to b. Both lose their selection and highlight
        // and become Swapping, so the selection is empty again.
        if (selectionCount() == 2) {
          Piece* a = selection[0];
          Piece* b = selection[1];
          selection.clear();
          dragging = 0;
          AddEvent(EventTypes().swap, static_cast<float>(a->column), static_cast<float>(a->row),
                   static_cast<float>(b->column), static_cast<float>(b->row), a->type, b->type, 0);
          for (Piece* p : {a, b}) {
            p->selected = 0;
            p->highlight = 0;
            p->state = Swapping;
          }
        }
        break;

      case Exchange:
        if (!Roles().boardRules.hasHeldPiece) break;  // no exchange mode without a held piece
        // Over no valid playable cell, or over a special, the held piece is not shown.
        if (!cursorValid || !cell || !cell->playable || (piece && IsSpecial(piece->type)))
          heldPiece.state = 0;
        // Only one exchange event at a time; presses while one is pending are ignored.
        if (g_leftButton == 1 && takeable && !FindEvent(ExchangeEvent)) {
          if (IsFreeMatchable(*takeable)) {
            AddEvent(ExchangeEvent, static_cast<float>(cursorX), static_cast<float>(cursorY), 0, 0, 0, 0, 0);
            PlayBoardSound(1);
          } else if (IsSpecial(takeable->type)) {
            ClearSelection(false);
            Fire(*takeable);
          }
        }
        break;

      default:
        break;
    }
  }

  // A chain or swap being dragged takes away any hint on show.
  if (dragging && hintState != 0) ClearHint();
}
