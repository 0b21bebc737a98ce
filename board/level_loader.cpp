// Level records: parsing, validation and loading into the board; colour choice for new pieces,
// the colour grid prepared for the reshuffle and the border decorations.
#include <cstdlib>
#include <vector>

#include "board/board.h"
#include "board/play_internal.h"
#include "engine/edition.h"
#include "engine/edition_roles.h"
#include "engine/globals.h"
#include "engine/interface_manager.h"
#include "engine/log.h"
#include "engine/pack_file.h"
#include "engine/save_block.h"
#include "engine/string_table.h"
#include "platform/winfile.h"
#include "scenes/back.h"

namespace {

// Per-mode move sizes: {goodSize, greatSize} for the hexagonal argument and for any other.
struct ModeSizes {
  int hexGood, hexGreat, rectGood, rectGreat;
};
constexpr ModeSizes kModeSizes[4] = {{14, 16, 12, 14}, {12, 14, 10, 12}, {5, 7, 4, 6}, {5, 7, 4, 6}};

}  // namespace

bool ParseLevelRecord(const std::uint8_t* data, size_t size, LevelRecord& out) {
  if (!data || size < 4) return false;
  const int w = data[1], h = data[2], e = data[3];
  if (w < 1 || h < 1) return false;
  if (size != 4 + 3 * static_cast<size_t>(w) * static_cast<size_t>(h)) return false;
  if (e >= w) return false;
  LevelRecord rec;
  rec.geometry = data[0];
  rec.width = w;
  rec.height = h;
  rec.goalEntry = e;
  rec.cells.resize(static_cast<size_t>(w) * h);
  bool goalHasCell = false;
  for (size_t i = 0; i < rec.cells.size(); ++i) {
    LevelRecord::Cell& c = rec.cells[i];
    c.kind = data[4 + 3 * i];
    c.modifier = data[5 + 3 * i];
    c.content = data[6 + 3 * i];
    // Every kind (0 a gap, n a cell with n - 1 layers) and every modifier (1 and 2 lock, 3
    // freezes, any other non-zero value only keeps a wildcard away) is a cell the format defines;
    // a content byte names one of six pieces and nothing else.
    if (c.content > 5) return false;
    if (static_cast<int>(i % w) == e && c.kind > 0) goalHasCell = true;
  }
  if (!goalHasCell) return false;
  out = std::move(rec);
  return true;
}

void CBoard::AllocateGrid(int newColumns, int newRows) {
  // A level loaded over another (the next level, or the same one again) replaces its grid.
  FreeGrid();
  columns = newColumns;
  rows = newRows;
  cells = new BoardCell*[columns];
  colourGrid = new int*[columns];
  columnFlags = new std::uint8_t[columns]();
  for (int x = 0; x < columns; ++x) {
    cells[x] = new BoardCell[rows];
    colourGrid[x] = new int[rows];
  }
  // Colour grid entries are drawn column by column, row by row.
  for (int x = 0; x < columns; ++x) {
    for (int y = 0; y < rows; ++y) colourGrid[x][y] = rand() % colourCount;
  }
}

int CBoard::LoadLevel(int newMode, int newShape, int level) {
  std::vector<BYTE> record;
  const bool readOk = g_packFile.ReadEntry(newShape == Hex ? u"levhexa.sfp" : u"levrect.sfp", level, record);
  return LoadLevelFromRecord(newMode, newShape, level, readOk ? record.data() : nullptr,
                             readOk ? record.size() : 0);
}

