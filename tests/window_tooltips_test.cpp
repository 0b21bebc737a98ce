// No tooltip a window's control asks for is drawn over a text of that window: every window of each
// game is drawn with its built content through the OpenGL device, then with each tooltip its
// controls ask for shown at its largest (the box grown by the first wobble, at full strength), and
// the pixels the tooltip changes never meet the pixels of the texts the window writes (the pixels
// that change when the fonts' pictures are made clear). Each window with its tooltip is also written
// as a PNG into the build folder ("screenshots/") for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/bitmap_font.h"
#include "engine/device_callbacks.h"
#include "engine/edition.h"
#include "engine/globals.h"
#include "engine/interface_manager.h"
#include "engine/interface_tables.h"
#include "engine/shared_sprite.h"
#include "engine/string_table.h"
#include "platform/d3dx9.h"
#include "tests/built_content.h"
#include "tests/gl_frame_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr D3DCOLOR kBackground = 0xFF203040;

struct WindowGame {
  built_content::Game content;
};

void PrintTo(const WindowGame& g, std::ostream* os) {
  *os << g.content.folder;
}

class WindowTooltips : public ::testing::TestWithParam<WindowGame> {
 protected:
  void SetUp() override {
    const built_content::Game& g = GetParam().content;
    const fs::path folder = fs::path(VQ_BIN_DIR) / g.folder;
    if (!fs::exists(folder / "Resources" / "media.sfp")) GTEST_SKIP() << "no built content";
    saved_.Save();
    savedGlobals_ = true;
    savedSprite_ = g_pSprite;
    savedHandler_ = g_interfaceEventHandler;
    g_interfaceEventHandler = nullptr;
    savedProjection_ = g_projectionMatrix;
    SetEdition(*g.edition);
    glframe::SetFolder(g_exeFolder, folder.string() + "/");
    ASSERT_NO_FATAL_FAILURE(glframe::CreateDevice(d3d_, dev_));
    ASSERT_EQ(S_OK, D3DXCreateSprite(dev_, &sprite_));
    g_pSprite = sprite_;
    ASSERT_TRUE(LoadStringTable());
    ASSERT_NO_FATAL_FAILURE(glframe::LoadFonts(dev_, g.fonts));
    ResetRenderGlobals();
    D3DXMatrixOrthoOffCenterLH(&g_projectionMatrix, 0.5f, 800.5f, 600.5f, 0.5f, 0.0f, 1.0f);
    SetSharedRenderStates(dev_);
    ASSERT_EQ(S_OK, ui_.OnCreateDevice(dev_));
    ASSERT_EQ(0, ui_.LoadInterfaceSprites(g.interfaceSet));
    ready_ = true;
  }

  void TearDown() override {
    if (ready_) {
      ui_.CloseAll(true);
      ui_.Update(0.0f, 0.0);
    }
    if (dev_) {
      ui_.OnDestroyDevice();
      glframe::ReleaseFonts(4);
      FreeStringTable();
      dev_->SetTexture(0, nullptr);
    }
    g_pSprite = savedSprite_;
    g_projectionMatrix = savedProjection_;
    if (sprite_) sprite_->Release();
    if (dev_) {
      EXPECT_EQ(0u, dev_->Release());
    }
    if (d3d_) d3d_->Release();
    g_interfaceEventHandler = savedHandler_;
    if (savedGlobals_) saved_.Restore();
    SetEdition(kBrakmereEdition);
  }

  std::vector<D3DCOLOR> Frame() {
    return glframe::Render2DFrame(dev_, sprite_, kBackground, [&] { ui_.Render(0.0); });
  }

  // Gives every font a clear picture of its own picture's size (true) or its own picture back.
  void ClearFonts(bool clear) {
    const int(&fonts)[4][2] = GetParam().content.fonts;
    for (int i = 0; i < 4; ++i) {
      IDirect3DTexture9* blank = nullptr;
      if (clear) {
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(D3D_OK, g_fonts[i].Texture()->GetLevelDesc(0, &desc));
        ASSERT_EQ(D3D_OK, dev_->CreateTexture(desc.Width, desc.Height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                              &blank, nullptr));
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(D3D_OK, blank->LockRect(0, &locked, nullptr, 0));
        for (UINT y = 0; y < desc.Height; ++y)
          std::memset(static_cast<BYTE*>(locked.pBits) + static_cast<std::ptrdiff_t>(y) * locked.Pitch, 0,
                      desc.Width * 4);
        blank->UnlockRect(0);
      }
      // The font takes the picture it is given.
      ASSERT_EQ(0, g_fonts[i].Load(fonts[i][0], fonts[i][1], blank)) << "font " << i;
    }
  }

  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* dev_ = nullptr;
  ID3DXSprite* sprite_ = nullptr;
  CInterfaceManager ui_;
  bool ready_ = false;

