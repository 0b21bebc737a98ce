#include "engine/edition.h"
#include "engine/program.h"

int main(int argc, char** argv) {
  SetEdition(kBrakmereEdition);
  return RunProgram(argc, argv);
}
