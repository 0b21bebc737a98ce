// Generated level records for levrect.sfp and levhexa.sfp.
#pragma once

#include <cstdint>
#include <vector>

namespace content {

constexpr int kLevelCount = 96;

// A rectangle of the 800x600 screen, right and bottom edges excluded.
struct PlayArea {
  int x0, y0, x1, y1;
};

// The part of the play screen that the game's heads-up display leaves to the board. Every
// generated level fits inside it with its middle as near the area's middle as whole gap rows and
// columns allow.
PlayArea LevelPlayArea(bool gameB);

// The 96 level records of one board shape (hex: geometry byte 1), each 4 + 3WH bytes. Every
// level has one connected area of at least 6x6 cells, padded by gap columns and rows to the middle
// of the play area, a goal column that is plain from its top
// cell to its bottom cell, layers only under colour pieces that can be removed, and obstacles that
// grow with the level inside each chapter of 24. gameB: the levels follow game B's rules, under
// which locked pieces fall like the others.
std::vector<std::vector<std::uint8_t>> BuildLevelRecords(bool hex, bool gameB);

}  // namespace content
