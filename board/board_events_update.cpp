// The per-frame step of the board events: flights and their arrivals, the swap and the exchange
// with their scoring, become-special, the reward item, the power-up figures and the texts.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/board_event.h"
#include "board/board_rules.h"
#include "board/effects_manager.h"
#include "engine/edition.h"
#include "engine/edition_roles.h"
#include "engine/globals.h"
#include "engine/hints.h"
#include "engine/interface_manager.h"
#include "engine/save_block.h"
#include "engine/sound_manager.h"
#include "engine/string_table.h"
#include "engine/util.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr DWORD kWhite = 0xFFFFFFFF;

// A short rising text of plain characters at (x, y): the points of a strike, swap or exchange.
void PointsText(const std::string& text, int font, float x, float y) {
  if (!g_pStringTable) return;
  const std::u16string wide(text.begin(), text.end());
  const std::vector<WORD> glyphs = g_pStringTable->ToGlyphs(wide.c_str());
  if (glyphs.empty()) return;
  const float position[2] = {x, y};
  const float velocity[2] = {0.0f, -40.0f};
  g_effectsManager.AddText(glyphs.data(), static_cast<int>(glyphs.size()), font, position, nullptr, velocity,
                           0.7f, 1.0f, -0.2f, 0.0f, 0.0f, 0.2f, 0.0f, kWhite, 1);
}

// The style of a flight of kind `kind` (a BoardEventType).
const FlightStyle* StyleOf(int kind) {
  static const FlightStyle projectile = {false, 2, 1, kWhite, kWhite, 0.6f, 12};
  static const FlightStyle charge = {false, 2, 1, kWhite, kWhite, 0.6f, 10};
  static const FlightStyle timeBonus = {true, 29, 0, kWhite, kWhite, 0.6f, 15};
  static const FlightStyle goal = {true, 2, 1, kWhite, kWhite, 0.6f, 0};
  switch (kind) {
    case Projectile:
      return &projectile;
    case ChargeFlight:
      return &charge;
    case TimeBonusFlight:
      return &timeBonus;
    case ComboStrike:
      return &Roles().boardMarks.comboStrikeFlight;
    case GoalFlash:
      return &goal;
    case LightningStrike:
      return &Roles().boardMarks.lightningStrikeFlight;
    default:
      return nullptr;
  }
}

void SparkPair(float x, float y, const FlightStyle& style) {
  const float position[2] = {x, y};
  for (int k = 0; k < 2; ++k) {
    float velocity[2];
    velocity[0] = rand() / 819.175f - 20.0f;
    velocity[1] = rand() / 819.175f - 20.0f;
    const float rotationSpeed = rand() / 4095.875f - 4.0f;
    const float rotation = rand() / 10430.06f;
    const float scale = rand() / 54611.664f + style.baseScale;
    g_effectsManager.AddSprite(k == 0 ? style.animation : 1, false, k == 0 ? style.frame : 0, position,
                               nullptr, velocity, 1.0f, scale, -0.2f, rotation, rotationSpeed, 0.4f, 0.1f,
                               k == 0 ? style.first : style.second, kEffectsLayerBoardAdditive);
  }
}

// Moves a flight along its arc, sparkles, extends its trail and runs its clock. True when it has
// arrived.
bool AdvanceFlight(BoardEvent& e, int kind, float dt) {
  const FlightStyle* style = StyleOf(kind);
  const float s = e.duration > 0 ? e.clock / e.duration : 1.0f;
  const float eased = EaseInOut(s);
  const float w = std::sin(kPi * s);
  e.x = (1 - eased) * e.startX + eased * e.targetX + w * e.arcX;
  e.y = (1 - eased) * e.startY + eased * e.targetY + w * e.arcY;
  if (style && g_tick50ms && (style->everyTick || rand() % 1000 < 500)) SparkPair(e.x, e.y, *style);
  if (style && style->trailWidth > 0) g_effectsManager.PushTrailPoint(e.slot, e.x, e.y, style->trailWidth);
  e.clock += dt;
  return e.clock >= e.duration;
}

