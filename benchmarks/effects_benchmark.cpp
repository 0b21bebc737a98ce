// The effects pool's per-frame cost: Update and RenderSprites of 2,000 live particles, drawn into
// the recording sprite (every call stored, so the drawing side is an upper bound of the CPU work
// the real sprite's queueing does).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "board/effects_manager.h"
#include "engine/formats/pack_format.h"
#include "engine/formats/sprite_set_format.h"
#include "engine/globals.h"
#include "engine/shared_sprite.h"
#include "platform/recording_sprite.h"
#include "platform/winfile.h"

namespace {

constexpr int kParticles = 2000;
constexpr float kFrame = 1.0f / 60.0f;

void SetFolder(WCHAR* dst, const std::string& path) {
  const std::u16string w = FromUtf8(path);
  std::copy(w.begin(), w.end(), dst);
  dst[w.size()] = 0;
}

// A media.sfp with a 12-animation effects set (two looping frames each) at entry 0.
void WriteMedia(const std::filesystem::path& root) {
  std::filesystem::create_directories(root / "Resources");
  formats::SpriteSetSource s;
  s.flags = formats::kSsTextureNames | formats::kSsImageRects | formats::kSsRectTextureIndex |
            formats::kSsPieces | formats::kSsComposites | formats::kSsFrames | formats::kSsFrameDuration |
            formats::kSsAnimations;
  s.wordMask = 0x3FFF;
  s.names = {"pic.png"};
  for (int k = 0; k < 12; ++k) {
    s.rects.push_back({0, 0, 0, 16 + k, 16 + k});
    s.pieces.push_back({k, -8, -8, 0});
    formats::SpriteSetSource::Composite c;
    c.pieces = {k};
    s.composites.push_back(c);
    s.frames.push_back({k, 5, 0, 0, 0});
  }
  for (int k = 0; k < 12; ++k) s.animations.push_back({formats::kAnimationLoops, {k, (k + 1) % 12}});
  std::vector<std::uint8_t> set, pack;
  formats::WriteSpriteSet(s, set);
  formats::BuildPack({{"effects", set}, {"pic.png", {0}}}, pack);
  std::ofstream out(root / "Resources" / "media.sfp", std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
}

struct Pool {
  Pool() {
    root = std::filesystem::temp_directory_path() / ("vq_effects_bench_" + std::to_string(::getpid()));
    WriteMedia(root);
    SetFolder(g_exeFolder, root.string() + "/");
    SetFolder(g_userDataFolder, root.string() + "/");
    SetFolder(g_tempFilePath, (root / "data.tmp").string());
    fx.LoadMedia(0);
    g_pSprite = &sprite;
    sprite.Begin(0);
    std::srand(1);
    // Long-lived particles (none retire during the run), half of them animated, spread over the
    // board's two layers; they drift, turn, scale and fade in.
    for (int i = 0; i < kParticles; ++i) {
      const float at[2] = {static_cast<float>(std::rand() % 800), static_cast<float>(std::rand() % 600)};
      const float acc[2] = {0.0f, 1.0f};
      const float vel[2] = {static_cast<float>(std::rand() % 40 - 20),
                            static_cast<float>(std::rand() % 40 - 20)};
      fx.AddSprite(i % 12, (i & 1) != 0, 0, at, acc, vel, 1.0e9f, 1.0f, 0.0001f, 0.0f, 0.5f, 0.3f, 0.5f,
                   0xFFFFFFFF, (i % 3 == 0) ? 0x20 : 0x01);
    }
  }
  ~Pool() {
    fx.Clear();
    g_pSprite = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  std::filesystem::path root;
  CEffectsManager fx;
  platform::RecordingSprite sprite;
};

Pool& SharedPool() {
  static Pool pool;
  return pool;
}

void BM_Update(benchmark::State& state) {
  Pool& p = SharedPool();
  for (auto _ : state) p.fx.Update(kFrame);
  state.counters["particles"] = static_cast<double>(p.fx.SpriteParticles().size());
}
BENCHMARK(BM_Update);

// The board's two particle passes of a frame: layer 0x01 normally, then 0x20 additively.
void BM_RenderSprites(benchmark::State& state) {
  Pool& p = SharedPool();
  for (auto _ : state) {
    p.sprite.Clear();
    p.fx.RenderSprites(0x01, false);
    p.fx.RenderSprites(0x20, true);
  }
  state.counters["draws"] = static_cast<double>(p.sprite.Draws().size());
}
BENCHMARK(BM_RenderSprites);

void BM_Frame(benchmark::State& state) {
  Pool& p = SharedPool();
  for (auto _ : state) {
    p.fx.Update(kFrame);
    p.sprite.Clear();
    p.fx.RenderSprites(0x01, false);
    p.fx.RenderSprites(0x20, true);
  }
}
BENCHMARK(BM_Frame);

}  // namespace

BENCHMARK_MAIN();