int CBoard::LoadLevelFromRecord(int newMode, int newShape, int level, const std::uint8_t* data, size_t size) {
  // Step 1: mode, shape and the per-mode sizes follow the arguments.
  mode = newMode;
  shape = newShape;
  lineShape_ = newShape != 0 ? Hex : Rect;
  const bool hexArgument = newShape == Hex;
  const ModeSizes& sizes = kModeSizes[(newMode >= 0 && newMode < 4) ? newMode : 2];
  goodSize = hexArgument ? sizes.hexGood : sizes.rectGood;
  greatSize = hexArgument ? sizes.hexGreat : sizes.rectGreat;
  if (newMode == Chain) {
    bombChainSmall = hexArgument ? 8 : 6;
    bombChainBig = hexArgument ? 10 : 8;
  }
  const BoardRuleRoles& rules = Roles().boardRules;
  colourCount = (hexArgument ? 5 : 4) + (IsRunMode(newMode) ? 1 : 0);

  // Steps 2-4.
  if (rules.timedPlay) {
    elapsed = 0;
    timeLimit = 100;
  }
  const int colours = PieceTypes().colours;
  for (int j = 0; j < colours; ++j) colourPermutation[j] = j;
  for (int k = 0; k < 100; ++k) {
    const int i = rand() % rules.permutedColours;
    const int j = rand() % rules.permutedColours;
    const int t = colourPermutation[i];
    colourPermutation[i] = colourPermutation[j];
    colourPermutation[j] = t;
  }
  cursorX = cursorY = lastCursorX = lastCursorY = -1;

  // Step 5: the whole record is checked before the board changes, so a damaged record leaves
  // an empty board rather than a half-built grid.
  LevelRecord rec;
  if (!data || !ParseLevelRecord(data, size, rec)) {
    LogMessage("Failed to load level. \n");
    return 1;
  }

  // Step 6-7: geometry and grids.
  layersRemaining = 0;
  if (rec.geometry == 1) {
    SetGeometry(kHexGeometry);
    shape = Hex;
  } else {
    SetGeometry(kRectGeometry);
    shape = Rect;
  }
  const int w = rec.width, h = rec.height;
  AllocateGrid(w + 3, h + 2);

  // Step 8.
  goalColumn = rec.goalEntry + 2;
  goalGlow = 0;
  goalShown = 0;

  // Step 9: cells and pieces, row by row.
  for (int y = 1; y <= h; ++y) {
    for (int x = 2; x <= w + 1; ++x) {
      const LevelRecord::Cell& rc = rec.At(x, y);
      BoardCell& cell = cells[x][y];
      cell.kind = rc.kind;
      if (rc.kind == 0) continue;
      layersRemaining += rc.kind - 1;
      Piece* p = new Piece();
      p->entryScale = -0.15f * y - 0.15f * x;
      p->state = Idle;
      p->opacity = 1;
      if (rc.modifier == 1 || rc.modifier == 2) p->lock = rc.modifier;
      if (rc.modifier == 3) p->frozen = 1;
      // Every piece the record makes draws its colour first, specials included: the draws keep
      // the generator's stream the same whatever the contents, and a block or stone keeps the
      // colour index drawn for it.
      p->type = ChooseColour(x, y, p->colourIndex, rc.modifier != 0);
      switch (rc.content) {
        case 0:
          break;
        case 1:
          p->type = PieceTypes().block;
          break;
        case 2:
          p->type = PieceTypes().stone;
          p->lock = 0;
          break;
        case 3:
          p->type = PieceTypes().fixedStone;
          p->lock = 0;
          break;
        case 4:
          p->type = PieceTypes().bomb;
          p->colourIndex = -6;
          p->lock = 0;
          break;
        default:
          p->type = PieceTypes().multiStrike;
          p->colourIndex = -5;
          p->lock = 0;
          break;
      }
      p->column = x;
      p->row = y;
      p->x = p->targetX = CellPixelX(x);
      p->y = p->targetY = CellPixelY(x, y);
      cell.piece = p;
      cell.playable = 1;
    }
  }

  // Step 11: placeholders under pieces that never fall, down to the next gap. Game B's locked
  // pieces fall like any other.
  for (int x = 2; x <= w + 1; ++x) {
    bool holding = false;
    for (int y = 1; y <= h; ++y) {
      BoardCell& cell = cells[x][y];
      Piece* p = cell.piece;
      if (p && (p->type == PieceTypes().block || p->type == PieceTypes().fixedStone ||
                (p->lock > 0 && rules.locksHoldColumn))) {
        holding = true;
      } else if (cell.kind == 0) {
        holding = false;
      } else if (holding && p && IsMatchableType(p->type) && !p->frozen && p->lock == 0) {
        p->type = PieceTypes().placeholder;
        p->lock = 0;
        p->frozen = 0;
      }
    }
  }

  // Step 12: the run modes start without ready-made runs, and in some games with a held piece.
  if (IsRunMode(mode)) {
    if (rules.hasHeldPiece) {
      heldPiece.opacity = 0;
      heldPiece.state = Idle;
      heldPiece.colourIndex = rand() % colourCount;
      heldPiece.type = colourPermutation[heldPiece.colourIndex];
    }
    for (int pass = 0; pass < 2; ++pass) {
      for (int y = h; y >= 1; --y) {
        for (int x = 2; x <= w + 1; ++x) {
          Piece* p = cells[x][y].piece;
          while (p && IsColourType(p->type) && IsLineOfEqualPieces(x, y, p->type)) {
            p->type = ChooseColour(x, y, p->colourIndex, true);
          }
        }
      }
    }
  }

  // Step 13: the goal column's first playable row and the row above the next gap.
  stable = 1;
  int firstRow = -1;
  for (int y = 0; y < rows; ++y) {
    if (cells[goalColumn][y].kind > 0) {
      firstRow = y;
      break;
    }
  }
  if (firstRow >= 0) {
    goalFirstRow = firstRow;
    for (int y = firstRow; y < rows; ++y) {
      if (cells[goalColumn][y].kind == 0) {
        goalLastRow = y - 1;
        break;
      }
    }
  }

  // Step 14.
  const BoardGeometry& g = shape == Hex ? kHexGeometry : kRectGeometry;
  drawOffsetX = shape == Hex ? Roles().boardPlaces.hexDrawOffsetX : Roles().boardPlaces.rectDrawOffsetX;
  drawOffsetY = g.drawOffsetY;
  BuildBorders();

  // Step 15: reset for play.
  ClearSelection(false);
  shownProgress = 0;
  boardFade = 1;
  layersAtStart = layersRemaining;
  levelState = Intro;
  subState = 0;
  stateTime = 0;
  combo = 0;
  for (float& l : comboLamps) l = 0;
  comboFlash = 0;
  selectedPowerUp = -1;
  activePowerUp = -1;
  for (int i = 0; i < kPowerUpCount; ++i) charges[i] = shownCharges[i] = buttonFlash[i] = 0;
  shakeAmplitude = shakeX = shakeY = 0;
  busy = 1;
  g_back.SetZoom(1.1f, 0, 0);
  shineTimer = 1;
  levelScore = 0;
  AddScore(0);  // refreshes the score texts
  hintTimer = 5;
  cascadeCount = 0;
  hintState = 0;
  spawnSpecial = 0;
  bestMove = 0;
  piecesRemoved = 0;
  powerUpsUsed = 0;

  // Step 16: the level caption.
  if (g_pStringTable) {
    WCHAR caption[MAX_PATH];
    if (swprintf_s(caption, MAX_PATH, u"%s %d", GetGameString(Roles().stateSwitch.levelWordString).text,
                   level + 1) >= 0) {
      g_pStringTable->SetString(Roles().boardStrings.levelCaption, caption);
    }
  }

  // Step 17.
  g_firstSightCooldown = 8;

  // Step 18: the time limit, which only counts in timed play.
  if (rules.timedPlay) {
    elapsed = 0;
    timeLimit = layersAtStart * 1.5f + 240.0f;
    if (newMode == Swap || newMode == Exchange) timeLimit += 60;
    if (shape == Hex) timeLimit -= 30;
    timeBonusPieces = 0;
  }

  // Step 19: the tutorial dialogues of the first levels, once per profile.
  if (level >= 0 && level < 2 && rules.tutorialDialogues[level] >= 0)
    g_interfaceManager.OpenDialogueOnce(rules.tutorialDialogues[level]);
  return 0;
}

