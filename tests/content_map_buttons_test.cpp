// The chapter map's mode and shape buttons as each game draws them with its built art, through
// the OpenGL device and read back from the back buffer (headless: SDL's offscreen driver with
// Mesa): the chosen button, greyed and pressed with its pulse added over it, reads as lit beside a
// hovered one, brightened and ringed by its halo, at every moment of the pulse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "board/effects_manager.h"
#include "engine/device_callbacks.h"
#include "engine/edition.h"
#include "engine/edition_roles.h"
#include "engine/globals.h"
#include "engine/save_block.h"
#include "engine/shared_sprite.h"
#include "engine/string_table.h"
#include "platform/d3dx9.h"
#include "scenes/map_scene.h"
#include "scratch_dir.h"
#include "tests/gl_frame_fixture.h"

namespace {

namespace fs = std::filesystem;

struct ButtonsGame {
  const char* folder;
  const EditionData* edition;
  int fonts[4][2];  // media.sfp (record, picture) of fonts 0-3
  int effectsSet;
  // How far (mean luminance, 0 to 255) the chosen face stands above a hovered one at the dimmest
  // of its pulse: game A's light falls to half strength; game B's stays at six tenths, its face
  // lit pale gold.
  float faceLift;
};

void PrintTo(const ButtonsGame& g, std::ostream* os) {
  *os << g.folder;
}

const ButtonsGame kGames[] = {
    {"brakmere", &kBrakmereEdition, {{59, 58}, {60, 61}, {62, 63}, {64, 65}}, 56, 25.0f},
    {"oltava", &kOltavaEdition, {{35, 34}, {36, 37}, {38, 39}, {40, 41}}, 32, 70.0f},
};

constexpr float kPi = 3.14159265358979f;

float Luminance(D3DCOLOR c) {
  return 0.2126f * static_cast<float>((c >> 16) & 0xFF) + 0.7152f * static_cast<float>((c >> 8) & 0xFF) +
         0.0722f * static_cast<float>(c & 0xFF);
}

class MapButtons : public ::testing::TestWithParam<ButtonsGame> {
 protected:
  void SetUp() override {
    const ButtonsGame& g = GetParam();
    const fs::path folder = fs::path(VQ_BIN_DIR) / g.folder;
    if (!fs::exists(folder / "Resources" / "media.sfp")) GTEST_SKIP() << "no built content";
    saved_.Save();
    savedSprite_ = g_pSprite;
    savedProjection_ = g_projectionMatrix;
    restore_ = true;
    SetEdition(*g.edition);
    const fs::path scratch = ScratchDir("map_buttons");
    fs::create_directories(scratch);
    glframe::SetFolder(g_exeFolder, folder.string() + "/");
    glframe::SetFolder(g_tempFilePath, (scratch / "data.tmp").string());

    ASSERT_NO_FATAL_FAILURE(glframe::CreateDevice(d3d_, dev_));
    ASSERT_EQ(S_OK, D3DXCreateSprite(dev_, &sprite_));
    g_pSprite = sprite_;
    ASSERT_TRUE(LoadStringTable());
    ASSERT_NO_FATAL_FAILURE(glframe::LoadFonts(dev_, g.fonts));
    ResetRenderGlobals();
    D3DXMatrixOrthoOffCenterLH(&g_projectionMatrix, 0.5f, 800.5f, 600.5f, 0.5f, 0.0f, 1.0f);
    SetSharedRenderStates(dev_);
    g_effectsManager.OnCreateDevice(dev_);
    ASSERT_EQ(0, g_effectsManager.LoadMedia(g.effectsSet));

    // A profile at the fifth level of the first chapter, with no mode won there yet.
    std::fill(std::begin(g_saveBlock), std::end(g_saveBlock), 0);
    g_saveBlock[SaveSlot::Level] = 4;
    g_saveBlock[SaveSlot::SceneMarker] = 0;
    g_screenState = 5;
    g_mouseX = g_mouseY = -100;
    scene_.OnCreateDevice(dev_, nullptr);
    ASSERT_EQ(0, scene_.Setup(Roles().stateSwitch.mapBank, 5));
    scene_.fade = 1.0f;  // the map's interface has faded in
    ready_ = true;
  }

