#include "engine/edition.h"
#include "engine/interface_tables.h"
#include "engine/program.h"

int main(int argc, char** argv) {
  SetEdition(kBrakmereEdition);
  SetInterfaceTables(&kBrakmereInterfaceTables);
  return RunProgram(argc, argv);
}
