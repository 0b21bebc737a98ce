/*
 * Tests how LoadSettings reads the settings file in the user-data folder and how SaveSettings
 * writes it back. Files are built with SettingsBytes in an eleven-byte layout: the sound and music
 * volumes at four bytes each, then one byte each for the cursor, full-screen and effects choices.
 * The cases cover a missing file, truncated files, damaged values, and a save made before the
 * loading screen applies the cursor choice.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "user_data_test_util.h"

namespace {

using SettingsTest = UserDataTest;

// std::bit_cast keeps the float's exact bit pattern, so NaN and the infinities reach the file as
// they are, which the damaged-value cases need.
Bytes FloatBytes(float value) {
  return Le32({static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(value))});
}

Bytes SettingsBytes(float sound, float music, std::uint8_t cursor, std::uint8_t fullScreen,
                    std::uint8_t effects) {
  Bytes out = FloatBytes(sound);
  const Bytes m = FloatBytes(music);
  out.insert(out.end(), m.begin(), m.end());
  out.insert(out.end(), {cursor, fullScreen, effects});
  return out;
}

TEST_F(SettingsTest, FirstStartWritesTheFirstStartValues) {
  struct Case {
    const EditionData& edition;
    std::uint8_t cursor;
  };
  for (const Case& c : {Case{kBrakmereEdition, 1}, Case{kOltavaEdition, 0}}) {
    SCOPED_TRACE(c.edition.isGameB ? "game B" : "game A");
    ResetState();
    SetEdition(c.edition);
    // Removing the file sends LoadSettings down its first-start path, which writes a new file; the
    // cursor byte is the one field that differs between the two editions.
    std::filesystem::remove(File("settings.dat"));
    LoadSettings();
    EXPECT_EQ((Bytes{0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x40, 0x3F, c.cursor, 1, 1}),
              ReadBytes("settings.dat"));
    EXPECT_EQ(1.0f, g_soundVolume);
    EXPECT_EQ(0.75f, g_musicVolume);
    EXPECT_EQ(c.cursor, g_customCursorSetting);
    EXPECT_EQ(0, g_customCursor);  // taken into use by the loading screen
    EXPECT_EQ(1, g_fullScreen);
    EXPECT_EQ(1, g_effectsOn);
    EXPECT_EQ(std::vector<std::string>{"settings.dat"}, Listing());
  }
}

TEST_F(SettingsTest, ShortFilesSetOnlyTheFieldsTheyHold) {
  const Bytes full = SettingsBytes(0.25f, 0.5f, 1, 1, 0);
  struct Case {
    std::size_t size;
    float sound, music;
    int cursor, fullScreen, effects;
  };
  // Each size is a cut point in the layout, and a field is read only when all of its bytes are
  // present. So 7 bytes set the sound but leave the music at its reset value of 1.0, and 10 bytes
  // set the cursor and full-screen while effects keeps 1.
  const Case cases[] = {
      {0, 1.0f, 1.0f, 0, 0, 1},  {4, 0.25f, 1.0f, 0, 0, 1},  {7, 0.25f, 1.0f, 0, 0, 1},
      {8, 0.25f, 0.5f, 0, 0, 1}, {10, 0.25f, 0.5f, 1, 1, 1}, {11, 0.25f, 0.5f, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    ResetState();
    WriteBytes("settings.dat", Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(c.size)));
    LoadSettings();
    EXPECT_EQ(c.sound, g_soundVolume);
    EXPECT_EQ(c.music, g_musicVolume);
    EXPECT_EQ(c.cursor, g_customCursorSetting);
    EXPECT_EQ(c.fullScreen, g_fullScreen);
    EXPECT_EQ(c.effects, g_effectsOn);
    EXPECT_EQ(c.size, ReadBytes("settings.dat").size());  // an existing file is not rewritten
  }
}

TEST_F(SettingsTest, DamagedValuesAreNormalised) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float sound, music, expectedSound, expectedMusic;
  };
  const Case cases[] = {
      {nan, nan, 1.0f, 0.75f},
      {-0.5f, 1.5f, 1.0f, 0.75f},
      {inf, -inf, 1.0f, 0.75f},
      {0.0f, 1.0f, 0.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sound << " " << c.music);
    // The flag bytes 0x80, 0xFF and 2 are each expected back as 1. No ResetState runs between
    // cases because every field is written anew.
    WriteBytes("settings.dat", SettingsBytes(c.sound, c.music, 0x80, 0xFF, 2));
    LoadSettings();
    EXPECT_EQ(c.expectedSound, g_soundVolume);
    EXPECT_EQ(c.expectedMusic, g_musicVolume);
    EXPECT_EQ(1, g_customCursorSetting);
    EXPECT_EQ(1, g_fullScreen);
    EXPECT_EQ(1, g_effectsOn);
  }
}

TEST_F(SettingsTest, CustomCursorChoiceSurvivesSavesBeforeTheLoadingScreen) {
  WriteBytes("settings.dat", SettingsBytes(0.5f, 0.5f, 1, 0, 1));
  LoadSettings();
  // The full-screen toggle saves before the loading screen took the cursor setting into use.
  g_fullScreen = 1;
  // Before ApplyCustomCursorSetting, the saved cursor byte comes from g_customCursorSetting, so
  // the stored 1 survives although g_customCursor is still 0.
  SaveSettings();
  EXPECT_EQ(SettingsBytes(0.5f, 0.5f, 1, 1, 1), ReadBytes("settings.dat"));

  ApplyCustomCursorSetting();
  EXPECT_EQ(1, g_customCursor);
  g_customCursor = 0;  // the player turns it off in the options window
  g_musicVolume = 0.25f;
  // Once the setting has been applied, the save takes the cursor byte from g_customCursor, so
  // turning it off writes 0.
  SaveSettings();
  EXPECT_EQ(SettingsBytes(0.5f, 0.25f, 0, 1, 1), ReadBytes("settings.dat"));
  ResetState();
  LoadSettings();
  EXPECT_EQ(0, g_customCursorSetting);
  EXPECT_EQ(0.25f, g_musicVolume);
  EXPECT_EQ(std::vector<std::string>{"settings.dat"}, Listing());
}

}  // namespace