// Queues first-sight hint `id` after `delay` seconds, when the profile has not seen it and no
// dimming window is open.
void QueueHintOnce(float delay, int id) {
  if (g_saveBlock[id] == 0 && !g_interfaceManager.dimming) QueueHint(delay, id, false, true);
}

// Screen point of the centre of cell (x, y), without the shake.
void CellCentre(const CBoard& b, int x, int y, float& sx, float& sy) {
  sx = static_cast<float>(b.columnStep * x + b.originX) + b.drawOffsetX;
  sy = static_cast<float>(b.rowStep * y + ((x & 1) ? b.oddColumnOffset : 0) + b.originY) + b.drawOffsetY;
}

void ExchangeIdentity(Piece& a, Piece& b) {
  std::swap(a.type, b.type);
  std::swap(a.colourIndex, b.colourIndex);
}

// One step of the combo after a move that took a layer; a move without one breaks the combo.
void ComboAfterMove(CBoard& b, bool layerHit) {
  if (!layerHit) {
    if (b.combo > 0) {
      PlayBoardSound(13);
      b.combo = 0;
    }
    return;
  }
  if (b.combo < 6) {
    b.combo += 1;
    if (g_soundOn && g_pSoundManager) {
      if (SoundSlot* slot = g_pSoundManager->Slot(21))
        slot->SetPitch(1.0f + 0.125f * static_cast<float>(b.combo));
      g_pSoundManager->Play(21, 0);
    }
    if (b.combo == 6) PlayBoardSound(23);
    if (b.combo > 2) QueueHintOnce(1.0f, Roles().boardHints.combo);
    if (b.combo == 6) {
      b.busy += 1;  // given back when the update fires the combo strikes
      b.combo = 6;
      b.ClearSelection(false);
    }
  }
  b.comboFlash = 1;
}

// The payoff of a swap or exchange that made runs of n pieces, shown above cell (x, y).
void ScoreMove(CBoard& b, int n, int x, int y) {
  const int points = 5 * n * n;
  b.AddScore(static_cast<float>(points));
  float sx = 0, sy = 0;
  CellCentre(b, x, y, sx, sy);
  PointsText(std::to_string(points), 0, sx, sy - 20.0f);
  PlayBoardSound(14);
}

// A swap piece still taking part: in its cell and swapping.
bool IsSwapping(const Piece* p) {
  return p && p->state == Swapping;
}

// The pieces of the two cells move across, exchange their identity and are scored, or go back.
// Each step reads both cells again: when a piece has gone or stopped swapping (hit by an
// explosion or a strike meanwhile) the swap is called off and the piece left still swapping comes
// to rest. True when the event is finished.
bool UpdateSwap(CBoard& b, BoardEvent& e, float dt) {
  const int x1 = static_cast<int>(e.startX), y1 = static_cast<int>(e.startY);
  const int x2 = static_cast<int>(e.targetX), y2 = static_cast<int>(e.targetY);
  Piece* p1 = b.PieceAt(x1, y1);
  Piece* p2 = b.PieceAt(x2, y2);
  if (!IsSwapping(p1) || !IsSwapping(p2)) {
    if (IsSwapping(p1)) p1->state = Idle;
    if (IsSwapping(p2)) p2->state = Idle;
    return true;
  }
  if (e.phase == 0) {
    e.clock += 4 * dt;
    if (e.clock < 1) return false;
    e.clock = 1;
    e.phase = 1;
    ExchangeIdentity(*p1, *p2);
    bool hit1 = false, hit2 = false;
    const int n = b.FindRuns(x1, y1, hit1, false) + b.FindRuns(x2, y2, hit2, false);
    if (n < 3) {
      e.phase = 2;
      e.clock = 1;
      return false;
    }
    ComboAfterMove(b, hit1 || hit2);
    if (p1->state == Swapping) p1->state = Idle;
    if (p2->state == Swapping) p2->state = Idle;
    ScoreMove(b, n, x2, y2);
    return true;
  }
  e.clock -= 4 * dt;
  if (e.clock > 0) return false;
  e.clock = 0;
  ExchangeIdentity(*p1, *p2);
  p1->state = Idle;
  p2->state = Idle;
  return true;
}

