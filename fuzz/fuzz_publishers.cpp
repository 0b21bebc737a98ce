// Fuzzes the publisher splash list: the input is a whole publishers.dat, read by the background
// object's splash state, whose splashes are then played through. The Publishers folder holds one
// small picture, "a.bmp", and the folder above it another, "secret.bmp", which must never load.
#include <cstring>
#include <vector>

#include "fuzz/fuzz_common.h"
#include "platform/recording_device.h"
#include "scenes/back.h"

namespace {

// A 1 x 1 24-bit BMP file.
std::vector<std::uint8_t> TinyBmp() {
  std::vector<std::uint8_t> b(58, 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, 58);
  put32(10, 54);
  put32(14, 40);
  put32(18, 1);
  put32(22, 1);
  b[26] = 1;
  b[28] = 24;
  put32(34, 4);
  b[54] = 0x20;
  b[55] = 0x40;
  b[56] = 0x80;
  return b;
}

bool IsPlainName(const WCHAR* name) {
  for (const WCHAR* c = name; *c; ++c)
    if (*c == u'\\' || *c == u'/') return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool folders = [] {
    std::filesystem::create_directories(fuzz::Folder() / "Publishers");
    const std::vector<std::uint8_t> bmp = TinyBmp();
    fuzz::WriteFile("Publishers/a.bmp", bmp.data(), bmp.size());
    fuzz::WriteFile("secret.bmp", bmp.data(), bmp.size());
    return true;
  }();
  (void)folders;
  // A fresh device per input: the recording device keeps a record of every call.
  platform::RecordingDevice* device = platform::RecordingDevice::Create();
  fuzz::WriteFile("Publishers/publishers.dat", data, size);

  CBack back;
  D3DSURFACE_DESC desc{};
  desc.Width = 800;
  desc.Height = 600;
  back.OnCreateDevice(device, &desc);
  if (back.SetState(CBack::PUBLISHERS, 0, 0) == 0) {
    // Play every splash through: each phase ends within a long frame. Past the last splash the
    // game's own background object moves on to the next screen; this one is left there.
    for (int frame = 0; frame < 3 * back.splashCount + 3 && back.splashIndex < back.splashCount; ++frame) {
      if (back.picture && !IsPlainName(back.splashNames[back.splashIndex].c_str())) __builtin_trap();
      back.Update(5.0f, 0.0f);
    }
  }
  back.OnDestroyDevice();
  device->Release();
  fuzz::TrimLog();
  return 0;
}
