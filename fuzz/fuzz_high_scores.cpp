// Fuzzes the high-score file reader: the input is a whole hs.dat, loaded by both games and the
// table built from it.
#include <cstring>

#include "engine/high_scores.h"
#include "fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Folder();
  fuzz::WriteFile("hs.dat", data, size);
  for (const EditionData* edition : {&kBrakmereEdition, &kOltavaEdition}) {
    SetEdition(*edition);
    std::memset(g_highScores, 0, sizeof g_highScores);
    if (LoadHighScores()) BuildHighScoreTable();
  }
  SetEdition(kBrakmereEdition);
  fuzz::TrimLog();
  return 0;
}
