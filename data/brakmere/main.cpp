/*
 * Starts Game A: installs its edition, interface and comic tables, then runs the shared program
 * with the arguments.
 */
#include "engine/edition.h"
#include "engine/interface_tables.h"
#include "engine/program.h"
#include "scenes/comics.h"

int main(int argc, char** argv) {
  SetEdition(kBrakmereEdition);
  SetInterfaceTables(&kBrakmereInterfaceTables);
  SetComicTables(&kBrakmereComicTables);
  return RunProgram(argc, argv);
}
