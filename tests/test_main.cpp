#include <gtest/gtest.h>

#include "engine/edition.h"
#include "engine/interface_tables.h"

int main(int argc, char** argv) {
  SetEdition(kBrakmereEdition);
  SetInterfaceTables(&kBrakmereInterfaceTables);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
