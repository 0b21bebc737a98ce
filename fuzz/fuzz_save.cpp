// Fuzzes the progress file reader: the input is a whole .sav, decoded and range-checked from
// memory and loaded from the current profile's file, by both games.
#include <cstring>
#include <memory>

#include "engine/profiles.h"
#include "engine/save_block.h"
#include "fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Folder();
  fuzz::WriteFile("Fuzzer.sav", data, size);
  g_profiles.clear();
  auto profile = std::make_unique<ProfileRecord>();
  std::memset(profile.get(), 0, sizeof(ProfileRecord));
  const char16_t name[] = u"Fuzzer";
  std::memcpy(profile->name, name, sizeof name);
  g_profiles.push_back(std::move(profile));
  g_currentProfile = 0;
  for (const EditionData* edition : {&kBrakmereEdition, &kOltavaEdition}) {
    SetEdition(*edition);
    std::memset(g_saveBlock, 0, sizeof g_saveBlock);
    DecodeSaveBlock(data, size);
    CheckSaveBlockRanges();
    std::memset(g_saveBlock, 0, sizeof g_saveBlock);
    LoadProgress();
  }
  g_profiles.clear();
  g_currentProfile = -1;
  SetEdition(kBrakmereEdition);
  fuzz::TrimLog();
  return 0;
}
