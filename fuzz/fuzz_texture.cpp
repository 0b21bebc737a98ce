// Fuzzes the picture reader (BMP, PNG, TGA, JPEG and DDS files through
// D3DXCreateTextureFromFileInMemoryEx) on a memory-backed device, with the loads the games make.
#include <algorithm>

#include "fuzz/fuzz_common.h"
#include "platform/d3dx9tex.h"
#include "platform/recording_device.h"

namespace {

std::uint32_t Le(const std::uint8_t* p, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}
std::uint32_t Be32(const std::uint8_t* p) {
  return Le(p, 1) << 24 | Le(p + 1, 1) << 16 | Le(p + 2, 1) << 8 | p[3];
}

// The picture sides a BMP, PNG, DDS or TGA header claims (0 when unknown). Pictures of up to 8192
// pixels a side are valid and take most of a second each under the sanitizers; the fuzzer skips
// those above 1024 to spend its time on the parsers (the unit tests cover the big ones).
std::uint32_t ClaimedSide(const std::uint8_t* d, std::size_t n) {
  if (n >= 26 && d[0] == 'B' && d[1] == 'M') return std::max(Le(d + 18, 4), Le(d + 22, 4) & 0x7FFFFFFFu);
  if (n >= 24 && d[0] == 0x89 && d[1] == 'P') return std::max(Be32(d + 16), Be32(d + 20));
  if (n >= 20 && d[0] == 'D' && d[1] == 'D' && d[2] == 'S') return std::max(Le(d + 12, 4), Le(d + 16, 4));
  if (n >= 18) return std::max(Le(d + 12, 2), Le(d + 14, 2));  // TGA has no magic: read it as one
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (ClaimedSide(data, size) > 1024) return 0;
  // A fresh device per input: the recording device keeps a record of every call.
  platform::RecordingDevice* device = platform::RecordingDevice::Create();
  struct Load {
    UINT width, height, mips;
    D3DFORMAT format;
    DWORD filter;
    D3DCOLOR key;
  };
  static const Load loads[] = {
      {D3DX_DEFAULT, D3DX_DEFAULT, 1, D3DFMT_A8R8G8B8, D3DX_FILTER_NONE, 0},
      {64, 32, 0, D3DFMT_UNKNOWN, D3DX_DEFAULT, 0xFF000000},
  };
  for (const Load& l : loads) {
    IDirect3DTexture9* texture = nullptr;
    D3DXIMAGE_INFO info{};
    const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(
        device, data, static_cast<UINT>(size), l.width, l.height, l.mips, 0, l.format, D3DPOOL_MANAGED,
        l.filter, D3DX_DEFAULT, l.key, &info, nullptr, &texture);
    if (SUCCEEDED(hr) != (texture != nullptr)) __builtin_trap();
    if (texture) texture->Release();
  }
  device->Release();
  return 0;
}
