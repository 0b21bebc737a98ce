// The Windows C runtime's pieces the games depend on for exact behaviour.
//
// Random numbers: crt.cpp defines rand() and srand() with C linkage, and these definitions
// replace the C library's for all of the program's own code, so every call of rand()/std::rand()
// in the engine, board, scenes and tests runs the Windows generator. They are not exported: shared
// libraries (audio, GL drivers) keep the C library's generator, so their draws never shift the
// game's sequence.
//   state = state * 214013 + 2531011;  result = (state >> 16) & 0x7FFF
// The state starts at 1 and is kept per thread, as the Windows runtime keeps it. Seeded with 1
// the first results are 41, 18467, 6334, 26500, 19169. Results run from 0 to kRandMax.
//
// Order of the draws: one draw per statement, in the order a recipe gives. Where one call takes
// several random values and no order is given, they are drawn as the recipes that give one draw
// theirs, reading the call's argument list from right to left: first the values the recipe names
// and builds arguments from (an angle, a choice), in the order it names them; then the random
// vector and colour arguments from the last to the first (velocity before position), each x before
// y and red, green, blue; then the single random arguments from the last to the first (rotation
// speed, rotation, scale, life, start frame).
#pragma once

#include <ctime>
#include <functional>

constexpr int kRandMax = 32767;

// Writes the local time of day as "HH:MM:SS" plus a terminating zero into buffer9 (at least
// 9 chars) and returns buffer9.
char* _strtime(char* buffer9);

// Tests: replace the clock _strtime reads (seconds since the epoch, taken as local time).
// An empty function restores the real clock.
void SetClockHookForTests(std::function<std::time_t()> hook);
