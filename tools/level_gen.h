// Generated level records for levrect.sfp and levhexa.sfp.
#pragma once

#include <cstdint>
#include <vector>

namespace content {

constexpr int kLevelCount = 96;

// The 96 level records of one board shape (hex: geometry byte 1), each 4 + 3WH bytes. Every
// level has one connected area of at least 6x6 cells, a goal column that is plain from its top
// cell to its bottom cell, layers only under colour pieces that can be removed, and obstacles that
// grow with the level inside each chapter of 24. gameB: the levels follow game B's rules, under
// which locked pieces fall like the others.
std::vector<std::vector<std::uint8_t>> BuildLevelRecords(bool hex, bool gameB);

}  // namespace content
