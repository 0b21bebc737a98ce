// How a scripted player chooses its move on a settled board: in the Group and Chain modes the group
// or chain of three worth most, in the Swap and Exchange modes the swap or exchange whose runs are
// worth most, a special piece when it is worth more, and the target of a hammer or bomb. A cell is
// worth its layers and, once the goal piece is on the board, its place under the goal; a removal
// is also worth the stones with layers under them that it breaks beside it. Shared by the
// board-level scripted player and the whole-course player.
#pragma once

#include <vector>

#include "board/board.h"
#include "board/board_rules.h"
#include "board/board_types.h"

namespace player {

struct Cell {
  int x, y;
  bool operator==(const Cell&) const = default;
};

class MoveChooser {
 public:
  explicit MoveChooser(const CBoard& b) : b_(b) {}

  // What clearing a cell is worth: its layers, and the cells under the goal piece.
  int Worth(Cell c) const {
    int w = 0;
    if (b_.cells[c.x][c.y].kind > 1) w += 100;
    if (b_.goalShown && c.x == b_.goalColumn) {
      for (int y = 0; y < c.y; ++y) {
        const Piece* p = At(c.x, y);
        if (p && p->type == PieceTypes().goal) w += 50;
      }
    }
    return w;
  }

  // What the removal of `cells` is worth beside them: a stone breaks beside a removal, and one in a
  // cell with layers left takes a layer with it; each such stone counts once.
  int BesideWorth(const std::vector<Cell>& cells) const {
    std::vector<Cell> counted;
    int w = 0;
    for (Cell c : cells) {
      for (Cell n : Neighbours(c)) {
        const BoardCell* bc = b_.CellAt(n.x, n.y);
        if (!bc || bc->kind <= 1 || !bc->piece || !IsStoneType(bc->piece->type)) continue;
        bool seen = false;
        for (Cell k : cells) seen = seen || k == n;
        for (Cell k : counted) seen = seen || k == n;
        if (seen) continue;
        counted.push_back(n);
        w += 60;
      }
    }
    return w;
  }

  // A piece the player can take: in a playable cell and at rest; a colour piece or wildcard also
  // fully grown in. Only those grow in: stones, bombs and the other specials keep the scale the
  // level gave them and are drawn whole all the same.
  const Piece* Free(int x, int y) const {
    const BoardCell* c = b_.CellAt(x, y);
    if (!c || !c->playable || !c->piece || c->piece->state != Idle) return nullptr;
    if (IsMatchableType(c->piece->type) && c->piece->entryScale < 1) return nullptr;
    return c->piece;
  }

  // A colour piece the player may swap or exchange: at rest, neither locked nor frozen.
  const Piece* Movable(int x, int y) const {
    const Piece* p = Free(x, y);
    return p && IsColourType(p->type) && p->lock == 0 && !p->frozen ? p : nullptr;
  }

  std::vector<Cell> Neighbours(Cell c) const {
    int n = 0;
    const NeighbourStep* t = b_.NeighbourTable(c.x, n);
    std::vector<Cell> out;
    for (int i = 0; t && i < n; ++i) out.push_back({c.x + t[i].dx, c.y + t[i].dy});
    return out;
  }

  // The best move as a mouse path in cells (one cell: a click; more: a press dragged through
  // them); empty when there is none.
  std::vector<Cell> ChooseMove() const {
    return b_.mode == Swap || b_.mode == Exchange ? ChooseSwapOrExchange() : ChooseGroupOrChain();
  }

  // The piece a hammer (DestroyOne) or bomb power-up is best aimed at; {-1, -1} when none.
  Cell PowerUpTarget(int powerUp) const {
    Cell target{-1, -1};
    int bestWorth = -1;
    for (int x = 0; x < b_.columns; ++x) {
      for (int y = 0; y < b_.rows; ++y) {
        const Piece* p = Free(x, y);
        if (!p || p->type == PieceTypes().goal || p->type == PieceTypes().placeholder) continue;
        if (powerUp == BombPowerUp && !IsMatchableType(p->type)) continue;
        if (Worth({x, y}) > bestWorth) {
          bestWorth = Worth({x, y});
          target = {x, y};
        }
      }
    }
    return target;
  }

  // True when some piece a hammer could take is worth clearing.
  bool AnythingWorthClearing() const {
    const Cell c = PowerUpTarget(DestroyOne);
    return c.x >= 0 && Worth(c) > 0;
  }

  // The first power-up charged to its threshold, or -1.
  int FirstCharged() const {
    for (int i = 0; i < kPowerUpCount; ++i) {
      float threshold = 0;
      if (ChargeThreshold(b_.mode, i, threshold) && b_.charges[i] >= threshold) return i;
    }
    return -1;
  }

 private:
  const Piece* At(int x, int y) const {
    const BoardCell* c = b_.CellAt(x, y);
    return c ? c->piece : nullptr;
  }

  // A special piece goes off with one click; the best of them, with its score.
  void ConsiderSpecial(Cell c, const Piece& p, int& bestScore, std::vector<Cell>& best) const {
    if (!IsFiredSpecialType(p.type)) return;
    const int score = 40 + Worth(c);
    if (score > bestScore) {
      bestScore = score;
      best = {c};
    }
  }

