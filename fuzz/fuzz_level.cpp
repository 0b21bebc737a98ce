// Fuzzes the level record reader: the input is one record, loaded onto the board in every play
// mode and both shapes.
#include <cstdlib>

#include "board/board.h"
#include "fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Folder();
  LevelRecord record;
  if (ParseLevelRecord(data, size, record)) {
    // The accepted record's cells are exactly its grid.
    if (record.cells.size() != static_cast<std::size_t>(record.width) * record.height) __builtin_trap();
  }
  std::srand(static_cast<unsigned>(size));
  for (int mode = 0; mode < 4; ++mode) {
    for (int shape = 0; shape < 2; ++shape) {
      g_board.Clear();
      g_board.LoadLevelFromRecord(mode, shape, 1, data, size);
    }
  }
  g_board.Clear();
  fuzz::TrimLog();
  return 0;
}
