// The pieces' side of the play screen's frame: the pass over every column that animates each piece
// by its state, scores and removes hit pieces, drops pieces into empty cells and makes new ones
// above the board, and shows first-sight hints and sparkles.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "board/board.h"
#include "board/board_event.h"
#include "board/board_rules.h"
#include "board/effects_manager.h"
#include "board/play_internal.h"
#include "engine/edition.h"
#include "engine/edition_roles.h"
#include "engine/globals.h"
#include "engine/save_block.h"
#include "engine/string_table.h"

namespace {

constexpr DWORD kWhite = 0xFFFFFFFF;
// Bits of columnFlags: kColumnEmpty is set when a pass finds an empty playable cell and is cleared
// as RefillColumn fills one. A column carrying kColumnHeld is not refilled.
constexpr std::uint8_t kColumnEmpty = 0x01;
constexpr std::uint8_t kColumnHeld = 0x02;
constexpr std::uint8_t kFlagStrikeTarget = 0x01;
// A Hit piece with this flag first loses every extra layer of its cell, its ice and all its locks
// at once, before its ordinary hit.
constexpr std::uint8_t kFlagAllLayers = 0x02;
constexpr std::uint8_t kFlagLanded = 0x04;

// With rand() up to 32767, the angle runs from 0 to about 6.28 radians.
float RandomAngle() {
  return rand() / 5215.03f;
}

// Pieces of this kind hold their column: nothing falls through them. Game B's locked pieces fall.
bool HoldsColumn(const Piece& p) {
  // RefillColumn stops below such a piece and fills the empty cell under it with a placeholder;
  // when the piece goes, the placeholders below it are deleted.
  return p.type == PieceTypes().block || p.type == PieceTypes().fixedStone ||
         (p.lock > 0 && Roles().boardRules.locksHoldColumn);
}

// Falling debris of a burst: `count` sprites of `animation` from random points of the piece's cell.
// frameOf and velocityOf draw the per-sprite start frame and velocity.
template <typename FrameFn, typename VelocityFn>
void FallingDebris(const CBoard& b, const Piece& p, int animation, int count, FrameFn frameOf,
                   VelocityFn velocityOf) {
  // Debris falls under an acceleration of 1000 and starts at a random point of the cell, cellWidth
  // wide and rowStep high. It spins at between -2 and 2 and lives 3 seconds.
  const float accel[2] = {0.0f, 1000.0f};
  for (int i = 0; i < count; ++i) {
    float velocity[2];
    velocityOf(velocity);
    const float px = p.x + b.drawOffsetX + rand() / (32767.0f / b.cellWidth);
    const float py = p.y + b.drawOffsetY + rand() / (32767.0f / b.rowStep);
    const float position[2] = {px, py};
    const float spin = rand() / 8191.75f - 2.0f;
    const float rotation = RandomAngle();
    const int frame = frameOf();
    g_effectsManager.AddSprite(animation, false, frame, position, accel, velocity, 3.0f, 1.0f, 0.0f, rotation,
                               spin, 0.4f, 0.0f, kWhite, kEffectsLayerBoard);
  }
}

void IceVelocity(float v[2]) {
  // With rand() up to 32767: sideways between -200 and 200, and upwards between 100 and 400.
  v[0] = rand() / 81.9175f - 200.0f;
  v[1] = -100.0f - rand() / 109.223335f;
}

void StoneVelocity(float v[2]) {
  // Stone and block debris start at between 0 and 300 upwards, so they drop sooner than ice.
  v[0] = rand() / 81.9175f - 200.0f;
  v[1] = rand() / -109.223335f;
}

void IceBurst(const CBoard& b, const Piece& p, int count) {
  FallingDebris(
      b, p, 18, count, [] { return rand() % 5; }, IceVelocity);
}

void ChainBurst(const CBoard& b, const Piece& p, int count) {
  FallingDebris(
      b, p, 8, count, [] { return rand() & 3; }, IceVelocity);
}

void StoneBurst(const CBoard& b, const Piece& p) {
  FallingDebris(
      b, p, 20, 5, [] { return rand() % 3; }, StoneVelocity);
}

void BlockBurst(const CBoard& b, const Piece& p) {
  FallingDebris(
      b, p, 21, 5, [] { return rand() & 3; }, StoneVelocity);
}

// Six pieces of the layer flying out from the piece's centre; kindBefore is the cell's kind before
// the layer goes.
void LayerDebris(const CBoard& b, const Piece& p, int kindBefore) {
  float centre[2];
  play::PieceCentre(b, p, centre);
  for (int k = 0; k < 6; ++k) {
    // Six steps of 1.0471667 radians set the pieces evenly round the centre, 10 pixels out, each
    // moving outwards at 70.
    const float a = k * 1.0471667f;
    const float position[2] = {centre[0] + 10 * std::sin(a), centre[1] + 10 * std::cos(a)};
    const float velocity[2] = {70 * std::sin(a), 70 * std::cos(a)};
    const float spin = rand() / 3276.7f - 5.0f;
    const float rotation = RandomAngle();
    // Each cell kind above 1 has its own five frames: kind 2 uses frames 0 to 4, kind 3 frames 5
    // to 9.
    const int frame = rand() % 5 + (kindBefore - 2) * 5;
    g_effectsManager.AddSprite(22, false, frame, position, nullptr, velocity, 0.7f, 0.8f, -0.4f, rotation,
                               spin, 0.2f, 0.0f, kWhite, kEffectsLayerBoard);
  }
}

// A colour piece or wildcard flying off the board.
void RemovalSprite(const CBoard& b, const Piece& p, int frame) {
  float centre[2];
  play::PieceCentre(b, p, centre);
  const float accel[2] = {0.0f, 1000.0f};
  // The sprite flies up at 250 to 350 and sideways at -300 to 300, spinning at a tenth of its
  // sideways speed. The caller passes the piece type as the frame.
  const float vx = rand() / 54.611668f - 300.0f;
  const float vy = -250.0f - rand() / 327.67f;
  const float velocity[2] = {vx, vy};
  g_effectsManager.AddSprite(19, false, frame, centre, accel, velocity, 2.0f, 1.0f, 0.0f, 0.0f, vx / 10, 0.4f,
                             0.0f, kWhite, kEffectsLayerBoard);
}

// The score of a hit with its rising text.
void ScoreText(CBoard& b, const Piece& p, float points, float vy, float life) {
  b.AddScore(points);
  float centre[2];
  play::PieceCentre(b, p, centre);
  // floor drops the fraction, so 37.5 points show as 37.
  play::RisingText(std::to_string(static_cast<long long>(std::floor(points))), 1, centre, vy, life, -0.2f);
}

// Deletes the placeholders below row `row` of column x (what held the column is gone).
void DeletePlaceholdersBelow(CBoard& b, int x, int row) {
  // Every row below is checked down to the bottom; only placeholders are deleted, so real pieces
  // that fell in stay.
  for (int y = row + 1; y < b.rows; ++y) {
    BoardCell& c = b.cells[x][y];
    if (c.piece && c.piece->type == PieceTypes().placeholder) {
      delete c.piece;
      c.piece = nullptr;
    }
  }
}

// One layer of the piece's cell goes under a removed piece.
void RemoveLayer(CBoard& b, BoardCell& cell, const Piece& p) {
  // The debris is drawn with the kind as it was before the drop. Each layer gone counts one off
  // layersRemaining; the goal appears in SettledChecks when that reaches 0.
  LayerDebris(b, p, cell.kind);
  cell.kind -= 1;
  b.layersRemaining -= 1;
  PlayBoardSoundOnce(15);
}

void FireProjectiles(CBoard& b, const Piece& source) {
  float from[2];
  play::PieceCentre(b, source, from);
  // Fifteen shots, each trying up to 20 random cells for an idle, unselected, hittable piece that
  // is not already a target. A shot whose 20 tries all miss is dropped, and the flag keeps two
  // shots off the same piece.
  for (int shot = 0; shot < 15; ++shot) {
    for (int k = 0; k < 20 && b.columns > 0 && b.rows > 0; ++k) {
      const int cx = rand() % b.columns;
      const int cy = rand() % b.rows;
      Piece* t = b.cells[cx][cy].piece;
      if (!t || t->state != Idle || t->selected || !IsHittableType(t->type) || (t->flags & kFlagStrikeTarget))
        continue;
      t->flags |= kFlagStrikeTarget;
      float to[2];
      play::PieceCentre(b, *t, to);
      b.AddEvent(EventTypes().projectile, from[0], from[1], to[0], to[1], cx, cy, 0);
      break;
    }
  }
}

// Returns the first first-sight hint that fits p and whose save slot is still 0, in this order:
// frozen, locked, block, stone, wildcard, fired special. So one piece gives at most one hint per
// call.
bool FirstSightHintFor(const Piece& p, int& id) {
  auto notShown = [](int hint) { return g_saveBlock[hint] == 0; };
  const BoardHintRoles& h = Roles().boardHints;
  if (p.frozen && notShown(h.frozen)) {
    id = h.frozen;
  } else if (p.lock > 0 && notShown(h.locked)) {
    id = h.locked;
  } else if (p.type == PieceTypes().block && notShown(h.block)) {
    id = h.block;
  } else if (IsStoneType(p.type) && notShown(h.stone)) {
    id = h.stone;
  } else if (p.type == PieceTypes().wildcard && notShown(h.wildcard)) {
    id = h.wildcard;
  } else if (IsFiredSpecialType(p.type) && notShown(h.firedSpecial)) {
    id = h.firedSpecial;
  } else {
    return false;
  }
  return true;
}

}  // namespace

