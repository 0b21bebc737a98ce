// Fuzzes the Ogg Vorbis sound decoder: the input is a whole sound file in memory.
#include "engine/sound_manager.h"
#include "fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  BYTE* pcm = nullptr;
  DWORD bytes = 0;
  WAVEFORMATEX format{};
  if (DecodeOggFile(data, size, &pcm, &bytes, &format) == 0) {
    if (bytes && !pcm) __builtin_trap();
    if (bytes) {
      volatile BYTE last = pcm[bytes - 1];  // the whole decoded length is readable
      (void)last;
    }
  }
  delete[] pcm;
  return 0;
}