  std::vector<Cell> ChooseGroupOrChain() const {
    std::vector<Cell> best;
    int bestScore = -1;
    for (int x = 0; x < b_.columns; ++x) {
      for (int y = 0; y < b_.rows; ++y) {
        const Piece* p = Free(x, y);
        if (!p) continue;
        ConsiderSpecial({x, y}, *p, bestScore, best);
        if (!IsMatchableType(p->type)) continue;
        if (b_.mode == Group) {
          if (!IsColourType(p->type)) continue;
          // The group through (x, y).
          std::vector<Cell> group = {{x, y}};
          std::vector<std::vector<bool>> seen(b_.columns, std::vector<bool>(b_.rows, false));
          seen[x][y] = true;
          for (size_t i = 0; i < group.size(); ++i) {
            for (Cell n : Neighbours(group[i])) {
              const Piece* q = Free(n.x, n.y);
              if (!q || seen[n.x][n.y] || q->type != p->type) continue;
              seen[n.x][n.y] = true;
              group.push_back(n);
            }
          }
          if (group.size() < 3) continue;
          int score = static_cast<int>(group.size()) + BesideWorth(group);
          for (Cell c : group) score += Worth(c);
          if (score > bestScore) {
            bestScore = score;
            best = {{x, y}};
          }
        } else {
          // A chain of three through (x, y) as its middle; a wildcard joins any colour.
          auto joins = [](int last, int t) {
            const int wildcard = PieceTypes().wildcard;
            return t == last || t == wildcard || (last == wildcard && t <= wildcard);
          };
          std::vector<Cell> around;
          for (Cell n : Neighbours({x, y})) {
            const Piece* q = Free(n.x, n.y);
            if (q && IsMatchableType(q->type)) around.push_back(n);
          }
          for (Cell first : around) {
            for (Cell last : around) {
              if (first == last) continue;
              const int t0 = At(first.x, first.y)->type, t2 = At(last.x, last.y)->type;
              if (!joins(t0, p->type) || !joins(p->type, t2)) continue;
              const int score =
                  3 + Worth(first) + Worth({x, y}) + Worth(last) + BesideWorth({first, {x, y}, last});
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

  // The cells of the runs of three or more through c if it held `type`, the cells in `moved`
  // holding the types the move gives them; c itself counts once. Empty when no line reaches 3.
  std::vector<Cell> RunsThrough(Cell c, int type, const std::vector<std::pair<Cell, int>>& moved) const {
    auto typeAt = [&](int x, int y) {
      for (const auto& [m, t] : moved)
        if (m.x == x && m.y == y) return t;
      const Piece* p = At(x, y);
      return p ? p->type : -1;
    };
    const int(*lines)[2] = b_.shape == Hex ? kHexLines : kRectLines;
    const int lineCount = b_.shape == Hex ? 3 : 2;
    std::vector<Cell> out;
    for (int l = 0; l < lineCount; ++l) {
      std::vector<Cell> line;
      for (int side = 0; side < 2; ++side) {
        Cell at = c;
        for (;;) {
          int n = 0;
          const NeighbourStep* t = b_.NeighbourTable(at.x, n);
          at = {at.x + t[lines[l][side]].dx, at.y + t[lines[l][side]].dy};
          if (!b_.InGrid(at.x, at.y) || typeAt(at.x, at.y) != type) break;
          line.push_back(at);
        }
      }
      if (line.size() + 1 >= 3) out.insert(out.end(), line.begin(), line.end());
    }
    if (!out.empty()) out.push_back(c);
    return out;
  }

  // The best swap (two neighbours, as a press on the first and a drag to the second) or exchange
  // (a press on the piece that takes the held piece's place), or a special worth more.
  std::vector<Cell> ChooseSwapOrExchange() const {
    std::vector<Cell> best;
    int bestScore = -1;
    auto consider = [&](const std::vector<Cell>& runs, const std::vector<Cell>& move) {
      if (runs.empty()) return;
      int score = static_cast<int>(runs.size()) + BesideWorth(runs);
      for (Cell c : runs) score += Worth(c);
      if (score > bestScore) {
        bestScore = score;
        best = move;
      }
    };
    for (int x = 0; x < b_.columns; ++x) {
      for (int y = 0; y < b_.rows; ++y) {
        if (const Piece* s = Free(x, y)) ConsiderSpecial({x, y}, *s, bestScore, best);
        const Piece* p = Movable(x, y);
        if (!p) continue;
        const Cell a{x, y};
        if (b_.mode == Exchange) {
          const int held = b_.heldPiece.type;
          if (p->type != held) consider(RunsThrough(a, held, {{a, held}}), {a});
          continue;
        }
        for (Cell n : Neighbours(a)) {
          const Piece* q = Movable(n.x, n.y);
          if (!q || q->type == p->type) continue;
          const std::vector<std::pair<Cell, int>> moved = {{a, q->type}, {n, p->type}};
          std::vector<Cell> runs = RunsThrough(a, q->type, moved);
          const std::vector<Cell> second = RunsThrough(n, p->type, moved);
          runs.insert(runs.end(), second.begin(), second.end());
          consider(runs, {a, n});
        }
      }
    }
    return best;
  }

  const CBoard& b_;
};

}  // namespace player
