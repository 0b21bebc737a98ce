// Rules shared by the move search, the power-ups and the board events: the charge each power-up
// needs per game mode, which power-ups the player has unlocked, and the board's sound calls.
#pragma once

#include "board/board_types.h"

// Charge needed before a power-up can be used, by game mode (row) and power-up (column).
constexpr float kChargeThresholds[kGameModeCount][kPowerUpCount] = {
    {30, 35, 40, 45},  // Group
    {25, 30, 35, 40},  // Chain
    {15, 20, 25, 30},  // Swap
    {10, 15, 20, 25},  // Exchange
};

// The charge power-up `powerUp` needs in game mode `mode`. False (threshold untouched) for a mode
// or power-up outside the table (game B uses its first three rows): such a power-up can be neither
// charged nor used.
inline bool ChargeThreshold(int mode, int powerUp, float& threshold) {
  if (mode < 0 || mode >= GameModeCount() || powerUp < 0 || powerUp >= kPowerUpCount) return false;
  threshold = kChargeThresholds[mode][powerUp];
  return true;
}

// Power-up i unlocks after 3 i levels completed (the save block's level count).
bool IsPowerUpUnlocked(int powerUp);

class CBoard;

// Holds back (or releases) the refill of every column while a power-up runs.
void SetRefillHeld(CBoard& board, bool held);
// A running power-up ends: its busy count is given back.
void FinishPowerUp(CBoard& board);

// Sound `id` when the sound manager runs.
void PlayBoardSound(int id);
// Sound `id` unless it is already playing.
void PlayBoardSoundOnce(int id);
