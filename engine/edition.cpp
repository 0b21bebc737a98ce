#include "engine/edition.h"

#include <cstdio>
#include <cstdlib>

namespace {
const EditionData* g_currentEdition = nullptr;
}

const EditionData& Edition() {
  if (!g_currentEdition) {
    std::fputs("edition data used before the program chose its edition\n", stderr);
    std::abort();
  }
  return *g_currentEdition;
}

void SetEdition(const EditionData& edition) {
  g_currentEdition = &edition;
}
