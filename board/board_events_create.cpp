// Creation of the board events: flights, swaps, strikes, the goal flash, become-special, the
// chapter scene's reward item, the power-up figures and the floating texts.
#include <cmath>
#include <cstdlib>
#include <new>

#include "board/board.h"
#include "board/board_event.h"
#include "board/board_rules.h"
#include "board/effects_manager.h"
#include "engine/bitmap_font.h"
#include "engine/edition.h"
#include "engine/edition_roles.h"
#include "engine/string_table.h"

namespace {

float Distance(float x, float y, float tx, float ty) {
  return std::sqrt((tx - x) * (tx - x) + (ty - y) * (ty - y));
}

// Start, target, clock, duration and picture of an event that flies from (x, y) to (tx, ty).
void SetUpFlight(BoardEvent& e, float x, float y, float tx, float ty) {
  // The duration is the flight's length at 800 units a second plus a random extra, so a 400-unit
  // flight takes 0.5 s before the extra is added.
  e.startX = e.x = x;
  e.startY = e.y = y;
  e.targetX = tx;
  e.targetY = ty;
  e.clock = 0;
  e.duration = Distance(x, y, tx, ty) / 800.0f + rand() / 81917.5f;
  e.sprite.Set(Roles().boardMarks.flightAnimation, static_cast<int>(x), static_cast<int>(y));
  e.sprite.frame = 0;
}

void SetRandomArc(BoardEvent& e) {
  // The update adds this offset scaled by sin(pi * progress), so the path bows most at its
  // midpoint and meets start and target exactly.
  e.arcX = rand() / 163.835f - 100.0f;
  e.arcY = rand() / 163.835f - 100.0f;
}

// A power-up figure crossing the screen from (x, y) to (tx, ty), frame `frame` of animation 4.
void SetUpFigure(BoardEvent& e, float x, float y, float tx, float ty, int frame) {
  e.startX = e.x = x;
  e.startY = e.y = y;
  e.targetX = tx;
  e.targetY = ty;
  e.clock = 0;
  e.sprite.Set(4, static_cast<int>(x), static_cast<int>(y));
  e.sprite.frame = frame;
  // The figures are drawn under a transform whose translation is the event's position, so the
  // sprite's own offset stays zero.
  e.sprite.x = 0;
  e.sprite.y = 0;
}

// A strike that flies at cell (a, b) with a trail in row `trailRow`.
void SetUpStrike(BoardEvent& e, float x, float y, float tx, float ty, int a, int b, int trailRow) {
  SetUpFlight(e, x, y, tx, ty);
  // The update pushes a trail point to this slot on each step of the flight.
  e.slot = g_effectsManager.StartTrail(trailRow, 15, 4.5f);
  // The cell that the arrival strikes. At landing it is read again, and a piece already vanishing
  // there is not hit twice.
  e.valueA = a;
  e.valueB = b;
  SetRandomArc(e);
}

// Appends e to the list; the new index, or -1 (e deleted) when the list cannot grow.
int Append(std::vector<BoardEvent*>& events, BoardEvent* e) {
  // The event is owned by the list on success and deleted here on failure, so the caller never
  // frees it.
  try {
    events.push_back(e);
  } catch (const std::bad_alloc&) {
    delete e;
    return -1;
  }
  return static_cast<int>(events.size()) - 1;
}

}  // namespace

