/*
 * Keeps the current profile's progress as g_saveBlock, int32 slots stored little-endian in the
 * profile's .sav file. Loading resets to new-game values, lays the file's slots over them and
 * forces out-of-range slots back; saving encodes the edition's slot count, which is clamped to the
 * array's capacity.
 */
#include "engine/save_block.h"

#include <algorithm>
#include <vector>

#include "engine/edition.h"
#include "engine/edition_roles.h"
#include "engine/profiles.h"
#include "engine/progress_reset.h"
#include "engine/user_files.h"
#include "platform/winfile.h"

std::int32_t g_saveBlock[kSaveBlockCapacity] = {};

int SaveBlockSize() {
  return std::clamp(Edition().saveBlockSize, 0, kSaveBlockCapacity);
}

int DecodeSaveBlock(const std::uint8_t* bytes, std::size_t size) {
  // Only whole slots are read: with 10 bytes and a block of 8 slots, count is 2 and the 2 trailing
  // bytes are ignored.
  const int count =
      static_cast<int>(std::min<std::size_t>(size / 4, static_cast<std::size_t>(SaveBlockSize())));
  for (int slot = 0; slot < count; ++slot) g_saveBlock[slot] = ReadLe32(bytes + 4 * slot);
  return count;
}

void EncodeSaveBlock(std::uint8_t* out) {
  for (int slot = 0; slot < SaveBlockSize(); ++slot)
    WriteLe32(out + 4 * slot, static_cast<std::uint32_t>(g_saveBlock[slot]));
}

namespace {
// Bounds are inclusive; a value outside them becomes newGameValue, so a Level of 120 becomes 0.
void KeepInRange(int slot, int low, int high, int newGameValue) {
  if (g_saveBlock[slot] < low || g_saveBlock[slot] > high) g_saveBlock[slot] = newGameValue;
}

bool CurrentSavePath(WCHAR (&path)[MAX_PATH]) {
  const ProfileRecord* profile = CurrentProfile();
  return profile && UserDataPath(path, profile->name, u".sav");
}
}  // namespace

void CheckSaveBlockRanges() {
  const BoardRuleRoles& rules = Roles().boardRules;
  KeepInRange(SaveSlot::Level, 0, 96, 0);
  KeepInRange(SaveSlot::GameMode, 0, rules.modeCount - 1, 1);
  KeepInRange(SaveSlot::ShapeChoice, 0, 2, 1);
  KeepInRange(SaveSlot::SceneMarker, -1, 2, -1);
  if (rules.timedPlay) KeepInRange(SaveSlot::TimedPlay, -1, 1, -1);
}

UserFileStatus LoadProgress() {
  if (!CurrentProfile()) return UserFileStatus::Missing;
  WCHAR path[MAX_PATH];
  if (!CurrentSavePath(path)) {
    ResetProgress(true);
    return UserFileStatus::Unreadable;
  }
  const UserFileBytes file = ReadUserFile(path, static_cast<std::size_t>(SaveBlockSize()) * 4);
  if (file.status == UserFileStatus::Unreadable) {
    // The player's progress is in that file: play on a new game in memory, write nothing over it.
    ResetProgress(true);
    return file.status;
  }
  ReleaseUserFile(path);
  if (file.status == UserFileStatus::Missing) {
    ResetProgress(true);
    return file.status;
  }
  // Zeroing first leaves every slot that neither the file nor ResetProgress sets at 0, not at the
  // previous profile's values.
  std::fill(g_saveBlock, g_saveBlock + SaveBlockSize(), 0);
  ResetProgress(true);
  DecodeSaveBlock(file.bytes.data(), file.bytes.size());
  CheckSaveBlockRanges();
  return file.status;
}

void SaveProgress() {
  const ProfileRecord* profile = CurrentProfile();
  if (!profile) return;
  std::vector<std::uint8_t> bytes(kSaveBlockCapacity * 4);
  EncodeSaveBlock(bytes.data());
  // Encoding fills a capacity-sized buffer, which is then cut so the file holds exactly
  // SaveBlockSize() times 4 bytes.
  bytes.resize(static_cast<std::size_t>(SaveBlockSize()) * 4);
  SaveUserBytes(profile->name, u".sav", std::move(bytes));
}

void DeleteProgress() {
  if (const ProfileRecord* profile = CurrentProfile()) DeleteUserFile(profile->name, u".sav");
}
