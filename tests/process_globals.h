// The process-wide state that the shell, the interface, the board, the scenes and the effects own:
// every test starts and ends with it as a fresh program has it, so that tests pass in any order in
// one process (tests/test_main.cpp restores it around each test).
#pragma once

#include <gtest/gtest.h>

// Releases every device object the engine holds and puts the shell's globals, the edition and its
// tables, the interface, the board, the background, the map and the effects back to their start.
void RestoreProcessGlobals();

// The shell's values, the profiles, the save block, the high scores and the settings as a fresh
// program has them (a part of RestoreProcessGlobals, for fixtures that set up a shell of their own).
void ResetShellGlobals();

// Restores the process's globals before and after every test.
class ProcessGlobalsListener : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override { RestoreProcessGlobals(); }
  void OnTestEnd(const ::testing::TestInfo&) override { RestoreProcessGlobals(); }
};