// An exchange piece still taking part: in its cell and not being removed.
bool IsExchangeable(const Piece* p) {
  return p && p->state != Hit && p->state != Vanishing;
}

// The board piece and the held piece exchange their identity and are scored, or exchange back.
// As the swap, the cell is read again each step and the exchange called off when its piece has
// gone or is being removed. True when the event is finished.
bool UpdateExchange(CBoard& b, BoardEvent& e, float dt) {
  const int x = static_cast<int>(e.startX), y = static_cast<int>(e.startY);
  Piece* p = b.PieceAt(x, y);
  if (!IsExchangeable(p)) return true;
  if (e.phase == 0) {
    e.clock += 10 * dt;
    if (e.clock < 1) return false;
    e.clock = 1;
    e.phase = 1;
    ExchangeIdentity(*p, b.heldPiece);
    bool hit = false;
    const int n = b.FindRuns(x, y, hit, false);
    if (n < 3) {
      e.phase = 2;
      e.clock = 1;
      return false;
    }
    ComboAfterMove(b, hit);
    ScoreMove(b, n, x, y);
    return true;
  }
  e.clock -= 4 * dt;
  if (e.clock > 0) return false;
  e.clock = 0;
  ExchangeIdentity(*p, b.heldPiece);
  p->state = Idle;
  return true;
}

void ChargeArrives(CBoard& b, BoardEvent& e) {
  const int c = e.valueA;
  if (c < 0 || c >= kPowerUpCount) return;
  const ChargeArrivalRoles& r = Roles().chargeArrival;
  float x = e.x, y = e.y;
  if (r.atButton) {
    x = r.buttonX + r.buttonStep * static_cast<float>(c);
    y = r.buttonY;
  }
  const float position[2] = {x, y};
  b.charges[c] += 1;
  float threshold = 0;
  if (ChargeThreshold(b.mode, c, threshold) && b.charges[c] >= threshold) {
    b.charges[c] = threshold;
    g_effectsManager.BurstStar(x, y, 0xFF9999FF, kEffectsLayerBoardAdditive);
    const EffectSprite& full = r.fullSprite;
    if (full.animation >= 0) {
      g_effectsManager.AddSprite(full.animation, false, 0, position, nullptr, nullptr, full.life, full.scale,
                                 full.scaleSpeed, full.rotation, full.rotationSpeed, full.fadeOut,
                                 full.fadeIn, full.colour, kEffectsLayerBoardAdditive);
    }
    PlayBoardSoundOnce(26);
    QueueHintOnce(1.5f, r.fullHint);
  }
  b.buttonFlash[c] = 1;
  const float scale = rand() / r.glowScaleDivisor + 0.4f;
  const float life = rand() / 81917.5f + 0.6f;
  g_effectsManager.AddSprite(24, false, 0, position, nullptr, nullptr, life, scale, r.glowScaleSpeed, 0.0f,
                             0.0f, 0.4f, 0.1f, kWhite, kEffectsLayerBoardAdditive);
  g_effectsManager.AddSprite(11, false, 0, position, nullptr, nullptr, 0.4f, 0.6f, 2.0f, 0.0f, 0.0f, 0.4f,
                             0.1f, kWhite, kEffectsLayerBoardAdditive);
}

// The piece a landing projectile or strike hits: none when its cell is empty or its piece is already
// vanishing (an explosion took it while the flight was on its way), which must not go off, fire or
// pay its points a second time.
Piece* StrikeTarget(CBoard& b, const BoardEvent& e) {
  Piece* p = b.PieceAt(e.valueA, e.valueB);
  return p && p->state != Vanishing ? p : nullptr;
}

