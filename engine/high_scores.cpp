/*
 * Keeps the high-score rows in memory and in "hs.dat", and builds the table the high-score window
 * shows. PrepareHighScores loads the file, or writes the default rows when it cannot be read.
 * BuildTable then copies g_highScores into g_highScoreDisplay, merges every profile's live score
 * into it through InsertHighScoreRow, and writes each row's text into the string table.
 * InsertHighScore changes only g_highScores, and saves the file only when the score entered a row.
 * The row and name sizes come from the running edition, so the file layout differs between games.
 */
#include "engine/high_scores.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/edition.h"
#include "engine/edition_roles.h"
#include "engine/globals.h"
#include "engine/profiles.h"
#include "engine/save_block.h"
#include "engine/string_table.h"
#include "engine/user_files.h"
#include "platform/winfile.h"

HighScoreRow g_highScores[kHighScoreCapacity] = {};
HighScoreRow g_highScoreDisplay[kHighScoreCapacity] = {};

namespace {

int NameChars() {
  // The cap of 13 leaves room for the terminating zero in the 14-unit row name.
  return std::clamp(Edition().maxNameLength, 0, kHighScoreNameCapacity - 1);
}
// Name units of one row in "hs.dat": the name, its terminating zero and one spare unit.
std::size_t FileNameUnits() {
  return static_cast<std::size_t>(NameChars()) + 2;
}
std::size_t FileRowBytes() {
  // Game A's name length of 10 gives 12 units, so 24 + 4 = 28 bytes a row. Game B's 12 gives 14
  // units, so 32 bytes.
  return FileNameUnits() * 2 + 4;
}

// Copies name into a row: at most NameChars() characters, every unit after them zero.
void SetRowName(HighScoreRow& row, const WCHAR* name) {
  std::fill(std::begin(row.name), std::end(row.name), u'\0');
  for (int i = 0; name && i < NameChars() && name[i]; ++i) row.name[i] = name[i];
}

bool HighScoresPath(WCHAR (&path)[MAX_PATH]) {
  return UserDataPath(path, u"hs", u".dat");
}

int BuildTable(std::uint32_t currentScore) {
  const int rows = HighScoreRows();
  for (int r = 0; r < rows; ++r) {
    SetRowName(g_highScoreDisplay[r], g_highScores[r].name);
    g_highScoreDisplay[r].score = g_highScores[r].score;
  }
  const ProfileRecord* current = CurrentProfile();
  for (const auto& profile : g_profiles) {
    if (profile.get() == current) continue;
    InsertHighScoreRow(g_highScoreDisplay, profile->name, static_cast<std::uint32_t>(profile->score));
  }
  // The current player is inserted after the other profiles, so on an equal score the player lands
  // below them. With no current profile, the returned row is the row count.
  const int playerRow = current ? InsertHighScoreRow(g_highScoreDisplay, current->name, currentScore) : rows;

  if (g_pStringTable) {
    const HighScoreRoles& ids = Roles().highScores;
    for (int k = 0; k < rows; ++k) {
      // Rows are numbered from 1 in the text, and the name and score strings for row k sit k
      // places after their role's first id.
      const std::u16string name = FormatWide(u"%d. %s", k + 1, g_highScoreDisplay[k].name);
      g_pStringTable->SetString(ids.rowNameString + k, name.c_str());
      const std::u16string score = FormatWide(u"%d", static_cast<int>(g_highScoreDisplay[k].score));
      g_pStringTable->SetString(ids.rowScoreString + k, score.c_str());
    }
  }
  return playerRow;
}

}  // namespace

int HighScoreRows() {
  return std::clamp(Edition().highScoreRows, 0, kHighScoreCapacity);
}

int InsertHighScoreRow(HighScoreRow* rows, const WCHAR* name, std::uint32_t score) {
  const int count = HighScoreRows();
  int r = 0;
  while (r < count && rows[r].score >= score) ++r;
  if (r == count) return count;
  // Shifting from the bottom up copies each row down one place before it is overwritten. The old
  // last row is lost.
  for (int i = count - 1; i > r; --i) rows[i] = rows[i - 1];
  SetRowName(rows[r], name);
  rows[r].score = score;
  return r;
}

