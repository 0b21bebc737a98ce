// The players' profiles: the list kept in "users.dat" (UTF-16LE text with a byte-order mark and
// CR LF line ends: the count, one name per line, the current index) and the strings built from it.
// A profile's name is also the name of its save file (engine/save_block.h).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/wintypes.h"

// Room for the longer game's names (13 characters) and a terminating zero; game A keeps 11.
constexpr int kProfileNameCapacity = 14;

struct ProfileRecord {
  WCHAR name[kProfileNameCapacity];  // zero-terminated, at most Edition().profileNameChars units
  std::int32_t score;                // first slot of the profile's save file, as last gathered
};

// In the order of "users.dat"; new profiles are appended.
extern std::vector<std::unique_ptr<ProfileRecord>> g_profiles;
// Index into g_profiles, -1 when no profile is chosen.
extern int g_currentProfile;

// The current profile, or null when g_currentProfile is not an index of g_profiles.
ProfileRecord* CurrentProfile();

// True for a name a player could have typed, which is therefore safe as a file name: 1 to
// Edition().profileNameChars letters and digits - of the string file's alphabet when a string
// table is loaded, otherwise ASCII letters and digits.
bool IsValidProfileName(const WCHAR* name);

// Reads "users.dat" into g_profiles and g_currentProfile (which stays -1 unless it names a loaded
// profile), skipping names that fail IsValidProfileName, then gathers the scores. A missing file
// means no profiles.
void LoadUsers();
// Writes "users.dat" from g_profiles and g_currentProfile; nothing when it cannot be written.
void SaveUsers();
// For every profile, the first int32 of its save file becomes its score: a missing file leaves
// the score as it was, a file shorter than 4 bytes gives 0.
void LoadProfileScores();
// With a current profile: the profile list's string (every name followed by a line break) and the
// main menu's greeting ("<greeting> <name> !"), then LoadProfileScores.
void BuildProfileStrings();
