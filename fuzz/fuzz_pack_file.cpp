// Fuzzes the pack reader: the input is a whole pack file in the Resources folder.
#include <cstring>
#include <vector>

#include "engine/pack_file.h"
#include "fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Folder();
  fuzz::WriteFile("Resources/fuzz.sfp", data, size);
  CPackFile pack;
  const WCHAR* name = u"fuzz.sfp";
  pack.FindEntry(name, "sprites.bin");
  pack.FindEntry(name, "");
  for (int index : {-1, 0, 1, 2, 7, 1000000}) {
    int got = 0;
    auto bytes = pack.ReadEntry(name, index, got);
    if (bytes ? got <= 0 : got != 0) __builtin_trap();
    if (bytes) std::memset(bytes.get(), 0, static_cast<std::size_t>(got));  // the whole entry is ours
    std::vector<BYTE> v;
    if (pack.ReadEntry(name, index, v) != static_cast<bool>(bytes)) __builtin_trap();
    if (bytes && v.size() != static_cast<std::size_t>(got)) __builtin_trap();
    if (pack.OpenEntry(name, index) == 0) {
      if (!pack.Handle()) __builtin_trap();
    }
    pack.Close();
    pack.ExtractEntry(name, index);
  }
  fuzz::RemoveFile("data.tmp");
  fuzz::TrimLog();
  return 0;
}