  void TearDown() override {
    if (ready_) scene_.OnDestroyDevice();
    if (dev_) {
      g_effectsManager.Clear();
      g_effectsManager.OnDestroyDevice();
      g_effectsManager.OnCreateDevice(nullptr);
      glframe::ReleaseFonts(4);
      FreeStringTable();
    }
    if (sprite_) sprite_->Release();
    if (dev_) {
      EXPECT_EQ(0u, dev_->Release());
    }
    if (d3d_) d3d_->Release();
    if (restore_) {
      g_pSprite = savedSprite_;
      g_projectionMatrix = savedProjection_;
      saved_.Restore();
      SetEdition(kBrakmereEdition);
    }
  }

  // One frame of the map with button `hovered` glowing at full hover and button `chosen` selected
  // (-1 for none), every other button at rest.
  std::vector<D3DCOLOR> Frame(int hovered, int chosen, float time) {
    std::fill(std::begin(scene_.activated), std::end(scene_.activated), 0.0f);
    std::fill(std::begin(scene_.glow), std::end(scene_.glow), 0.0f);
    if (hovered >= 0) scene_.glow[hovered] = 1.0f;
    if (chosen >= 0) {
      scene_.activated[chosen] = 1.0f;
      scene_.glow[chosen] = -1.0f;
    }
    dev_->SetMaterial(&g_material);
    return glframe::Render2DFrame(dev_, sprite_, 0xFF000000, [&] { scene_.Render(0.0f, time, false); });
  }

  // Mean luminance (0 to 255) of the pixels within `radius` of button i's centre.
  float MeanLuminance(const std::vector<D3DCOLOR>& frame, int button, float radius) const {
    float cx = 0, cy = 0, r = 0;
    EXPECT_TRUE(scene_.ButtonCircle(button, cx, cy, r));
    double sum = 0;
    int n = 0;
    ForDisc(cx, cy, radius, [&](int x, int y) {
      sum += Luminance(glframe::Pixel(frame, x, y));
      ++n;
    });
    return n ? static_cast<float>(sum / n) : 0.0f;
  }

  // The face of a button inside its rim in `frame`, where the button is drawn shifted by (shift,
  // shift), split by the button at rest (`rest`, unshifted) into its label's ink, the ground of
  // the face, and the ground at the ink's edge (within two pixels of it, where the label's outline
  // lies): the mean luminance of each.
  struct Face {
    float ink = 0, ground = 0, edge = 0;
  };
  Face FaceOf(const std::vector<D3DCOLOR>& frame, const std::vector<D3DCOLOR>& rest, int button,
              int shift) const {
    float cx = 0, cy = 0, r = 0;
    EXPECT_TRUE(scene_.ButtonCircle(button, cx, cy, r));
    const auto restAt = [&](int x, int y) { return Luminance(glframe::Pixel(rest, x - shift, y - shift)); };
    double sums[3] = {};
    int counts[3] = {};
    ForDisc(cx, cy, r - 6, [&](int x, int y) {
      const float at = restAt(x, y), l = Luminance(glframe::Pixel(frame, x, y));
      if (at >= 200) sums[0] += l, ++counts[0];
      if (at > 110) return;
      sums[1] += l, ++counts[1];
      bool nearInk = false;
      for (int v = -2; v <= 2 && !nearInk; ++v)
        for (int u = -2; u <= 2 && !nearInk; ++u) nearInk = restAt(x + u, y + v) >= 200;
      if (nearInk) sums[2] += l, ++counts[2];
    });
    EXPECT_GT(counts[0], 20) << "label ink of button " << button;
    EXPECT_GT(counts[2], 20) << "ground at the label of button " << button;
    Face f;
    float* means[3] = {&f.ink, &f.ground, &f.edge};
    for (int k = 0; k < 3; ++k) *means[k] = counts[k] ? static_cast<float>(sums[k] / counts[k]) : 0.0f;
    return f;
  }

