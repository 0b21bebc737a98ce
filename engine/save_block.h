// The current profile's progress: the save block, one fixed array of int32 slots that is also the
// whole content of the profile's save file "<name>.sav" in the user-data folder (little-endian,
// slot order, no header). Game A has 200 slots (800 bytes), game B 150 (600 bytes); the array is
// sized for the larger and Edition().saveBlockSize tells how many are in use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/user_files.h"

constexpr int kSaveBlockCapacity = 200;

// Named slots. Slots not named here are reserved: kept as loaded and written back unchanged.
namespace SaveSlot {
enum : int {
  Score = 0,           // total score of the profile
  Level = 1,           // levels won = index of the next level, 0 to 96
  GameMode = 3,        // play mode, 0 to 3 (game B 0 to 2)
  ShapeChoice = 4,     // 0 hexagonal, 1 mixed, 2 rectangular
  SceneMarker = 5,     // chapter-scene marker, -1 to 2
  IntroComicSeen = 6,  // 1 once the intro comic was seen to its end
  TimedPlay = 10,      // -1 not asked, 0 untimed, 1 timed (game A only)
  GameCompleted = 33,  // 1 once the last chapter's closing scene was completed
  HintShown = 50,      // one flag per hint id 50 to 70, slot = hint id
  HintShownLast = 70,
  DialogueShown = 71,  // one flag per dialogue id 71 to 100, slot = dialogue id
  DialogueShownLast = 100,
  LevelMasks = 101,  // slot 101 + level: bit mode + 4 x shape per won level (game A only)
  LevelMasksLast = 196,
};
}  // namespace SaveSlot

extern std::int32_t g_saveBlock[kSaveBlockCapacity];

// Slots in use by the running game (200 or 150).
int SaveBlockSize();

// Copies the whole int32 values at the start of bytes into the leading slots (at most
// SaveBlockSize()); the other slots keep their values. Returns the number of slots filled.
int DecodeSaveBlock(const std::uint8_t* bytes, std::size_t size);
// The save file's bytes: SaveBlockSize() little-endian int32 in slot order.
void EncodeSaveBlock(std::uint8_t* out);

// Slots the game uses as indices or states are brought back into range after a load: a value
// outside its range takes the new-game value. Reserved slots are not touched.
void CheckSaveBlockRanges();

// Loads the current profile's save file into the block. Slots past the end of a short file take
// their new-game values (reserved slots 0), never those of the profile loaded before. A missing
// file starts a new game (ResetProgress(true)); so does a file that cannot be read, which is then
// held (engine/user_files.h) and not written over. Returns what was found: Read, Missing or
// Unreadable (also when the path cannot be built). Without a valid current profile nothing
// happens and Missing is returned.
UserFileStatus LoadProgress();
// Writes the block to the current profile's save file; nothing without a valid current profile
// or when the file cannot be written.
void SaveProgress();
// Deletes the current profile's save file; a missing file is no failure.
void DeleteProgress();