// What a flight of kind `kind` does when it arrives; it is then removed.
void FlightArrives(CBoard& b, BoardEvent& e, int kind) {
  switch (kind) {
    case Projectile: {
      PlayBoardSound(16);
      if (Piece* p = StrikeTarget(b, e)) {
        if (p->selected) b.ClearSelection(false);
        p->state = Hit;
      }
      b.shakeAmplitude = 2.5f;
      PointsText("5", 1, e.x, e.y);
      b.busy -= 1;
      break;
    }
    case ChargeFlight:
      ChargeArrives(b, e);
      break;
    case TimeBonusFlight:
      g_effectsManager.BurstHit(e.x, e.y, 0xFF21DAFF, kEffectsLayerBoardAdditive);
      g_effectsManager.BurstRing(e.x, e.y, 0xFF21DAFF, 40, 20, kEffectsLayerBoardAdditive);
      PlayBoardSoundOnce(29);
      break;
    case ComboStrike:
    case LightningStrike: {
      PlayBoardSound(16);
      if (Piece* p = StrikeTarget(b, e)) {
        p->state = Hit;
        p->flags |= 2;
      }
      const BoardMarkRoles& marks = Roles().boardMarks;
      const DWORD flash = kind == ComboStrike ? marks.comboStrikeFlash : marks.lightningStrikeFlash;
      g_effectsManager.BurstFlash(e.x, e.y, flash, 40, kEffectsLayerBoardAdditive);
      b.shakeAmplitude = 10;
      PointsText("5", 1, e.x, e.y);
      b.busy -= 1;
      break;
    }
    case GoalFlash:
      g_effectsManager.BurstFlash(e.x, e.y, kWhite, 30, kEffectsLayerBoardAdditive);
      PlayBoardSound(22);
      b.busy -= 1;
      break;
    default:
      break;
  }
}

bool UpdateBecomeSpecial(CBoard& b, BoardEvent& e, float dt) {
  e.clock -= dt;
  if (e.clock > 0) return false;
  const bool multiStrike = e.slot == PieceTypes().multiStrike;
  // Only a colour piece or wildcard turns: whatever else has come into the cell meanwhile (the
  // goal, a placeholder, a special) or a piece already vanishing keeps its type. A piece hit this
  // frame turns too, and then goes off as the special it has become.
  Piece* p = b.PieceAt(e.valueA, e.valueB);
  if (p && IsMatchableType(p->type) && p->state != Vanishing)
    p->type = multiStrike ? PieceTypes().multiStrike : PieceTypes().bomb;
  g_effectsManager.BurstStar(e.x, e.y, multiStrike ? 0xFF96D6FF : 0xFFFFD696, kEffectsLayerBoardAdditive);
  b.ClearSelection(false);
  PlayBoardSound(0);
  b.busy -= 1;
  return true;
}

bool UpdateSceneItem(BoardEvent& e, float dt) {
  if (e.phase < 2 && g_tick250ms) {
    const float fx = 100 + rand() / 54.6117f;
    const float fy = 100 + rand() / 81.9175f;
    g_effectsManager.BurstFirework(fx, fy, kEffectsLayerBackAdditive);
  }
  switch (e.phase) {
    case 0:
      e.clock += dt;
      if (e.clock >= 1) {
        e.clock = 0;
        e.phase = 1;
      }
      return false;
    case 1:
      e.clock += dt;
      if (e.clock >= 3) {
        e.clock = 1;
        e.phase = 2;
      }
      return false;
    default:
      e.clock -= dt;
      return e.clock <= 0;
  }
}

void MoveFigure(BoardEvent& e) {
  e.x = e.startX + e.clock * (e.targetX - e.startX);
  e.y = e.startY + e.clock * (e.targetY - e.startY);
}

