// A typical 2D frame through the shared sprite and the OpenGL device: 2,000 sprite draws in 20
// runs of one texture each, some under a rotation/scale transform, with 6 blend changes (the
// additive passes, each flushing the sprite first). Run headless:
//   SDL_VIDEODRIVER=offscreen build/benchmarks/sprite_benchmark
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/d3dx9.h"

namespace {

// Each frame makes kRuns × kDrawsPerRun = 20 × 100 = 2,000 draws, the count both benchmarks report
// through SetItemsProcessed.
constexpr int kRuns = 20;
constexpr int kDrawsPerRun = 100;
// With 20 runs the blend flips at runs 3, 6, 9, 12, 15 and 18, exactly six, so this cap only
// limits the flips if kRuns grows.
constexpr int kBlendChanges = 6;

// Holds one device, one sprite and one 64x64 texture per run. They are built once through TheScene
// and released by Destroy after every benchmark has run.
struct Scene {
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* dev = nullptr;
  ID3DXSprite* sprite = nullptr;
  std::vector<IDirect3DTexture9*> textures;

  // Returns false at the first failure and keeps what was already made, which Destroy releases
  // later.
  bool Create() {
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!d3d) return false;
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24X8;
    // With the immediate interval, Present does not wait for vertical sync.
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                 D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev))) {
      return false;
    }
    if (FAILED(D3DXCreateSprite(dev, &sprite))) return false;
    for (int i = 0; i < kRuns; ++i) {
      IDirect3DTexture9* t = nullptr;
      if (FAILED(D3DXCreateTexture(dev, 64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t))) return false;
      D3DLOCKED_RECT lr{};
      t->LockRect(0, &lr, nullptr, 0);
      for (int y = 0; y < 64; ++y) {
        // Each row starts lr.Pitch bytes after the last, which can be wider than 64 × 4.
        auto* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch);
        // Alpha (x + y) × 2 runs from 0 to 252, so the texels are partly transparent and blending
        // does real work. The second channel, i × 12, makes each run's texture differ.
        for (int x = 0; x < 64; ++x) row[x] = D3DCOLOR_ARGB((x + y) * 2, i * 12, x * 4, y * 4);
      }
      t->UnlockRect(0);
      textures.push_back(t);
    }
    D3DXMATRIX id, proj;
    D3DXMatrixIdentity(&id);
    // Maps 800x600 pixel coordinates with y growing downward, offset by half a pixel.
    D3DXMatrixOrthoOffCenterLH(&proj, 0.5f, 800.5f, 600.5f, 0.5f, 0.0f, 1.0f);
    dev->SetTransform(D3DTS_WORLD, &id);
    dev->SetTransform(D3DTS_VIEW, &id);
    dev->SetTransform(D3DTS_PROJECTION, &proj);
    // Depth is off, so sprites cover each other in draw order.
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    return true;
  }

  void Destroy() {
    for (IDirect3DTexture9* t : textures) t->Release();
    textures.clear();
    if (sprite) sprite->Release();
    if (dev) dev->Release();
    if (d3d) d3d->Release();
    sprite = nullptr;
    dev = nullptr;
    d3d = nullptr;
  }

  // One frame's 2D drawing, from BeginScene to EndScene.
  void DrawFrame(float time) {
    dev->BeginScene();
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // With object space, the sprite uses the device transforms set in Create.
    sprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_OBJECTSPACE);
    dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    D3DXMATRIX identity, m;
    D3DXMatrixIdentity(&identity);
    bool additive = false;
    int blendChanges = 0;
    for (int run = 0; run < kRuns; ++run) {
      if (run > 0 && run % 3 == 0 && blendChanges < kBlendChanges) {
        // The queued sprites are flushed first so they draw under the old blend before it changes.
        sprite->Flush();
        additive = !additive;
        dev->SetRenderState(D3DRS_DESTBLEND, additive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
        ++blendChanges;
      }
      IDirect3DTexture9* tex = textures[run];
      for (int i = 0; i < kDrawsPerRun; ++i) {
        // Picks one of the sixteen 16x16 cells of the texture. For example, i = 5 gives column 1,
        // row 1: {16, 16, 32, 32}.
        RECT src{(i % 4) * 16, (i / 4 % 4) * 16, (i % 4) * 16 + 16, (i / 4 % 4) * 16 + 16};
        // Positions wrap into 0–779 and 0–579. For run 1, i = 2 this gives (37 + 26) % 780 = 63
        // and (23 + 14) % 580 = 37.
        D3DXVECTOR3 pos(static_cast<float>((run * 37 + i * 13) % 780),
                        static_cast<float>((run * 23 + i * 7) % 580), 0.0f);
        // Every tenth draw, 200 a frame, is scaled 1.5 and rotated about pos. Its position comes
        // from the matrix's translation, so the identity is restored for the draws that follow.
        if (i % 10 == 0) {
          D3DXVECTOR2 t(pos.x, pos.y);
          D3DXMatrixAffineTransformation2D(&m, 1.5f, nullptr, time + static_cast<float>(i), &t);
          sprite->SetTransform(&m);
          sprite->Draw(tex, &src, nullptr, nullptr, 0xC0FFFFFF);
          sprite->SetTransform(&identity);
        } else {
          sprite->Draw(tex, &src, nullptr, &pos, 0xFFFFFFFF);
        }
      }
    }
    // Restores the normal blend if an odd number of flips left it additive. With six flips it ends
    // normal.
    if (additive) {
      sprite->Flush();
      dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
    sprite->End();
    dev->EndScene();
  }
};

