// Fuzzes the text mesh reader: the input is a whole mesh file.
#include <cstdio>

#include "engine/mesh_manager.h"
#include "fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (!file) return 0;
  TextMesh mesh;
  if (ParseTextMesh(file, mesh)) {
    // Every index the reader accepts names a vertex it read.
    for (auto index : mesh.indices)
      if (static_cast<std::size_t>(index) >= mesh.vertices.size()) __builtin_trap();
  }
  std::fclose(file);
  return 0;
}