bool UpdateReshuffleActor(CBoard& b, BoardEvent& e, float dt) {
  b.shakeAmplitude = 5;
  e.clock += 0.35f * dt;
  e.hold -= dt;
  if (e.hold <= 0) {
    e.hold = 0.02f;
    // A colour piece of this level thrown off; a board without colours throws the first picture.
    const float vx = rand() / 40.95875f - 300;
    const float vy = -300 - rand() / 109.2233f;
    const float velocity[2] = {vx, vy};
    float position[2];
    position[0] = e.x + rand() / 163.835f;
    position[1] = e.y + rand() / 109.2233f - 150;
    int frame = 0;
    if (b.colourCount > 0 && b.colourCount <= 10) frame = b.colourPermutation[rand() % b.colourCount];
    const float acceleration[2] = {0, 1000};
    g_effectsManager.AddSprite(19, false, frame, position, acceleration, velocity, 2.0f, 1.0f, 0.0f, 0.0f,
                               vx / 20, 0.4f, 0.0f, kWhite, kEffectsLayerBoard);
  }
  MoveFigure(e);
  return e.clock >= 1;
}

// Grows or shrinks every letter, the first fastest.
void StepLetters(BoardEvent& e, float amount) {
  const float n = static_cast<float>(e.letters.size());
  for (size_t i = 0; i < e.letters.size(); ++i) {
    float& l = e.letters[i];
    l += amount * (1 - 0.8f * static_cast<float>(i) / n);
    l = std::clamp(l, 0.0f, 1.0f);
  }
}

bool UpdateText(BoardEvent& e, float dt) {
  switch (e.phase) {
    case 0:
      e.clock += 1.5f * dt;
      StepLetters(e, 6 * dt);
      if (e.clock >= 1) {
        e.clock = e.hold;
        e.phase = e.hold < 0 ? 3 : 1;
        std::fill(e.letters.begin(), e.letters.end(), 1.0f);
      }
      return false;
    case 1:
      e.clock -= dt;
      if (e.clock <= 0) {
        e.clock = 1;
        e.phase = 2;
      }
      return false;
    case 2:
      e.clock -= 2 * dt;
      StepLetters(e, -6 * dt);
      return e.clock <= 0;
    default:
      return false;
  }
}

// One frame of event e; true when it is finished and must go.
bool StepEvent(CBoard& b, BoardEvent& e, float dt) {
  const int kind = EventKind(e.type);
  switch (kind) {
    case Projectile:
    case ChargeFlight:
    case TimeBonusFlight:
    case ComboStrike:
    case GoalFlash:
    case LightningStrike:
      if (!AdvanceFlight(e, kind, dt)) return false;
      FlightArrives(b, e, kind);
      return true;
    case SwapEvent:
      return UpdateSwap(b, e, dt);
    case BecomeSpecial:
      return UpdateBecomeSpecial(b, e, dt);
    case SceneItem:
      return UpdateSceneItem(e, dt);
    case ExchangeEvent:
      return UpdateExchange(b, e, dt);
    case Text:
    case BigText:
      return UpdateText(e, dt);
    case LightningActor:
      e.clock += 0.4f * dt;
      MoveFigure(e);
      return e.clock >= 1;
    case ReshuffleActor:
      return UpdateReshuffleActor(b, e, dt);
    default:
      // A type the edition does not know is passed over or dropped.
      return !Roles().boardRules.unknownEventsKept;
  }
}

}  // namespace

void CBoard::UpdateEvents(float dt) {
  // From the last event to the first: an event added while the list is walked (the run search
  // sends charge flights) lies behind the walk and first moves on the next frame, and a removal
  // only moves up events already walked. Each index is checked against the list's live size.
  for (int i = static_cast<int>(events.size()) - 1; i >= 0; --i) {
    if (i >= static_cast<int>(events.size())) continue;
    BoardEvent* e = events[static_cast<size_t>(i)];
    if (!StepEvent(*this, *e, dt)) continue;
    auto at = events.begin() + i;
    if (*at != e) at = std::find(events.begin(), events.end(), e);
    if (at != events.end()) events.erase(at);
    delete e;
  }
}