// Advances the piece in cell (x, y) by dt according to its state; the cell must hold a piece. It
// returns false only when a vanishing stone turns into a special piece, and ColumnPass then ends
// its pass at once.
bool CBoard::StepPiece(int x, int y, float dt) {
  const BoardRuleRoles& rules = Roles().boardRules;
  BoardCell& cell = cells[x][y];
  Piece* p = cell.piece;
  switch (p->state) {
    case Idle:
      // Selected pieces glow up to selectionGlow at 2 per second and, on each 25 ms tick, jitter
      // by -2 to 2 sideways and -0.8 to 0.8 vertically. Other pieces fade their glow, except
      // bombs, whose glow ColumnPass drives from the cursor.
      if (p->selected) {
        p->selectedTime += dt;
        if (p->highlight < selectionGlow) p->highlight = std::min(p->highlight + 2 * dt, selectionGlow);
        if (g_tick25ms) {
          p->jitterX = rand() / 8191.75f - 2.0f;
          p->jitterY = rand() / 20479.375f - 0.8f;
        }
      } else {
        if (p->type != PieceTypes().bomb) p->highlight = std::max(p->highlight - 2 * dt, 0.0f);
        p->selectedTime = 0;
      }
      // y grows downwards, so a piece above its target starts falling from rest.
      if (p->y < p->targetY) {
        p->state = Falling;
        p->fallSpeed = 0;
      }
      return true;

    case Falling: {
      // A negative speed is the landing bounce rising back to the target, where the piece comes to
      // rest as Idle.
      if (p->fallSpeed < 0) {
        p->y += p->fallSpeed * dt;
        if (p->y <= p->targetY) {
          p->y = p->targetY;
          p->fallSpeed = 0;
          p->state = Idle;
        }
        return true;
      }
      // In Group and Chain, a piece does not speed up while the piece below it is just starting to
      // fall (speed between 0 and 60), so the pieces of a stack fall together. The speed is capped
      // at 2000.
      const bool groupModes = mode == Group || mode == Chain;
      float accel = 1600.0f;
      if (groupModes && y + 1 < rows) {
        const BoardCell& below = cells[x][y + 1];
        const Piece* q = below.piece;
        if (below.playable && q && q->state == Falling && q->fallSpeed > 0 && q->fallSpeed < 60) accel = 0;
      }
      p->fallSpeed = std::min(p->fallSpeed + accel * dt, 2000.0f);
      // Opacity rises at 5 per second; RefillColumn starts the k-th new piece at -0.5·k, so later
      // pieces of a refill appear later.
      if (p->opacity < 1) p->opacity = std::min(p->opacity + 5 * dt, 1.0f);
      p->y += p->fallSpeed * dt;
      if (groupModes) {
        // Group and Chain pieces overshoot by 8 pixels and bounce back up at 40. CanStartGroup
        // already accepts a bouncing piece, so the hover group is refreshed when the landing piece
        // matches the piece under the cursor.
        if (p->y >= p->targetY + 8) {
          PlayBoardSoundOnce(17);
          p->y = p->targetY + 8;
          p->fallSpeed = -40;
          p->opacity = 1;
          if (busy == 0 && mode == Group && selectedPowerUp == -1) {
            const Piece* hovered = PieceAt(cursorX, cursorY);
            if (hovered && hovered->type == p->type) FindGroup(cursorX, cursorY, false, false);
          }
        }
      } else if (p->y >= p->targetY) {
        // Other modes land exactly and set kFlagLanded, so the next settle looks for runs through
        // this piece.
        p->flags |= kFlagLanded;
        p->y = p->targetY;
        p->state = Idle;
        p->fallSpeed = 0;
        p->opacity = 1;
        PlayBoardSoundOnce(17);
      }
      return true;
    }

    case Hit: {
      float points = 0;
      if (p->flags & kFlagAllLayers) {
        // Every layer beyond the first scores 25: a kind-3 cell gives 50 points and takes 2 off
        // layersRemaining.
        if (cell.kind > 1) {
          const int k = cell.kind;
          LayerDebris(*this, *p, k);
          layersRemaining -= k - 1;
          points = 25.0f * (k - 1);
          cell.kind = 1;
        }
        if (p->frozen) {
          p->frozen = 0;
          IceBurst(*this, *p, 5);
          points += 10;
        }
        if (p->lock > 0) {
          points += 5.0f * p->lock;
          p->lock = 0;
          ChainBurst(*this, *p, rules.unlockChains);
          // Placeholders wait below a lock only where locks hold their column.
          if (rules.locksHoldColumn) DeletePlaceholdersBelow(*this, x, y);
        }
      }
      // A colour piece first loses its ice, then one lock per hit, and stays Idle on the board
      // each time. Only a free piece vanishes, taking one layer of its cell for 25 points and
      // breaking the stones beside it.
      if (IsColourType(p->type)) {
        if (p->frozen) {
          p->frozen = 0;
          p->state = Idle;
          IceBurst(*this, *p, 6);
          PlayBoardSoundOnce(20);
          ScoreText(*this, *p, 10, -10.0f, 0.5f);
        } else if (p->lock > 0) {
          p->lock -= 1;
          p->state = Idle;
          if (p->lock == 0 && rules.locksHoldColumn) DeletePlaceholdersBelow(*this, x, y);
          p->selected = 0;
          p->highlight = 0;
          ChainBurst(*this, *p, 6);
          ScoreText(*this, *p, 5, -10.0f, 0.5f);
        } else {
          if (p->selected) ClearSelection(false);
          p->state = Vanishing;
          p->timer = 0.6f;
          float centre[2];
          play::PieceCentre(*this, *p, centre);
          g_effectsManager.BurstPuff(centre[0], centre[1], kEffectsLayerBoardAdditive);
          if (cell.kind > 1) {
            RemoveLayer(*this, cell, *p);
            points += 25;
          }
          RemovalSprite(*this, *p, p->type);
          BreakStonesAround(x, y);
        }
      } else {
        switch (KindOf(p->type)) {
          case PieceKind::Wildcard: {
            p->state = Vanishing;
            p->timer = 0.6f;
            float centre[2];
            play::PieceCentre(*this, *p, centre);
            g_effectsManager.BurstPuff(centre[0], centre[1], kEffectsLayerBoardAdditive);
            if (cell.kind > 1) RemoveLayer(*this, cell, *p);
            RemovalSprite(*this, *p, p->type);
            BreakStonesAround(x, y);
            points += 10;
            break;
          }
          // Bombs, time bonuses and multi-strikes count their timer down at 4 per second and go
          // off when it reaches 0. The Vanishing state then starts from 1.
          case PieceKind::Bomb:
            p->timer -= 4 * dt;
            if (p->timer <= 0) {
              if (cell.kind > 1) {
                RemoveLayer(*this, cell, *p);
                ScoreText(*this, *p, 25, -20.0f, 0.7f);
              }
              p->timer = 1;
              p->state = Vanishing;
              ClearSelection(false);
              Explode(x, y, true);
              shakeAmplitude = 10;
              PlayBoardSound(4);
            }
            break;
          case PieceKind::TimeBonus:
            p->timer -= 4 * dt;
            if (p->timer <= 0) {
              p->timer = 1;
              p->state = Vanishing;
              ClearSelection(false);
              PlayBoardSound(11);
              float centre[2];
              play::PieceCentre(*this, *p, centre);
              g_effectsManager.BurstHit(centre[0], centre[1], 0xFF21DAFF, kEffectsLayerBoardAdditive);
              g_effectsManager.BurstRing(centre[0], centre[1], 0xFF21DAFF, 40, 20,
                                         kEffectsLayerBoardAdditive);
              const GameString s = GetGameString(53);
              if (s.length > 0) {
                const float velocity[2] = {0.0f, -20.0f};
                g_effectsManager.AddText(s.glyphs, s.length, 1, centre, nullptr, velocity, 2.0f, 1.0f, 0.1f,
                                         0.0f, 0.0f, 0.2f, 0.0f, kWhite, 1);
              }
              AddEvent(TimeBonusFlight, centre[0], centre[1], 785, 570, 0, 0, 0);
              // A time bonus takes 30 seconds off the elapsed time, never below 0.
              elapsed = std::max(elapsed - 30, 0.0f);
              timeBonusPieces -= 1;
            }
            break;
          case PieceKind::MultiStrike:
            p->timer -= 4 * dt;
            if (p->timer <= 0) {
              p->timer = 1;
              p->state = Vanishing;
              ClearSelection(false);
              shakeAmplitude = 2.5f;
              PlayBoardSound(11);
              FireProjectiles(*this, *p);
            }
            break;
          case PieceKind::Stone:
          case PieceKind::FixedStone:
            p->state = Vanishing;
            p->timer = 1;
            StoneBurst(*this, *p);
            if (p->type == PieceTypes().fixedStone && rules.fixedStoneChains > 0)
              ChainBurst(*this, *p, rules.fixedStoneChains);
            PlayBoardSoundOnce(18);
            points += 25;
            break;
          case PieceKind::Block:
            BlockBurst(*this, *p);
            p->state = Vanishing;
            p->timer = 1;
            PlayBoardSoundOnce(19);
            points += 100;
            break;
          case PieceKind::Goal:
            // A hit never removes the goal piece; it goes back to Idle.
            p->state = Idle;
            break;
          default:
            p->state = Vanishing;
            p->timer = 1;
            break;
        }
      }
      // The points gathered above from layers, ice, locks and the piece's kind show as one score
      // text.
      if (points > 0) ScoreText(*this, *p, points, -10.0f, 0.6f);
      return true;
    }

    case Vanishing:
      // Vanishing fades at 3 per second, with opacity equal to the timer: a timer of 1 takes a
      // third of a second, 0.6 a fifth.
      p->timer -= 3 * dt;
      p->opacity = p->timer;
      if (p->timer > 0) return true;
      // A stone has a 50 in 1000 chance of becoming a special piece instead: a multi-strike for
      // 200 in 1000 of those, otherwise a bomb. It still counts as removed.
      if (p->type == PieceTypes().stone && rand() % 1000 < 50) {
        p->state = Idle;
        p->opacity = 1;
        p->type = rand() % 1000 < 200 ? PieceTypes().multiStrike : PieceTypes().bomb;
        float centre[2];
        play::CellCentre(*this, x, y, centre);
        g_effectsManager.BurstStar(centre[0], centre[1], kWhite, kEffectsLayerBoardAdditive);
        piecesRemoved += 1;
        PlayBoardSound(5);
        return false;
      }
      // When a column-holding piece goes, the placeholders below it are deleted, so RefillColumn
      // can drop pieces into those cells.
      if (HoldsColumn(*p)) DeletePlaceholdersBelow(*this, x, y);
      piecesRemoved += 1;
      // The cell owns the piece; it is set to null after the delete, so the pass and the refill
      // see an empty cell.
      delete p;
      cell.piece = nullptr;
      return true;

    case Recolour:
      // The piece shrinks as the timer falls at 4 per second, then takes a new colour. Group and
      // Chain choose one; other modes read colourGrid (colour 0 without it) and map indices 0 to 9
      // through colourPermutation. The piece re-enters at scale 0, and ColumnPass grows it back.
      p->timer -= 4 * dt;
      p->entryScale = std::min(p->timer, 1.0f);
      if (p->timer <= 0) {
        if (mode == Group || mode == Chain) {
          p->type = ChooseColour(x, y, p->colourIndex, true);
        } else {
          const int c = colourGrid ? colourGrid[x][y] : 0;
          if (c >= 0 && c < 10) {
            p->colourIndex = c;
            p->type = colourPermutation[c];
          }
        }
        p->entryScale = 0;
        p->state = Idle;
      }
      return true;

    default:
      return true;
  }
}

