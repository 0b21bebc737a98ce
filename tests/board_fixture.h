// Boards for tests written as text, one string per row of the level (top row first).
//
// A row is either one character per cell or, when it contains spaces, one space-separated token
// per cell. A token's first character is the cell:
//   '.' gap            '_' empty playable cell    'a'..'j' colour index 0..9
//   'W' wildcard       'S' stone                  'X' fixed stone     'B' bomb
//   'M' multi-strike   'T' time bonus             'K' block           'G' goal    'P' placeholder
// and any further characters modify it: a digit n gives the cell n layers (kind n + 1), 'l' and
// 'L' lock the piece at level 1 and 2, 'f' freezes it.
//
// The board is loaded through the level loader from a record of the same size, then every cell is
// set from the text. The colour permutation is the identity (colour index i is piece type i), every
// piece is at rest, fully shown and idle, and the board is in play: stable, not busy, no power-up.
// Level cell (i, j) of the text, column i and row j from 0, is board cell (i + 2, j + 1).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"

namespace board_fixture {

inline std::vector<std::string> Tokens(const std::string& row) {
  std::vector<std::string> out;
  if (row.find(' ') == std::string::npos) {
    for (char c : row) out.emplace_back(1, c);
    return out;
  }
  std::string current;
  for (char c : row) {
    if (c == ' ') {
      if (!current.empty()) out.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) out.push_back(current);
  return out;
}

// Fills `board` from the rows; false (with a test failure) when the text is malformed.
inline bool Build(CBoard& board, int mode, int shape, const std::vector<std::string>& rows) {
  std::vector<std::vector<std::string>> cells;
  for (const std::string& r : rows) cells.push_back(Tokens(r));
  const int h = static_cast<int>(cells.size());
  const int w = h > 0 ? static_cast<int>(cells[0].size()) : 0;
  if (w < 1 || w > 255 || h > 255) {
    ADD_FAILURE() << "board text must have 1 to 255 rows and columns";
    return false;
  }
  for (const auto& r : cells) {
    if (static_cast<int>(r.size()) != w) {
      ADD_FAILURE() << "every row of a board text needs " << w << " cells";
      return false;
    }
  }
  // The goal enters in the first column that has a cell.
  int goal = -1;
  for (int i = 0; i < w && goal < 0; ++i) {
    for (int j = 0; j < h; ++j) {
      if (cells[j][i][0] != '.') goal = i;
    }
  }
  if (goal < 0) {
    ADD_FAILURE() << "a board text needs at least one cell";
    return false;
  }
  std::vector<std::uint8_t> record = {static_cast<std::uint8_t>(shape == Hex ? 1 : 0),
                                      static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(h),
                                      static_cast<std::uint8_t>(goal)};
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      record.push_back(cells[j][i][0] == '.' ? 0 : 1);
      record.push_back(0);
      record.push_back(0);
    }
  }
  board.Clear();
  if (board.LoadLevelFromRecord(mode, shape, 3, record.data(), record.size()) != 0) {
    ADD_FAILURE() << "the loader refused the board text's record";
    return false;
  }
  for (int k = 0; k < 10; ++k) board.colourPermutation[k] = k;
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      const std::string& t = cells[j][i];
      BoardCell& cell = board.cells[i + 2][j + 1];
      if (t[0] == '.') continue;
      Piece* p = cell.piece;
      p->Reset();
      p->column = i + 2;
      p->row = j + 1;
      p->x = p->targetX = board.CellPixelX(i + 2);
      p->y = p->targetY = board.CellPixelY(i + 2, j + 1);
      p->opacity = 1;
      p->entryScale = 1;
      p->state = Idle;
      const char c = t[0];
      if (c >= 'a' && c <= 'j') {
        p->type = c - 'a';
        p->colourIndex = c - 'a';
      } else {
        const std::string specials = "WSXBMTKGP";
        const int types[] = {PieceTypes().wildcard, PieceTypes().stone,       PieceTypes().fixedStone,
                             PieceTypes().bomb,     PieceTypes().multiStrike, PieceTypes().timeBonus,
                             PieceTypes().block,    PieceTypes().goal,        PieceTypes().placeholder};
        const size_t k = specials.find(c);
        if (c == '_') {
          delete cell.piece;
          cell.piece = nullptr;
        } else if (k == std::string::npos) {
          ADD_FAILURE() << "unknown board cell '" << c << "'";
          return false;
        } else {
          p->type = types[k];
          p->colourIndex = c == 'B' ? -6 : c == 'M' ? -5 : 10;
        }
      }
      for (size_t m = 1; m < t.size(); ++m) {
        if (t[m] >= '0' && t[m] <= '9') {
          cell.kind = static_cast<std::uint8_t>(1 + (t[m] - '0'));
        } else if (cell.piece && t[m] == 'l') {
          cell.piece->lock = 1;
        } else if (cell.piece && t[m] == 'L') {
          cell.piece->lock = 2;
        } else if (cell.piece && t[m] == 'f') {
          cell.piece->frozen = 1;
        } else {
          ADD_FAILURE() << "unknown modifier '" << t[m] << "'";
          return false;
        }
      }
    }
  }
  board.levelState = Play;
  board.busy = 0;
  board.stable = 1;
  board.boardFade = 0;
  board.selectedPowerUp = -1;
  board.activePowerUp = -1;
  board.ClearSelection(true);
  board.ClearHint();
  return true;
}

// A board built from text, owned by the test.
inline std::unique_ptr<CBoard> Make(int mode, int shape, const std::vector<std::string>& rows) {
  auto board = std::make_unique<CBoard>();
  if (!Build(*board, mode, shape, rows)) return nullptr;
  return board;
}

// Board coordinates of level cell (i, j) of the text.
inline int X(int i) {
  return i + 2;
}
inline int Y(int j) {
  return j + 1;
}

// The marked cells, as the text's level coordinates "i,j", in scan order (row by row).
inline std::vector<std::string> Marks(const CBoard& b) {
  std::vector<std::string> out;
  for (int y = 0; y < b.rows; ++y) {
    for (int x = 0; x < b.columns; ++x) {
      if (b.cells[x][y].mark) out.push_back(std::to_string(x - 2) + "," + std::to_string(y - 1));
    }
  }
  return out;
}

}  // namespace board_fixture
