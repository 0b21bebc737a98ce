// The move search on the largest board a level record can describe (255 x 255 playable cells):
// a board as the loader fills it, where the search usually stops early, and a board without any
// move, where every scan runs over all cells before the search gives up.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "board/board.h"
#include "engine/edition.h"

namespace {

constexpr int kSide = 255;

// Loads a 255 x 255 level; with noMove, colours (x + 2y) mod 5 leave no two like neighbours and
// no like pair on both sides of a cell, so no mode has a move, and the held piece's colour is absent.
void Prepare(CBoard& board, int mode, int shape, bool noMove) {
  // The board's rules read the piece numbers of the running edition.
  SetEdition(kBrakmereEdition);
  std::vector<std::uint8_t> record = {static_cast<std::uint8_t>(shape), kSide, kSide, 0};
  record.reserve(4 + 3 * kSide * kSide);
  for (int i = 0; i < kSide * kSide; ++i) record.insert(record.end(), {1, 0, 0});
  board.Clear();
  srand(1);
  if (board.LoadLevelFromRecord(mode, shape, 0, record.data(), record.size()) != 0) return;
  for (int x = 0; x < board.columns; ++x) {
    for (int y = 0; y < board.rows; ++y) {
      Piece* p = board.cells[x][y].piece;
      if (!p) continue;
      p->entryScale = 1;
      if (noMove) p->type = p->colourIndex = (x + 2 * y) % 5;
    }
  }
  board.heldPiece.type = 7;
  board.levelState = Play;
  board.stable = 1;
  board.ClearHint();
}

void BM_FindMove(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  const int shape = static_cast<int>(state.range(1));
  const bool noMove = state.range(2) != 0;
  static CBoard board;
  Prepare(board, mode, shape, noMove);
  if (!board.HasGrid()) {
    state.SkipWithError("the level record was refused");
    return;
  }
  int result = 0;
  for (auto _ : state) {
    result = board.FindMove();
    benchmark::DoNotOptimize(result);
  }
  state.counters["result"] = result;
  board.Clear();
}

// Modes 0 Group, 1 Chain, 2 Swap, 3 Exchange; shape 0 Rect, 1 Hex; 0 loaded colours, 1 no move.
BENCHMARK(BM_FindMove)
    ->ArgNames({"mode", "hex", "nomove"})
    ->ArgsProduct({{0, 2, 3}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
