#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

// A scratch folder of this test process's own. ctest runs every test in a
// process of its own and many at once, so a folder shared by a fixture's tests
// would have them overwrite each other's packs, logs and temporary files.
inline std::filesystem::path ScratchDir(const std::string& name) {
  return std::filesystem::path(VQ_TEST_TMP) / (name + "-" + std::to_string(::getpid()));
}