 private:
  glframe::SavedGlobals saved_;
  bool savedGlobals_ = false;
  ID3DXSprite* savedSprite_ = nullptr;
  InterfaceEventHandler savedHandler_ = nullptr;
  D3DXMATRIX savedProjection_{};
};

TEST_P(WindowTooltips, NoTooltipIsDrawnOverATextOfItsWindow) {
  int shown = 0;
  for (int l = 0; l < static_cast<int>(InterfaceLayout::Count); ++l) {
    const WindowLayout layout = GetWindowLayout(static_cast<InterfaceLayout>(l));
    if (!layout.table) continue;
    SCOPED_TRACE("window layout " + std::to_string(l));
    CInterfaceWindow* w = ui_.OpenWindow(layout.table, layout.length, true, true, false, false, false, 0.0f,
                                         false, false, 0.0f, 0.0f);
    ASSERT_NE(w, nullptr);
    std::set<int> tooltips;
    for (const CInterfaceControl* c : w->controls)
      if (c->tooltip >= 0) tooltips.insert(c->tooltip);
    if (!tooltips.empty()) {
      const std::vector<D3DCOLOR> window = Frame();
      ASSERT_NO_FATAL_FAILURE(ClearFonts(true));
      const std::vector<D3DCOLOR> noText = Frame();
      ASSERT_NO_FATAL_FAILURE(ClearFonts(false));
      ASSERT_EQ(window.size(), 800u * 600u);
      ASSERT_EQ(noText.size(), window.size());
      int textPixels = 0;
      for (std::size_t i = 0; i < window.size(); ++i) textPixels += window[i] != noText[i];
      EXPECT_GT(textPixels, 500) << "the window writes its texts";
      for (const int t : tooltips) {
        // Asked for with none visible, then shown at once at full strength before its wobble
        // shrinks: the frame at its largest.
        ui_.ShowTooltip(-1);
        ui_.ShowTooltip(t);
        ASSERT_EQ(ui_.shownTooltip, t);
        ui_.tooltipDelay = 0.0f;
        ui_.tooltipAlpha = 1.0f;
        const std::vector<D3DCOLOR> withTip = Frame();
        ui_.ClearTooltip();
        ASSERT_EQ(withTip.size(), window.size());
        int tipPixels = 0, over = 0, first = -1;
        int left = 800, top = 600, right = -1, bottom = -1;
        for (std::size_t i = 0; i < window.size(); ++i) {
          if (withTip[i] == window[i]) continue;
          ++tipPixels;
          const int x = static_cast<int>(i % 800), y = static_cast<int>(i / 800);
          left = std::min(left, x), top = std::min(top, y), right = std::max(right, x),
          bottom = std::max(bottom, y);
          if (window[i] != noText[i] && over++ == 0) first = static_cast<int>(i);
        }
        EXPECT_GT(tipPixels, 1000) << "tooltip " << t << " is drawn";
        // Whole on the screen: its frame stops short of the screen's edges.
        EXPECT_TRUE(left > 0 && top > 0 && right < 799 && bottom < 599)
            << "tooltip " << t << " drawn over (" << left << ", " << top << ")-(" << right << ", " << bottom
            << ")";
        EXPECT_EQ(0, over) << "tooltip " << t << " is drawn over " << over
                           << " pixels of the window's texts, the first at (" << first % 800 << ", "
                           << first / 800 << ")";
        const std::string name = std::string(GetParam().content.folder) + "_window_" + std::to_string(l) +
                                 "_tooltip_" + std::to_string(t) + ".png";
        glframe::SaveScreenshot(withTip, name.c_str());
        ++shown;
      }
    }
    ui_.CloseAll(true);
    ui_.Update(0.0f, 0.0);
  }
  // The options window's three check boxes, from the menu and from the pause window.
  EXPECT_EQ(shown, 6);
}

const WindowGame kWindowGames[] = {{built_content::kBrakmere}, {built_content::kOltava}};

INSTANTIATE_TEST_SUITE_P(BothGames, WindowTooltips, ::testing::ValuesIn(kWindowGames),
                         [](const ::testing::TestParamInfo<WindowGame>& info) {
                           return std::string(info.param.content.folder);
                         });

}  // namespace