Scene& TheScene() {
  static Scene scene;
  // Runs Create once. On failure the sprite can stay null, which each benchmark checks before
  // drawing.
  static bool made = [] {
    if (!scene.Create()) {
      std::fprintf(stderr, "sprite_benchmark: no OpenGL device\n");
      return false;
    }
    return true;
  }();
  (void)made;
  return scene;
}

// The frame as the game makes it, presented (which waits for the rasteriser to keep up).
void BM_SpriteFramePresented(benchmark::State& state) {
  Scene& s = TheScene();
  if (!s.sprite) {
    state.SkipWithError("no OpenGL device");
    return;
  }
  float time = 0;
  for (auto _ : state) {
    s.DrawFrame(time);
    s.dev->Present(nullptr, nullptr, nullptr, nullptr);
    time += 1.0f / 60.0f;
  }
  state.SetItemsProcessed(state.iterations() * kRuns * kDrawsPerRun);
}
BENCHMARK(BM_SpriteFramePresented)->Unit(benchmark::kMicrosecond);

// Only the queueing side: 2,000 Draw calls between Begin and a lost-device drop (no GL work).
void BM_SpriteQueueOnly(benchmark::State& state) {
  Scene& s = TheScene();
  if (!s.sprite) {
    state.SkipWithError("no OpenGL device");
    return;
  }
  for (auto _ : state) {
    // These flags keep Begin from saving or setting device state, so only the queueing is timed.
    s.sprite->Begin(D3DXSPRITE_OBJECTSPACE | D3DXSPRITE_DONOTSAVESTATE | D3DXSPRITE_DONOTMODIFY_RENDERSTATE);
    for (int run = 0; run < kRuns; ++run) {
      for (int i = 0; i < kDrawsPerRun; ++i) {
        D3DXVECTOR3 pos(static_cast<float>(i), static_cast<float>(run), 0.0f);
        s.sprite->Draw(s.textures[run], nullptr, nullptr, &pos, 0xFFFFFFFF);
      }
    }
    s.sprite->OnLostDevice();  // drops the queue without drawing
  }
  state.SetItemsProcessed(state.iterations() * kRuns * kDrawsPerRun);
}
BENCHMARK(BM_SpriteQueueOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Runs after every benchmark. If none called TheScene, the scene is created here only to be
  // destroyed.
  TheScene().Destroy();
  return 0;
}
