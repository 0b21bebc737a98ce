// Fuzzes the picture reader (BMP, PNG, TGA, JPEG and DDS files through
// D3DXCreateTextureFromFileInMemoryEx) on a memory-backed device, with the loads the games make.
#include "fuzz/fuzz_common.h"
#include "platform/d3dx9tex.h"
#include "platform/recording_device.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static platform::RecordingDevice* device = platform::RecordingDevice::Create();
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
  return 0;
}
