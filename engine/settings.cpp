/*
 * Loads and saves the player's settings as an 11-byte file holding two little-endian float volumes
 * and three flag bytes. It also records whether the custom-cursor choice has been taken into use.
 * LoadSettings decodes only the fields a file is long enough to hold; otherwise it sets the
 * first-start values and hands them to SaveSettings. SaveSettings writes the globals back, taking
 * the cursor byte from g_customCursor once ApplyCustomCursorSetting has run.
 */
#include "engine/settings.h"

#include <bit>
#include <cmath>
#include <vector>

#include "engine/edition.h"
#include "engine/edition_roles.h"
#include "engine/globals.h"
#include "engine/user_files.h"

// Values in effect before LoadSettings runs; a missing file sets the music to 0.75, not 1.
float g_soundVolume = 1.0f;
float g_musicVolume = 1.0f;
unsigned char g_customCursorSetting = 0;
unsigned char g_effectsOn = 1;
bool g_customCursorApplied = false;

namespace {

constexpr float kDefaultSoundVolume = 1.0f;
constexpr float kDefaultMusicVolume = 0.75f;

float ReadVolume(const std::uint8_t* p, float fallback) {
  // The four bytes are reinterpreted as a float's bit pattern, so any pattern is possible. NaN,
  // negatives and values above 1 all fall back: a stored 1.5 reads as the default.
  const float value = std::bit_cast<float>(static_cast<std::uint32_t>(ReadLe32(p)));
  return std::isnan(value) || value < 0.0f || value > 1.0f ? fallback : value;
}

void WriteFloat(std::uint8_t* p, float value) {
  WriteLe32(p, std::bit_cast<std::uint32_t>(value));
}

unsigned char ReadFlag(std::uint8_t b) {
  // Any non-zero byte, such as 7, is stored as 1, so the flag globals hold only 0 or 1.
  return b != 0 ? 1 : 0;
}

void DecodeSettings(const std::uint8_t* bytes, std::size_t size) {
  // Each field is taken only when its whole byte range is present. A 9-byte file sets both volumes
  // and the cursor; full screen and effects keep their current values.
  if (size >= 4) g_soundVolume = ReadVolume(bytes, kDefaultSoundVolume);
  if (size >= 8) g_musicVolume = ReadVolume(bytes + 4, kDefaultMusicVolume);
  if (size >= 9) g_customCursorSetting = ReadFlag(bytes[8]);
  if (size >= 10) g_fullScreen = ReadFlag(bytes[9]);
  if (size >= 11) g_effectsOn = ReadFlag(bytes[10]);
}

bool SettingsPath(WCHAR (&path)[MAX_PATH]) {
  return UserDataPath(path, u"settings", u".dat");
}

}  // namespace

void LoadSettings() {
  WCHAR path[MAX_PATH];
  // A path that cannot be built is handled like a file that cannot be read.
  const UserFileBytes file = SettingsPath(path) ? ReadUserFile(path, kSettingsFileSize)
                                                : UserFileBytes{UserFileStatus::Unreadable, {}};
  if (file.status == UserFileStatus::Read) {
    DecodeSettings(file.bytes.data(), file.bytes.size());
    return;
  }
  // Missing: the first-start values, written at once. Unreadable (or no folder to keep them in):
  // the same values for this run, and the file is left alone (the write is refused).
  g_soundVolume = kDefaultSoundVolume;
  g_musicVolume = kDefaultMusicVolume;
  // The cursor's first-start value comes from the edition's shell rules, not a constant.
  g_customCursorSetting = Roles().shellRules.customCursorDefault;
  g_fullScreen = 1;
  g_effectsOn = 1;
  SaveSettings();
}

void SaveSettings() {
  std::vector<std::uint8_t> bytes(kSettingsFileSize);
  WriteFloat(bytes.data(), g_soundVolume);
  WriteFloat(bytes.data() + 4, g_musicVolume);
  // Before the setting is applied, the byte read at start-up is written back. Afterwards, the
  // cursor actually in use is written.
  bytes[8] = g_customCursorApplied ? g_customCursor : g_customCursorSetting;
  bytes[9] = g_fullScreen;
  bytes[10] = g_effectsOn;
  SaveUserBytes(u"settings", u".dat", std::move(bytes));
}

void ApplyCustomCursorSetting() {
  g_customCursor = g_customCursorSetting;
  g_customCursorApplied = true;
}
