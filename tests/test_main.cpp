#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/edition.h"
#include "engine/interface_tables.h"
#include "platform/win32.h"
#include "scenes/comics.h"
#include "tests/process_globals.h"

int main(int argc, char** argv) {
  // The tests run headless unless told otherwise: SDL's offscreen video and silent audio, and
  // Mesa's software renderer so that every machine draws the same pixels.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  // Nor does the user's shader cache count (the programs the tests start inherit this): what an
  // earlier run left there changes which of Mesa's paths a program takes.
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
  SetEdition(kBrakmereEdition);
  SetInterfaceTables(&kBrakmereInterfaceTables);
  SetComicTables(&kBrakmereComicTables);
  ::testing::InitGoogleTest(&argc, argv);
  // Each test finds the process as a fresh program has it, whatever ran before it.
  ::testing::UnitTest::GetInstance()->listeners().Append(new ProcessGlobalsListener);
  const int result = RUN_ALL_TESTS();
  // As the program does at its end: the scratch folder the tests' saves and packs made goes.
  RemovePrivateTempPath();
  return result;
}
