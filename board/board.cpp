/*
 * Decides what kind each piece type number is from the running edition's tables, and keeps the
 * board's grid lifetime, neighbour geometry and per-cell resets. Clear tears a level down in three
 * steps: events, then borders, then the grid. The grid is two arrays of columns, reached as
 * cells[x][y]. Every method that walks the grid first returns when cells is null, the state of a
 * board with no level loaded. Rectangular and hexagonal boards share one neighbour table lookup,
 * which the adjacency and neighbour-count queries build on.
 */
#include "board/board.h"

#include <cmath>
#include <cstdlib>

#include "board/board_event.h"
#include "engine/edition_roles.h"
#include "engine/interface_manager.h"

const PieceTypeSet& PieceTypes() {
  return *Roles().boardTables.pieceTypes;
}

// Types 0 to colours - 1 are colour pieces. Every other kind is found by comparing against the
// edition's own numbers, in this order, and the first match wins. For example, with 6 colours,
// type 5 is a Colour piece.
PieceKind KindOf(int type) {
  const PieceTypeSet& t = PieceTypes();
  if (type >= 0 && type < t.colours) return PieceKind::Colour;
  if (type == t.wildcard) return PieceKind::Wildcard;
  if (type == t.stone) return PieceKind::Stone;
  if (type == t.bomb) return PieceKind::Bomb;
  if (type == t.multiStrike) return PieceKind::MultiStrike;
  // A timeBonus below zero never matches, even for a negative type.
  if (t.timeBonus >= 0 && type == t.timeBonus) return PieceKind::TimeBonus;
  if (type == t.fixedStone) return PieceKind::FixedStone;
  if (type == t.block) return PieceKind::Block;
  if (type == t.goal) return PieceKind::Goal;
  if (type == t.placeholder) return PieceKind::Placeholder;
  return PieceKind::Unknown;
}

int GameModeCount() {
  return Roles().boardRules.modeCount;
}

// Swap is always a run mode; Exchange is one only when the edition's rules have a held piece.
bool IsRunMode(int mode) {
  return mode == Swap || (mode == Exchange && Roles().boardRules.hasHeldPiece);
}

CBoard g_board;
float g_firstSightCooldown = 0;

CBoard::CBoard() {
  // The power-up markers come from the interface manager's in-game set (only its address is taken
  // here, so the order of the static objects' construction does not matter).
  interfaceBank = &g_interfaceManager.ingameBank;
  heldPiece.Reset();
  dragging = 0;
  layersRemaining = 0;
  mode = Chain;
  // Minus one is also the value ClearSelection restores, so a new board starts with no chain.
  chainState = -1;
}

CBoard::~CBoard() {
  Clear();
}

// The destructor runs this too. It always returns 0.
int CBoard::Clear() {
  ClearEvents();
  ClearBorders();
  FreeGrid();
  return 0;
}

void CBoard::FreeGrid() {
  if (cells) {
    // This walks `columns` rows of pointers, so columns must still equal the count the grid was
    // allocated with when this runs.
    for (int x = 0; x < columns; ++x) delete[] cells[x];
    delete[] cells;
    cells = nullptr;
  }
  if (colourGrid) {
    for (int x = 0; x < columns; ++x) delete[] colourGrid[x];
    delete[] colourGrid;
    colourGrid = nullptr;
  }
  delete[] columnFlags;
  columnFlags = nullptr;
  // Pieces listed in the selection belonged to the cells just freed.
  selection.clear();
}

int CBoard::LoadMedia(int spriteSet) {
  return spriteBank.Load(spriteSet);
}

void CBoard::SetGeometry(const BoardGeometry& g) {
  cellWidth = g.cellWidth;
  rowStep = g.rowStep;
  originX = g.originX;
  originY = g.originY;
  columnStep = g.columnStep;
  oddColumnOffset = g.oddColumnOffset;
  cellAnimationBase = g.cellAnimationBase;
}

// The count is set on every path, so callers loop zero times for an unknown shape and never read
// the null table. Hex columns pick the odd or the even table by the column's parity.
const NeighbourStep* CBoard::NeighbourTable(int x, int& count) const {
  if (shape == Rect) {
    count = 4;
    return kRectNeighbours;
  }
  if (shape == Hex) {
    count = 6;
    return (x & 1) ? kHexNeighboursOdd : kHexNeighboursEven;
  }
  count = 0;
  return nullptr;
}