bool LoadHighScores() {
  WCHAR path[MAX_PATH];
  if (!HighScoresPath(path)) return false;
  const std::size_t rowBytes = FileRowBytes();
  // Asks for at most one full table's bytes. A longer file contributes only its first rows.
  const UserFileBytes file = ReadUserFile(path, rowBytes * static_cast<std::size_t>(HighScoreRows()));
  if (file.status != UserFileStatus::Read) return false;
  // A trailing partial row is ignored. Rows past the file's whole rows keep whatever g_highScores
  // held before.
  const std::size_t rows = file.bytes.size() / rowBytes;
  for (std::size_t r = 0; r < rows; ++r) {
    const std::uint8_t* p = file.bytes.data() + r * rowBytes;
    // A name without its terminating zero is cut to the name length.
    WCHAR name[kHighScoreNameCapacity + 2] = {};
    for (std::size_t i = 0; i < FileNameUnits(); ++i)
      name[i] = static_cast<WCHAR>(p[2 * i] | (p[2 * i + 1] << 8));
    SetRowName(g_highScores[r], name);
    g_highScores[r].score = static_cast<std::uint32_t>(ReadLe32(p + FileNameUnits() * 2));
  }
  return true;
}

void SaveHighScores() {
  const std::size_t rowBytes = FileRowBytes();
  std::vector<std::uint8_t> bytes(rowBytes * static_cast<std::size_t>(HighScoreRows()), 0);
  for (int r = 0; r < HighScoreRows(); ++r) {
    std::uint8_t* p = bytes.data() + static_cast<std::size_t>(r) * rowBytes;
    // A row holds 14 units, so with a 15-unit file name the last unit stays at the zero the vector
    // was filled with.
    for (std::size_t i = 0; i < FileNameUnits() && i < kHighScoreNameCapacity; ++i) {
      p[2 * i] = static_cast<std::uint8_t>(g_highScores[r].name[i]);
      p[2 * i + 1] = static_cast<std::uint8_t>(g_highScores[r].name[i] >> 8);
    }
    WriteLe32(p + FileNameUnits() * 2, g_highScores[r].score);
  }
  SaveUserBytes(u"hs", u".dat", std::move(bytes));
}

void SetDefaultHighScores() {
  const HighScoreRoles& ids = Roles().highScores;
  for (int i = 0; i < HighScoreRows(); ++i) {
    SetRowName(g_highScores[i], GetGameString(ids.defaultNameString + i).text);
    // Row 0 gets 1,000,000 and row 9 gets 100,000.
    g_highScores[i].score = static_cast<std::uint32_t>(1000000 - 100000 * i);
  }
}

int InsertHighScore(std::uint32_t score) {
  const ProfileRecord* current = CurrentProfile();
  // With no current profile nothing is entered and nothing is saved.
  if (!current) return HighScoreRows();
  const int row = InsertHighScoreRow(g_highScores, current->name, score);
  if (row < HighScoreRows()) SaveHighScores();
  return row;
}

int BuildHighScoreTable() {
  return BuildTable(static_cast<std::uint32_t>(g_saveBlock[SaveSlot::Score]));
}

int BuildHighScoreTableWithBonus(float levelScore) {
  // Whole points of the level in progress; a value out of the int range counts as its nearest end.
  const double whole = std::floor(static_cast<double>(levelScore));
  std::int64_t bonus = 0;
  if (!std::isnan(whole))
    bonus = static_cast<std::int64_t>(
        std::clamp(whole, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                   static_cast<double>(std::numeric_limits<std::int32_t>::max())));
  // The sum is taken in 64 bits and then cut to 32. For example, a saved score of 5000 and a level
  // score of 12.7 give 5012.
  const std::int64_t total = static_cast<std::int64_t>(g_saveBlock[SaveSlot::Score]) + bonus;
  return BuildTable(static_cast<std::uint32_t>(total));
}

int PrepareHighScores() {
  if (!LoadHighScores()) {
    SetDefaultHighScores();
    SaveHighScores();
  }
  return BuildHighScoreTable();
}
