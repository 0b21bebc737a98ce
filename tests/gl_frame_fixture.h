// Shared pieces of the tests that draw through the OpenGL device and read the frame back
// (headless: SDL's offscreen driver with Mesa): the device as the shell creates it, the shell's
// light, the fonts, the 2D frame's transforms, the back-buffer read-back and the screenshots
// written as PNGs into the build folder ("screenshots/") for a person to look at.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/bitmap_font.h"
#include "engine/device_callbacks.h"
#include "engine/globals.h"
#include "engine/save_block.h"
#include "platform/d3d9.h"
#include "platform/d3dx9.h"
#include "platform/winfile.h"
#include "tests/png_writer.h"

namespace glframe {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Copies a UTF-8 path into a MAX_PATH buffer of 16-bit units.
inline void SetFolder(WCHAR* dst, const std::string& s) {
  const std::u16string w = FromUtf8(s);
  ASSERT_LT(w.size(), static_cast<size_t>(MAX_PATH));
  std::copy(w.begin(), w.end(), dst);
  dst[w.size()] = 0;
}

// The process's folders and save block, kept in SetUp and put back in TearDown.
struct SavedGlobals {
  WCHAR exe[MAX_PATH], temp[MAX_PATH], user[MAX_PATH];
  std::int32_t block[kSaveBlockCapacity];

  void Save() {
    std::copy(std::begin(g_exeFolder), std::end(g_exeFolder), exe);
    std::copy(std::begin(g_tempFilePath), std::end(g_tempFilePath), temp);
    std::copy(std::begin(g_userDataFolder), std::end(g_userDataFolder), user);
    std::copy(std::begin(g_saveBlock), std::end(g_saveBlock), block);
  }
  void Restore() const {
    std::copy(std::begin(exe), std::end(exe), g_exeFolder);
    std::copy(std::begin(temp), std::end(temp), g_tempFilePath);
    std::copy(std::begin(user), std::end(user), g_userDataFolder);
    std::copy(std::begin(block), std::end(block), g_saveBlock);
  }
};

// The device as the shell creates it: windowed, discarding, a 24-bit depth buffer, presenting at
// once. Call through ASSERT_NO_FATAL_FAILURE.
inline void CreateDevice(IDirect3D9*& d3d, IDirect3DDevice9*& dev) {
  d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(nullptr, d3d);
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D24X8;
  pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  ASSERT_EQ(D3D_OK, d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                      D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev));
}

// The shell's light and material, as the device callbacks set them: white and directional, no
// ambient light.
inline void SetShellLight(IDirect3DDevice9* dev) {
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  D3DXVECTOR3 direction(0.1f, 0.2f, 1.0f);
  D3DXVec3Normalize(&direction, &direction);
  light.Direction = direction;
  light.Range = 100000.0f;
  dev->SetLight(0, &light);
  dev->SetMaterial(&g_material);
  dev->SetRenderState(D3DRS_AMBIENT, 0xFF000000u);
}

// Loads g_fonts[0..N) from the (picture, widths) entries. Call through ASSERT_NO_FATAL_FAILURE.
template <std::size_t N>
void LoadFonts(IDirect3DDevice9* dev, const int (&entries)[N][2]) {
  for (std::size_t i = 0; i < N; ++i) {
    g_fonts[i].OnCreateDevice(dev);
    ASSERT_EQ(0, g_fonts[i].Load(entries[i][0], entries[i][1], nullptr)) << "font " << i;
  }
}
inline void ReleaseFonts(int count) {
  for (int i = 0; i < count; ++i) g_fonts[i].OnDestroyDevice();
}

// The 2D frame's transforms: identity world and view, the screen's orthographic projection.
inline void Set2DTransforms(IDirect3DDevice9* dev) {
  D3DXMATRIX id, proj;
  D3DXMatrixIdentity(&id);
  D3DXMatrixOrthoOffCenterLH(&proj, 0.5f, 800.5f, 600.5f, 0.5f, 0.0f, 1.0f);
  dev->SetTransform(D3DTS_WORLD, &id);
  dev->SetTransform(D3DTS_VIEW, &id);
  dev->SetTransform(D3DTS_PROJECTION, &proj);
}

// The back buffer's 800 x 600 pixels, rows top-down; empty when it cannot be read.
inline std::vector<D3DCOLOR> ReadBackBuffer(IDirect3DDevice9* dev) {
  std::vector<D3DCOLOR> out;
  IDirect3DSurface9* bb = nullptr;
  if (dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb) != D3D_OK) return out;
  D3DLOCKED_RECT lr{};
  if (bb->LockRect(&lr, nullptr, D3DLOCK_READONLY) == D3D_OK) {
    out.resize(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
      std::memcpy(&out[static_cast<std::size_t>(y) * kWidth],
                  static_cast<const BYTE*>(lr.pBits) + y * lr.Pitch, kWidth * sizeof(D3DCOLOR));
    bb->UnlockRect();
  }
  bb->Release();
  return out;
}

// One 2D frame as the shell draws it: the 2D transforms, no depth test, the screen cleared to
// `clear`, the sprite begun in object space with alpha blending around `draw`; the back buffer
// read back.
template <class Draw>
std::vector<D3DCOLOR> Render2DFrame(IDirect3DDevice9* dev, ID3DXSprite* sprite, D3DCOLOR clear, Draw draw) {
  Set2DTransforms(dev);
  dev->SetRenderState(D3DRS_ZENABLE, FALSE);
  dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0);
  dev->BeginScene();
  sprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_OBJECTSPACE);
  draw();
  sprite->End();
  dev->EndScene();
  return ReadBackBuffer(dev);
}

inline D3DCOLOR Pixel(const std::vector<D3DCOLOR>& frame, int x, int y) {
  return frame[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)];
}

inline int Channel(D3DCOLOR c, int shift) {
  return static_cast<int>((c >> shift) & 0xFF);
}

// Every colour channel of `got` within `tolerance` of `want`.
inline bool Near(D3DCOLOR got, D3DCOLOR want, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    if (std::abs(Channel(got, shift) - Channel(want, shift)) > tolerance) return false;
  }
  return true;
}

// Where the screenshot `name` goes: "screenshots/" in the build folder.
inline std::filesystem::path ScreenshotPath(const char* name) {
  return std::filesystem::path(VQ_BIN_DIR).parent_path() / "screenshots" / name;
}

// Writes a frame read back by ReadBackBuffer as the screenshot `name`.
inline void SaveScreenshot(const std::vector<D3DCOLOR>& frame, const char* name) {
  EXPECT_TRUE(testpng::WritePng(ScreenshotPath(name), frame, kWidth, kHeight));
}

}  // namespace glframe
