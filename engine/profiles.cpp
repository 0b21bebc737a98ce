#include "engine/profiles.h"

#include <locale.h>

#include <clocale>
#include <cwctype>
#include <string>

#include "engine/edition.h"
#include "engine/edition_roles.h"
#include "engine/globals.h"
#include "engine/log.h"
#include "engine/string_table.h"
#include "engine/user_files.h"
#include "platform/winfile.h"

std::vector<std::unique_ptr<ProfileRecord>> g_profiles;
int g_currentProfile = -1;

namespace {

// Letters and digits by the Unicode classification of the C library's UTF-8 locale (the players'
// alphabets hold accented and non-Latin letters); ASCII only when that locale is unavailable.
bool IsLetterOrDigit(WCHAR c) {
  if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) return true;
  if (c < 0x80 || (c >= 0xD800 && c <= 0xDFFF)) return false;
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return utf8 && iswalnum_l(static_cast<wint_t>(c), utf8);
}

// A letter or digit. Whether the fonts can draw it is the name box's concern when a name is
// typed; the check here keeps names safe as file names, and must not depend on the string file
// (a damaged string file would otherwise drop every profile from users.dat at the next save).
bool IsNameCharacter(WCHAR c) {
  return c >= u'0' && IsLetterOrDigit(c);
}

// The list text of the profile list control holds at most this many characters.
constexpr std::size_t kProfileListChars = MAX_PATH - 1;

}  // namespace

ProfileRecord* CurrentProfile() {
  if (g_currentProfile < 0 || static_cast<std::size_t>(g_currentProfile) >= g_profiles.size()) return nullptr;
  return g_profiles[static_cast<std::size_t>(g_currentProfile)].get();
}

bool IsValidProfileName(const WCHAR* name) {
  if (!name || !name[0]) return false;
  int length = 0;
  for (const WCHAR* p = name; *p; ++p, ++length) {
    if (length >= Edition().profileNameChars || !IsNameCharacter(*p)) return false;
  }
  return true;
}

void LoadUsers() {
  g_profiles.clear();
  WCHAR path[MAX_PATH];
  if (!UserDataPath(path, u"users", u".dat")) return;
  UserFileStatus status = UserFileStatus::Missing;
  FILE* file = OpenUserFile(path, u"rt,ccs=UNICODE", &status);
  if (!file) return;

  int current = -1;
  bool haveCurrent = false;
  int count = 0;
  if (fwscanf(file, u"%d", &count) == 1) {
    // Index in the file -> index in g_profiles (-1 for a skipped name).
    std::vector<int> loadedIndex;
    const auto capacity = static_cast<std::size_t>(Edition().profileNameChars) + 1;
    for (int i = 0; i < count; ++i) {
      auto record = std::make_unique<ProfileRecord>();
      if (!ReadWideWord(file, record->name, capacity)) break;
      if (!IsValidProfileName(record->name)) {
        LogText("users.dat: a profile name that is not a valid name was skipped\n");
        loadedIndex.push_back(-1);
        continue;
      }
      loadedIndex.push_back(static_cast<int>(g_profiles.size()));
      g_profiles.push_back(std::move(record));
    }
    int index = -1;
    if (fwscanf(file, u"%d", &index) == 1) {
      haveCurrent = true;
      current = index >= 0 && static_cast<std::size_t>(index) < loadedIndex.size() ? loadedIndex[index] : -1;
    }
  }
  if (CloseUserFile(path, file) != UserFileStatus::Read) {
    // Part of the list could not be read: it is kept for the player, and no profile is taken
    // from it (a half-read list saved later would drop the rest).
    g_profiles.clear();
    g_currentProfile = -1;
    return;
  }
  if (haveCurrent) g_currentProfile = current;
  if (!CurrentProfile()) g_currentProfile = -1;
  LoadProfileScores();
}

void SaveUsers() {
  // The list as it stands now: a save that fails is made again later with what it was to write.
  std::vector<std::u16string> names;
  for (const auto& profile : g_profiles) names.emplace_back(profile->name);
  const int current = g_currentProfile;
  SaveUserFile(u"users", u".dat", u"wt,ccs=UNICODE", [names, current](FILE* file) {
    if (fwprintf(file, u"%d\n", static_cast<int>(names.size())) < 0) return false;
    for (const auto& name : names)
      if (fwprintf(file, u"%s\n", name.c_str()) < 0) return false;
    return fwprintf(file, u"%d\n", current) >= 0;
  });
}

void LoadProfileScores() {
  for (const auto& profile : g_profiles) {
    WCHAR path[MAX_PATH];
    if (!UserDataPath(path, profile->name, u".sav")) continue;
    const UserFileBytes file = ReadUserFile(path, 4);
    if (file.status != UserFileStatus::Read) continue;
    profile->score = file.bytes.size() == 4 ? ReadLe32(file.bytes.data()) : 0;
  }
}

void BuildProfileStrings() {
  const ProfileRecord* current = CurrentProfile();
  if (!current) return;
  const StateSwitchRoles& greeting = Roles().stateSwitch;
  if (g_pStringTable) {
    std::u16string list;
    for (const auto& profile : g_profiles) {
      list += profile->name;
      list += u'\n';
    }
    if (list.size() > kProfileListChars) list.resize(kProfileListChars);
    g_pStringTable->SetString(Roles().profiles.listString, list.c_str());
    const std::u16string line =
        FormatWide(u"%s %s !", g_pStringTable->Text(greeting.greetingString), current->name);
    g_pStringTable->SetString(greeting.greetingLineString, line.c_str());
  }
  LoadProfileScores();
}