bool CBoard::IsLineOfEqualPieces(int x, int y, int type) const {
  // The lines follow the shape argument, not the record's geometry: any argument other than 0
  // checks the hexagonal lines.
  auto sameAt = [&](int nx, int ny) {
    const BoardCell* c = CellAt(nx, ny);
    return c && c->piece && c->piece->type == type;
  };
  if (lineShape_ == Rect) {
    return (sameAt(x - 1, y) && sameAt(x + 1, y)) || (sameAt(x, y - 1) && sameAt(x, y + 1));
  }
  const NeighbourStep* t = (x & 1) ? kHexNeighboursOdd : kHexNeighboursEven;
  for (const auto& line : kHexLines) {
    const NeighbourStep a = t[line[0]], b = t[line[1]];
    if (sameAt(x + a.dx, y + a.dy) && sameAt(x + b.dx, y + b.dy)) return true;
  }
  return false;
}

int CBoard::ChooseColour(int x, int y, int& colourIndex, bool noWildcard) {
  if (mode == Chain && rand() % 1000 <= 10 && !noWildcard) {
    colourIndex = 10;
    return PieceTypes().wildcard;
  }
  if (Roles().boardRules.timedPlay && timeBonusPieces <= 0 && play::TimedPlayOn() &&
      elapsed > 0.66f * timeLimit && rand() % 10000 <= 25) {
    colourIndex = 10;
    timeBonusPieces += 1;
    return PieceTypes().timeBonus;
  }
  if (colourCount <= 0) {
    colourIndex = 0;
    return colourPermutation[0];
  }
  int b = rand() % colourCount;
  if (IsRunMode(mode)) {
    const BoardCell* below = CellAt(x, y + 1);
    const Piece* p = below ? below->piece : nullptr;
    // With one colour in play no other can be drawn, so the redraw stops.
    if (p && IsMatchableType(p->type) && colourCount > 1) {
      while (p->type == colourPermutation[b]) b = rand() % colourCount;
    }
  }
  colourIndex = b;
  return colourPermutation[b];
}

