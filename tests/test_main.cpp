#include <gtest/gtest.h>

#include "engine/edition.h"
#include "engine/interface_tables.h"
#include "scenes/comics.h"

int main(int argc, char** argv) {
  SetEdition(kBrakmereEdition);
  SetInterfaceTables(&kBrakmereInterfaceTables);
  SetComicTables(&kBrakmereComicTables);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