  template <class F>
  static void ForDisc(float cx, float cy, float radius, F f) {
    for (int y = static_cast<int>(cy - radius); y <= static_cast<int>(cy + radius); ++y)
      for (int x = static_cast<int>(cx - radius); x <= static_cast<int>(cx + radius); ++x) {
        const float dx = static_cast<float>(x) - cx, dy = static_cast<float>(y) - cy;
        if (x >= 3 && y >= 3 && x < glframe::kWidth - 3 && y < glframe::kHeight - 3 &&
            dx * dx + dy * dy <= radius * radius)
          f(x, y);
      }
  }

  CMapScene scene_;
  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* dev_ = nullptr;
  ID3DXSprite* sprite_ = nullptr;
  bool ready_ = false;

 private:
  glframe::SavedGlobals saved_;
  ID3DXSprite* savedSprite_ = nullptr;
  D3DXMATRIX savedProjection_{};
  bool restore_ = false;
};

// A selected button is drawn grey (0.6) and pressed, with its selected light added over it at a
// strength that pulses (game A: half to full; game B: 0.6, swelling and turning); a hovered one
// is drawn bright (1.5) and ringed by the hover halo. At every moment of the pulse the chosen
// button's face is lit clearly brighter than the hovered one's, the chosen button with its glow
// gives no less light round it than the hovered one with its halo, and the chosen label keeps a
// dark enough edge to be read.
TEST_P(MapButtons, TheChosenModeOrShapeOutshinesAHoveredOneAtEveryMomentOfItsPulse) {
  const MapRoles& map = Roles().map;
  std::vector<int> buttons;
  for (int i = 0; i < Roles().boardRules.modeCount; ++i) buttons.push_back(map.firstModeButton + i);
  for (int i = 0; i < kMapShapeButtons; ++i) buttons.push_back(map.firstShapeButton + i);
  // A whole turn of both games' pulses, with the dimmest moment of each among them.
  std::vector<float> times;
  for (int k = 0; k < 16; ++k) times.push_back(kPi * static_cast<float>(k) / 16.0f);
  times.push_back(3.0f * kPi / 8.0f);  // game A: sin(4t) = -1
  times.push_back(3.0f * kPi / 4.0f);  // game B: sin(2t) = -1

  const std::vector<D3DCOLOR> rest = Frame(-1, -1, 0.0f);
  ASSERT_EQ(rest.size(), 800u * 600u);
  for (int b : buttons) {
    float cx = 0, cy = 0, r = 0;
    ASSERT_TRUE(scene_.ButtonCircle(b, cx, cy, r)) << b;
    // The hovered button is drawn a pixel up and left, the chosen one a pixel down and right.
    const std::vector<D3DCOLOR> hover = Frame(b, -1, 0.0f);
    const Face hovered = FaceOf(hover, rest, b, -1);
    const float hoveredAround = MeanLuminance(hover, b, 1.6f * r);
    for (float t : times) {
      const std::vector<D3DCOLOR> frame = Frame(-1, b, t);
      const Face chosen = FaceOf(frame, rest, b, 1);
      const std::string what = "button " + std::to_string(b) + " at time " + std::to_string(t);
      EXPECT_GE(chosen.ground, hovered.ground + GetParam().faceLift)
          << what << ": the chosen face is not lit beyond a hovered one";
      EXPECT_GE(MeanLuminance(frame, b, 1.6f * r), hoveredAround)
          << what << ": the chosen button gives less light round it than a hovered one with its halo";
      EXPECT_GE(chosen.ink - chosen.edge, 60.0f) << what << ": the chosen label is washed into the face";
    }
  }

  // The first mode chosen and the third hovered, at the dimmest moment of game A's pulse, for a
  // person to look at.
  glframe::SaveScreenshot(Frame(map.firstModeButton + 2, map.firstModeButton, 3.0f * kPi / 8.0f),
                          (std::string(GetParam().folder) + "_map_chosen_and_hovered.png").c_str());
}

INSTANTIATE_TEST_SUITE_P(BothGames, MapButtons, ::testing::ValuesIn(kGames),
                         [](const ::testing::TestParamInfo<ButtonsGame>& info) {
                           return std::string(info.param.folder);
                         });

}  // namespace
