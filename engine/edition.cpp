/*
 * Keeps the chosen edition behind one pointer. Edition, Roles and Hooks all read through it, so
 * each of them aborts the program when called before SetEdition.
 */
#include "engine/edition.h"

#include <cstdio>
#include <cstdlib>

#include "engine/edition_hooks.h"
#include "engine/edition_roles.h"
#include "engine/interface_tables.h"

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
  // Interface tables are registered only when the edition names some.
  if (edition.interfaceTables) SetInterfaceTables(edition.interfaceTables);
}

const EditionRoles& Roles() {
  return *Edition().roles;
}

const EditionHooks& Hooks() {
  return *Edition().hooks;
}