// Walks the column bottom up. Each empty playable cell takes the nearest piece above it that can
// fall, or a placeholder when a column-holding piece is above it, or a new piece born above the
// top of its stretch. Unplayable cells and frozen pieces end a stretch and reset k.
void CBoard::RefillColumn(int x) {
  const float odd = (x & 1) ? static_cast<float>(oddColumnOffset) : 0.0f;
  int k = 0;
  for (int y = rows - 1; y >= 0; --y) {
    BoardCell& c = cells[x][y];
    if (!c.playable || (c.piece && c.piece->frozen)) {
      k = 0;
      continue;
    }
    if (c.piece) continue;
    // yy climbs from the empty cell past empty cells to the first occupied one, or to the top of
    // the stretch.
    for (int yy = y - 1;; --yy) {
      BoardCell* above = yy >= 0 ? &cells[x][yy] : nullptr;
      if (!above || !above->playable || (above->piece && above->piece->frozen)) {
        // A new piece goes into row y but starts at row yy - k, where k counts the new pieces
        // already made in this stretch. For example, the first one above row 0 has yy = -1 and k =
        // 0, so it starts one row above the board; the next starts two rows above.
        Piece* p = new Piece();
        p->entryScale = 1;
        p->lock = 0;
        p->frozen = 0;
        p->type = ChooseColour(x, y, p->colourIndex, false);
        p->targetX = p->x = CellPixelX(x);
        p->targetY = odd + static_cast<float>(y * rowStep);
        p->y = static_cast<float>((yy - k) * rowStep) + odd;
        p->column = x;
        p->row = y;
        p->state = Falling;
        p->selected = 0;
        // In the run modes, new pieces count as landed, so they are checked for runs once they
        // settle.
        p->flags = IsRunMode(mode) ? kFlagLanded : 0;
        p->opacity = -0.5f * k;
        p->fallSpeed = 0;
        c.piece = p;
        ++k;
        break;
      }
      Piece* q = above->piece;
      if (!q) continue;
      if (HoldsColumn(*q)) {
        // The empty cell under a holding piece gets an invisible, Idle placeholder, so it is no
        // longer empty; removing the holder deletes it.
        Piece* p = new Piece();
        p->type = PieceTypes().placeholder;
        p->x = p->targetX = CellPixelX(x);
        p->y = p->targetY = CellPixelY(x, y);
        p->column = x;
        p->row = y;
        p->entryScale = 1;
        p->opacity = 0;
        p->state = Idle;
        c.piece = p;
        break;
      }
      // A piece above that is hit, vanishing or swapping must finish first. The whole column stops
      // here and kColumnEmpty stays set, so a later pass tries again.
      if (q->state == Hit || q->state == Vanishing || q->state == Swapping) return;
      if (q->state == Falling) {
        // A bouncing piece loses its upward speed and falls straight on to its new target.
        if (q->fallSpeed < 0) q->fallSpeed = 0;
      } else {
        q->state = Falling;
        q->fallSpeed = 0;
        if (q->selected) ClearSelection(false);
      }
      c.piece = q;
      above->piece = nullptr;
      q->targetY = odd + static_cast<float>(y * rowStep);
      q->column = x;
      q->row = y;
      break;
    }
    // Runs only after a cell was filled; a later empty cell found in the pass sets the flag again.
    columnFlags[x] &= static_cast<std::uint8_t>(~kColumnEmpty);
  }
}