bool CBoard::AreAdjacent(int x1, int y1, int x2, int y2) const {
  if (shape == Rect) {
    // Only one step along one axis counts; diagonals and the same cell give false.
    return (std::abs(x1 - x2) == 1 && y1 == y2) || (std::abs(y1 - y2) == 1 && x1 == x2);
  }
  if (shape == Hex) {
    // The step is checked against the table for x1's parity, so the test is made from the first
    // cell's side.
    const NeighbourStep* table = (x1 & 1) ? kHexNeighboursOdd : kHexNeighboursEven;
    for (int i = 0; i < 6; ++i) {
      if (x2 - x1 == table[i].dx && y2 - y1 == table[i].dy) return true;
    }
  }
  return false;
}

int CBoard::CountNeighboursOfType(int x, int y, int type) const {
  int count = 0;
  const NeighbourStep* table = NeighbourTable(x, count);
  int found = 0;
  for (int i = 0; i < count; ++i) {
    // CellAt gives null outside the grid, so edge cells just have fewer neighbours to count.
    const BoardCell* c = CellAt(x + table[i].dx, y + table[i].dy);
    if (c && c->piece && c->piece->type == type) ++found;
  }
  return found;
}

bool CBoard::HasNeighbourKind(int x, int y, int kind) const {
  int count = 0;
  const NeighbourStep* table = NeighbourTable(x, count);
  for (int i = 0; i < count; ++i) {
    const BoardCell* c = CellAt(x + table[i].dx, y + table[i].dy);
    if (c && c->kind == kind) return true;
  }
  return false;
}

void CBoard::StartShine() {
  // Outside Intro and Play this only resets the timer. Inside them the delay grows with x + y:
  // cell (2, 3) gets 0.5 + 0.75 + 1 = 2.25, so the shine sweeps diagonally from the top-left
  // corner.
  if (levelState != Intro && levelState != Play) {
    shineTimer = 20;
    return;
  }
  if (!cells) return;
  for (int x = 0; x < columns; ++x) {
    for (int y = 0; y < rows; ++y) {
      if (cells[x][y].kind > 0) cells[x][y].shineDelay = x * 0.25f + y * 0.25f + 1.0f;
    }
  }
}

void CBoard::StopShine() {
  shineTimer = 20;
  if (!cells) return;
  for (int x = 0; x < columns; ++x) {
    for (int y = 0; y < rows; ++y) {
      if (cells[x][y].kind > 0) cells[x][y].shineDelay = 0;
    }
  }
}

bool CBoard::CellUnder(int mx, int my, int& x, int& y) const {
  // Without a grid there is no geometry either (a level that failed to load): no cell.
  if (!cells) {
    x = y = -1;
    return false;
  }
  // Truncated towards zero; the hex row depends on the column's parity.
  float fy;
  if (shape == Hex) {
    x = static_cast<int>(std::trunc((mx - drawOffsetX - 6) / static_cast<float>(columnStep)));
    fy = (my - drawOffsetY + ((x & 1) == 0 ? oddColumnOffset : 0) - originY) / static_cast<float>(rowStep);
  } else {
    x = static_cast<int>(std::trunc((mx - drawOffsetX) / static_cast<float>(cellWidth)));
    fy = (my - drawOffsetY) / static_cast<float>(rowStep);
  }
  y = static_cast<int>(std::trunc(fy));
  return InGrid(x, y);
}

// The selected flag is always cleared, and highlights only when asked. The list and the drag state
// are reset even without a grid.
void CBoard::ClearSelection(bool clearHighlight) {
  selection.clear();
  dragging = 0;
  chainState = -1;
  if (!cells) return;
  for (int x = 0; x < columns; ++x) {
    for (int y = 0; y < rows; ++y) {
      if (Piece* p = cells[x][y].piece) {
        p->selected = 0;
        if (clearHighlight) p->highlight = 0;
      }
    }
  }
}

void CBoard::ClearHint() {
  hintState = 0;
  hintTimer = 5;
  if (!cells) return;
  for (int x = 1; x < columns; ++x) {
    for (int y = 1; y < rows; ++y) cells[x][y].mark = 0;
  }
}
