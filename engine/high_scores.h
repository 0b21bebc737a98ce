// The best finished games, kept in "hs.dat" in the user-data folder, and the table the high-score
// window shows. Game A has 10 rows of 28 bytes (12 UTF-16LE name units, uint32 score), game B 8
// rows of 32 bytes (14 name units); names hold at most Edition().maxNameLength characters.
#pragma once

#include <cstdint>

#include "platform/wintypes.h"

constexpr int kHighScoreCapacity = 10;      // rows of the larger table
constexpr int kHighScoreNameCapacity = 14;  // the longer name and its terminating zero

struct HighScoreRow {
  WCHAR name[kHighScoreNameCapacity];  // zero-terminated, the units after the name zero
  std::uint32_t score;
};

// The content of "hs.dat", best first.
extern HighScoreRow g_highScores[kHighScoreCapacity];
// The table shown: g_highScores merged with the profiles' live scores, rebuilt before a showing.
extern HighScoreRow g_highScoreDisplay[kHighScoreCapacity];

// Rows in use by the running game (10 or 8).
int HighScoreRows();

// Inserts {name, score} into a table of HighScoreRows() rows, below any row of an equal score;
// the last row falls out. Returns the row it entered, or HighScoreRows() when no row scores
// lower (nothing changes).
int InsertHighScoreRow(HighScoreRow* rows, const WCHAR* name, std::uint32_t score);

// Reads "hs.dat" into g_highScores; a short file fills the leading rows. False when it is missing
// or cannot be read (then it is held and SaveHighScores leaves it alone).
bool LoadHighScores();
// Writes g_highScores to "hs.dat"; nothing when it cannot be written.
void SaveHighScores();
// The default rows (the string file's default names, 1,000,000 down by 100,000).
void SetDefaultHighScores();
// Enters the current profile with score into g_highScores and saves the file when it entered.
// Returns its row or HighScoreRows().
int InsertHighScore(std::uint32_t score);

// Rebuilds g_highScoreDisplay and its strings; returns the current player's row in it, or
// HighScoreRows() when the player is not in it or no profile is current.
int BuildHighScoreTable();
// The same, with the board's level score in progress (whole points) added to the player's score.
int BuildHighScoreTableWithBonus(float levelScore);

// The loading screen's step: LoadHighScores, or the default rows written at once when the file is
// missing (only shown when it cannot be read); then BuildHighScoreTable, whose row is returned.
int PrepareHighScores();
