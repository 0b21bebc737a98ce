// The player's settings, kept in "settings.dat" in the user-data folder: 11 little-endian bytes,
// float sound volume, float music volume, then one byte each for the custom cursor, full screen
// and effects. g_customCursor and g_fullScreen live with the shell's globals (engine/globals.h).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t kSettingsFileSize = 11;

extern float g_soundVolume;                  // every sound but the music, 0 to 1
extern float g_musicVolume;                  // the music sounds, 0 to 1
extern unsigned char g_customCursorSetting;  // the custom-cursor choice as read at start-up
extern unsigned char g_effectsOn;            // page and zoom transitions, richer particles

// Reads "settings.dat". Fields beyond the end of a short file keep their values; a volume that is
// not a number from 0 to 1 takes its default and a flag byte reads as 0 or 1. A missing file sets
// the first-start values and writes them at once; a file that cannot be read gives the same
// values for this run and is not written over.
void LoadSettings();
// Writes "settings.dat" (nothing when it cannot be written). The cursor byte is the player's
// setting until ApplyCustomCursorSetting has run, g_customCursor afterwards.
void SaveSettings();
// The loading screen's step that takes the player's custom-cursor setting into use: copies
// g_customCursorSetting into g_customCursor and sets g_customCursorApplied.
void ApplyCustomCursorSetting();
// False until ApplyCustomCursorSetting has run.
extern bool g_customCursorApplied;