bool CBoard::IsLineOfEqualEntries(int x, int y) const {
  const int v = colourGrid[x][y];
  auto sameAt = [&](int nx, int ny) { return InGrid(nx, ny) && colourGrid[nx][ny] == v; };
  if (shape == Rect) {
    return (sameAt(x - 1, y) && sameAt(x + 1, y)) || (sameAt(x, y - 1) && sameAt(x, y + 1));
  }
  if (shape != Hex) return false;
  const NeighbourStep* t = (x & 1) ? kHexNeighboursOdd : kHexNeighboursEven;
  for (const auto& line : kHexLines) {
    const NeighbourStep a = t[line[0]], b = t[line[1]];
    if (sameAt(x + a.dx, y + a.dy) && sameAt(x + b.dx, y + b.dy)) return true;
  }
  return false;
}

void CBoard::PregenerateColours() {
  if (!cells || !colourGrid || colourCount <= 0) return;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) {
      colourGrid[x][y] = rand() % colourCount;
      const Piece* p = cells[x][y].piece;
      if (p && (p->lock > 0 || p->frozen)) colourGrid[x][y] = p->colourIndex;
    }
  }
  if (!IsRunMode(mode)) return;
  if (colourCount < 2) return;
  for (int pass = 0; pass < 2; ++pass) {
    for (int y = rows - 2; y >= 1; --y) {
      for (int x = 2; x <= columns - 2; ++x) {
        while (IsLineOfEqualEntries(x, y)) colourGrid[x][y] = rand() % colourCount;
      }
    }
  }
}

void CBoard::ClearBorders() {
  for (CSpriteInstance* s : borders) delete s;
  borders.clear();
  borders.shrink_to_fit();
}

void CBoard::BuildBorders() {
  ClearBorders();
  for (int pass = 0; pass < 2; ++pass) {
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < columns; ++x) {
        if (!cells[x][y].playable || !HasNeighbourKind(x, y, 0)) continue;
        auto* s = new CSpriteInstance();
        s->Set(cellAnimationBase + 3, static_cast<int>(CellPixelX(x)), static_cast<int>(CellPixelY(x, y)));
        if (pass == 0) s->frame = 1;
        borders.push_back(s);
      }
    }
  }
}
