// Fuzzes the settings reader: the input is a whole settings.dat, loaded by both games.
#include "engine/globals.h"
#include "engine/settings.h"
#include "fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Folder();
  fuzz::WriteFile("settings.dat", data, size);
  for (const EditionData* edition : {&kBrakmereEdition, &kOltavaEdition}) {
    SetEdition(*edition);
    LoadSettings();
  }
  SetEdition(kBrakmereEdition);
  fuzz::TrimLog();
  return 0;
}
