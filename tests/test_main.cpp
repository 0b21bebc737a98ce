#include <gtest/gtest.h>

#include "engine/edition.h"

int main(int argc, char** argv) {
  SetEdition(kBrakmereEdition);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
