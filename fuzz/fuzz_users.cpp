// Fuzzes the profile list reader: the input is a whole users.dat, loaded by both games. Every
// profile it yields must carry a valid name, since the name becomes a file name.
#include "engine/profiles.h"
#include "fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Folder();
  fuzz::WriteFile("users.dat", data, size);
  for (const EditionData* edition : {&kBrakmereEdition, &kOltavaEdition}) {
    SetEdition(*edition);
    g_currentProfile = -1;
    LoadUsers();
    for (const auto& profile : g_profiles)
      if (!profile || !IsValidProfileName(profile->name)) __builtin_trap();
    if (g_currentProfile != -1 &&
        (g_currentProfile < 0 || g_currentProfile >= static_cast<int>(g_profiles.size())))
      __builtin_trap();
  }
  g_profiles.clear();
  g_currentProfile = -1;
  SetEdition(kBrakmereEdition);
  fuzz::TrimLog();
  return 0;
}