int CBoard::AddEvent(int type, float x, float y, float targetX, float targetY, int a, int b, int trailRow) {
  const int kind = EventKind(type);
  // Texts need a string and per-letter state, so they are made only by AddTextEvent.
  if (kind < 0 || kind == Text || kind == BigText) return -1;
  const int launchSound = Roles().boardSounds.flightLaunch;
  BoardEvent* e = new (std::nothrow) BoardEvent();
  if (!e) return -1;
  e->sprite.Reset();
  e->type = type;
  switch (kind) {
    case Projectile:
      SetUpStrike(*e, x, y, targetX, targetY, a, b, trailRow);
      PlayBoardSound(launchSound);
      // Each busy increment in this switch is given back when the event finishes. Strikes and the
      // goal flash give it back on arrival, and become-special gives it back when its clock runs
      // out.
      busy += 1;
      break;
    case ChargeFlight:
      SetUpFlight(*e, x, y, targetX, targetY);
      e->slot = g_effectsManager.StartTrail(Roles().boardMarks.chargeTrail, 15, 4.5f);
      e->valueA = a;
      // The first trail point is placed at the start position, so the trail begins at the launch
      // point.
      g_effectsManager.PushTrailPoint(e->slot, x, y, 10);
      SetRandomArc(*e);
      break;
    case TimeBonusFlight:
      SetUpFlight(*e, x, y, targetX, targetY);
      e->slot = g_effectsManager.StartTrail(1, 15, 4.0f);
      g_effectsManager.PushTrailPoint(e->slot, x, y, 15);
      e->arcX = rand() / 163.835f - 100.0f;
      // rand() is never negative, so arcY is zero or below and the bonus always bows upward on
      // screen.
      e->arcY = rand() / -327.67f;
      break;
    case ComboStrike:
      SetUpStrike(*e, x, y, targetX, targetY, a, b, trailRow);
      e->sprite.colour = Roles().boardMarks.comboStrikeColour;
      busy += 1;
      ClearSelection(true);
      break;
    case SwapEvent:
      // Swap coordinates are cells, not screen points. valueA and valueB are the two piece types
      // that are drawn moving across.
      e->startX = x;
      e->startY = y;
      e->targetX = targetX;
      e->targetY = targetY;
      e->valueA = a;
      e->valueB = b;
      e->clock = 0;
      PlayBoardSound(launchSound);
      break;
    case GoalFlash:
      e->startX = e->x = x;
      e->startY = e->y = y;
      e->targetX = targetX;
      e->targetY = targetY;
      e->arcX = 0;
      // The goal flash bows a fixed 100 units down at its midpoint and travels at 600 units a
      // second.
      e->arcY = 100;
      e->duration = Distance(x, y, targetX, targetY) / 600.0f + rand() / 81917.5f;
      e->clock = 0;
      busy += 1;
      break;
    case LightningStrike:
      SetUpStrike(*e, x, y, targetX, targetY, a, b, trailRow);
      e->sprite.colour = 0xFF8EE3FF;
      busy += 1;
      ClearSelection(true);
      break;
    case BecomeSpecial: {
      e->x = x;
      e->y = y;
      // The cell arrives in the target arguments. The clock counts down from 1, and slot keeps the
      // requested piece type.
      e->valueA = static_cast<int>(targetX);
      e->valueB = static_cast<int>(targetY);
      e->clock = 1;
      e->slot = a;
      // The picture of the special it becomes: the piece picture of the multi-strike, else the
      // bomb's.
      const int multiStrike = PieceTypes().multiStrike, bomb = PieceTypes().bomb;
      // Board-bank piece pictures sit 12 entries after their piece type, as in the swap drawing.
      e->sprite.Set((a == multiStrike ? multiStrike : bomb) + 12, 0, 0);
      PlayBoardSound(5);
      busy += 1;
      ClearSelection(true);
      break;
    }
    case SceneItem:
      e->x = x;
      e->y = y;
      e->sprite.Set(9, 0, 0);
      e->clock = 0;
      // The duration field holds the item's full drawing size, not a time.
      e->duration = targetY;
      PlayBoardSound(5);
      break;
    case ExchangeEvent:
      e->startX = x;
      e->startY = y;
      e->clock = 0;
      PlayBoardSound(25);
      break;
    case LightningActor:
      SetUpFigure(*e, x, y, targetX, targetY, 2);
      break;
    case ReshuffleActor:
      SetUpFigure(*e, x, y, targetX, targetY, 3);
      // This sets the delay before the first piece is thrown off.
      e->hold = 0.2f;
      PlayBoardSoundOnce(30);
      break;
    default:
      break;
  }
  return Append(events, e);
}

int CBoard::AddTextEvent(int type, float x, float y, int stringId, int font, float scale, float hold,
                         std::uint32_t colour) {
  if (type != EventTypes().text && type != EventTypes().bigText) return -1;
  BoardEvent* e = new (std::nothrow) BoardEvent();
  if (!e) return -1;
  e->sprite.Reset();
  e->type = type;
  e->startX = x;
  e->startY = y;
  e->phase = 0;
  e->clock = 0;
  // Only the string id is kept, and the string is looked up again at each draw. The draw is
  // limited to glyphCount letters.
  e->slot = stringId;
  const GameString s = GetGameString(stringId);
  e->glyphCount = s.length;
  e->valueA = font;
  e->duration = scale;
  // Fonts outside 0 to 3 measure 0. A run of 200 units at scale 1.5 stores 300 in valueB, which is
  // used to centre the text.
  const int width = font >= 0 && font < 4 ? g_fonts[font].RunWidth(s.glyphs, s.length) : 0;
  e->valueB = static_cast<int>(static_cast<float>(width) * scale);
  e->hold = hold;
  e->sprite.colour = colour;
  try {
    // Each letter gets a size from 0 (unseen) to 1, which the update grows in and the draw reads.
    e->letters.assign(static_cast<size_t>(s.length), 0.0f);
  } catch (const std::bad_alloc&) {
    delete e;
    return -1;
  }
  return Append(events, e);
}