// The board's update for one frame. For each column, bottom to top, it ticks cell timers and
// effects, grows entering pieces, shows hints and sparkles and steps each piece, then refills the
// column if it has empty cells. Any empty cell or moving piece counts as movement, which resets
// the hint timer and stable. Only a frame with no movement while stable is 0 runs SettledChecks,
// so it runs once per settle.
void CBoard::ColumnPass(float dt) {
  if (!cells || !columnFlags) return;
  const BoardMarkRoles& marks = Roles().boardMarks;
  g_firstSightCooldown -= dt;
  bool moved = false;
  for (int x = 0; x < columns; ++x) {
    bool columnEmpty = false;
    for (int y = rows - 1; y >= 0; --y) {
      BoardCell& c = cells[x][y];
      if (c.shineDelay > 0) c.shineDelay -= 7 * dt;
      // While a hint is shown, the cells FindMove marked flash a sprite every 500 ms.
      if (hintState > 0 && c.mark && g_tick500ms) {
        float centre[2];
        play::CellCentre(*this, x, y, centre);
        const EffectSprite& m = marks.hintMark;
        g_effectsManager.AddSprite(m.animation, false, marks.hintMarkFrameShape ? shape : 0, centre, nullptr,
                                   nullptr, m.life, m.scale, m.scaleSpeed, m.rotation, m.rotationSpeed,
                                   m.fadeOut, m.fadeIn, m.colour, kEffectsLayerBoardAdditive);
      }
      // With fewer than 10 layers left, every layered cell glows once a second.
      if (g_tick1s && layersRemaining < 10 && c.kind > 1) {
        float centre[2];
        play::CellCentre(*this, x, y, centre);
        g_effectsManager.AddSprite(26, false, shape, centre, nullptr, nullptr, 0.4f, 0.9f, 0.4f, 0.0f, 0.0f,
                                   0.2f, 0.1f, marks.layerCellGlow, kEffectsLayerBoardAdditive);
      }
      if (!c.playable) continue;
      Piece* p = c.piece;
      if (!p) {
        columnEmpty = true;
        moved = true;
        continue;
      }
      if (IsMatchableType(p->type)) {
        // Entering pieces grow at 4 per second, except during Recolour, which sets entryScale
        // itself.
        if (p->entryScale < 1 && p->state != Recolour) p->entryScale = std::min(p->entryScale + 4 * dt, 1.0f);
        if (p->type == PieceTypes().wildcard) {
          // The wildcard's cycle runs from 0 to colourCount at 1.5 per second, then starts again
          // at 0.
          p->wildcardCycle += 1.5f * dt;
          if (p->wildcardCycle >= colourCount) p->wildcardCycle = 0;
        }
      }
      int hint = 0;
      if (g_firstSightCooldown <= 0 && !play_shell::DimmingWindowOpen() && FirstSightHintFor(*p, hint)) {
        // Once one hint is shown, the cooldown of 3 seconds keeps the other pieces of this pass
        // from showing theirs.
        g_firstSightCooldown = 3;
        play_shell::ShowFirstSightHint(hint, p->y < 300,
                                       static_cast<int>(std::trunc(originX + p->x + drawOffsetX)),
                                       static_cast<int>(std::trunc(drawOffsetY + p->y)));
      }
      if (p->type == PieceTypes().bomb) {
        if (x == cursorX && y == cursorY) {
          p->highlight = std::min(p->highlight + 2 * dt, 1.0f);
        } else {
          p->highlight = std::max(p->highlight - 2 * dt, 0.0f);
        }
      }
      // Every 50 ms, a sparkle starts 35 pixels out at a random angle and moves inwards at 40
      // towards the piece's centre.
      if (g_tick50ms && (p->type == PieceTypes().multiStrike || p->type == PieceTypes().bomb)) {
        const DWORD colour = p->type == PieceTypes().multiStrike ? 0xAAFFFFFF : 0xAAFDB727;
        const float a = RandomAngle();
        float centre[2];
        play::PieceCentre(*this, *p, centre);
        const float position[2] = {centre[0] + 35 * std::cos(a), centre[1] + 35 * std::sin(a)};
        const float velocity[2] = {-40 * std::cos(a), -40 * std::sin(a)};
        g_effectsManager.AddSprite(16, false, 0, position, nullptr, velocity, 0.7f, 0.75f, -0.6f, a, 0.0f,
                                   0.4f, 0.2f, colour, kEffectsLayerBoardAdditive);
      }
      if (p->state != Idle) moved = true;
      // A false from StepPiece ends this frame's pass, skipping the remaining pieces and columns,
      // the refills and the settle check.
      if (!StepPiece(x, y, dt)) return;
    }
    if (columnEmpty) columnFlags[x] |= kColumnEmpty;
    // A column is refilled only when it has empty cells and is not held.
    if ((columnFlags[x] & (kColumnEmpty | kColumnHeld)) == kColumnEmpty) RefillColumn(x);
  }
  // Pieces are checked for hints on one frame in every 3 seconds: after that frame, the cooldown
  // starts again whether or not a hint was shown.
  if (g_firstSightCooldown <= 0) g_firstSightCooldown = 3;
  if (moved) {
    hintTimer = 5;
    stable = 0;
    if (hintState != 0) ClearHint();
    return;
  }
  // stable stays 1 after the settle checks, so they do not run again until something moves.
  if (stable) return;
  SettledChecks();
}
