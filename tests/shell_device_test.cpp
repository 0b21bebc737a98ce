// Device callbacks: their order and abort rules, what they hand out and take back, and the frame
// render's pause overlay.
#include "platform/recording_sprite.h"
#include "tests/shell_fixture.h"

namespace {

using DeviceCallbackTest = ShellTest;

// Keeps the text after the first tab of each log line, or the whole line when there is no tab. It
// drops a trailing carriage return so lines compare equal whichever line ending the log used.
std::vector<std::string> StepLines(const std::string& log) {
  std::vector<std::string> out;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    std::string text = tab == std::string::npos ? line : line.substr(tab + 1);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    out.push_back(text);
  }
  return out;
}

TEST_F(DeviceCallbackTest, CreateAndResetRunTheirStepsInOrderAndHandTheDeviceOut) {
  const std::vector<std::string> expected = {"--- GLOBAL ON CREATE DEVICE ---",
                                             "Step OCD1",
                                             "Step OCD2",
                                             "Step OCD3",
                                             "Step OCD4",
                                             "Step OCD5",
                                             "Step OCD6",
                                             "Step OCD7",
                                             "Returning from OnCreateDevice",
                                             "--- GLOBAL ON RESET DEVICE ---",
                                             "Step ORD1",
                                             "Step ORD2",
                                             "Step ORD3",
                                             "Step ORD4",
                                             "Step ORD5",
                                             "Returning from OnResetDevice"};
  // The fixture's SetUp already ran OnCreateDevice and then OnResetDevice, so the log holds
  // exactly their two sections and nothing else.
  EXPECT_EQ(expected, StepLines(Log()));
  EXPECT_EQ(device_, g_back.device);
  EXPECT_EQ(device_, g_mapScene.device);
  EXPECT_EQ(device_, g_board.device);
  for (const CBitmapFont& font : g_fonts) EXPECT_EQ(device_, font.Device());
  EXPECT_EQ(-3, g_fonts[0].letterSpacing);
  EXPECT_EQ(-1, g_fonts[1].letterSpacing);
  EXPECT_EQ(-1, g_fonts[3].letterSpacing);
  EXPECT_EQ(6, g_fonts[3].spaceWidth);
  EXPECT_NE(nullptr, g_pSprite);
  EXPECT_NE(nullptr, g_snapshotTexture);
  // Bit 2 of g_deviceCaps is set here alongside the snapshot texture; with the small texture
  // limits below, both are absent.
  EXPECT_EQ(2u, g_deviceCaps & 2u);
  D3DLIGHT9 light{};
  ASSERT_EQ(D3D_OK, device_->GetLight(0, &light));
  EXPECT_EQ(D3DLIGHT_DIRECTIONAL, light.Type);
  // The light direction is checked only for unit length, not for a particular vector.
  EXPECT_NEAR(1.0f,
              light.Direction.x * light.Direction.x + light.Direction.y * light.Direction.y +
                  light.Direction.z * light.Direction.z,
              1e-5f);
  DWORD value = 0;
  device_->GetRenderState(D3DRS_AMBIENT, &value);
  EXPECT_EQ(0xFF141414u, value);
  device_->GetSamplerState(0, D3DSAMP_ADDRESSU, &value);
  EXPECT_EQ(static_cast<DWORD>(D3DTADDRESS_MIRROR), value);
}

TEST_F(DeviceCallbackTest, ALostDeviceTakesTheSpriteAndSnapshotAndAResetKeepsTextures) {
  g_textureManager.AddTexture(u"media.sfp", 0, D3DFMT_A8R8G8B8, g_pageTexture);
  IDirect3DTexture9* page = g_textureManager.GetTexture(g_pageTexture);
  ASSERT_NE(nullptr, page);
  // Losing the device releases the sprite and the snapshot texture and detaches the board, while
  // the page texture stays registered with the texture manager.
  OnLostDevice();
  EXPECT_EQ(nullptr, g_pSprite);
  EXPECT_EQ(nullptr, g_snapshotTexture);
  EXPECT_EQ(nullptr, g_board.device);
  // No frame is drawn without the sprite.
  device_->ClearRecord();
  OnFrameRender(device_, 0.0, 0.0f);
  EXPECT_TRUE(device_->draws.empty());
  // Reset recreates the sprite and the snapshot, and the page texture comes back as the same
  // pointer, so a reset does not recreate managed textures.
  ASSERT_EQ(0, OnResetDevice(device_, nullptr));
  EXPECT_NE(nullptr, g_pSprite);
  EXPECT_NE(nullptr, g_snapshotTexture);
  EXPECT_EQ(page, g_textureManager.GetTexture(g_pageTexture));
}

TEST_F(DeviceCallbackTest, AFailedSpriteEndsTheResetBeforeAnyHook) {
  OnLostDevice();
  const size_t before = StepLines(Log()).size();
  // A null device makes the reset fail with a negative code after writing only its header line. So
  // no ORD step or hook ran, and the sprite stays null.
  EXPECT_LT(OnResetDevice(nullptr, nullptr), 0);
  const std::vector<std::string> lines = StepLines(Log());
  ASSERT_EQ(before + 1, lines.size());
  EXPECT_EQ("--- GLOBAL ON RESET DEVICE ---", lines.back());
  EXPECT_EQ(nullptr, g_pSprite);
}

TEST_F(DeviceCallbackTest, DestroyingTheDeviceUnloadsFontsAndBanks) {
  g_fonts[1].Load(60, 61, nullptr);
  ASSERT_GT(g_fonts[1].GlyphCount(), 0);
  // Screen state 7 loads the back bank that OnDestroyDevice is expected to unload.
  SetScreenState(7, 0, 0);
  ASSERT_TRUE(g_back.bank.IsLoaded());
  OnLostDevice();
  // Lost comes before destroy, the same order TearDown uses. Afterwards the mesh manager holds no
  // meshes and the back state is NONE.
  OnDestroyDevice();
  EXPECT_EQ(0, g_fonts[1].GlyphCount());
  EXPECT_FALSE(g_back.bank.IsLoaded());
  EXPECT_EQ(CBack::NONE, g_back.state);
  EXPECT_EQ(0, g_meshManager.Count());
  // Creating and resetting again leaves a live device for TearDown's own lost and destroy calls.
  // It also shows that both callbacks still succeed after a destroy.
  ASSERT_EQ(0, OnCreateDevice(device_, nullptr));
  ASSERT_EQ(0, OnResetDevice(device_, nullptr));
}

class SmallTextureDeviceTest : public ShellTest {
  void ConfigureDevice(platform::RecordingDevice* d) override {
    // A 256 by 256 limit leaves OnResetDevice without a snapshot texture, while it still makes the
    // sprite.
    d->caps.MaxTextureWidth = 256;
    d->caps.MaxTextureHeight = 256;
  }
};

TEST_F(SmallTextureDeviceTest, WithoutASnapshotTextureTheGameRunsWithFades) {
  EXPECT_EQ(nullptr, g_snapshotTexture);
  EXPECT_EQ(0u, g_deviceCaps & 2u);
  EXPECT_NE(nullptr, g_pSprite);
  // BeginTransition swaps the requested zoom for a fade when the snapshot texture is missing.
  BeginTransition(7, 0, 0, kTransitionZoom);
  EXPECT_EQ(kTransitionFade, g_transitionKind);
}

// A draw of the full-screen quad in the given colour.
bool QuadDrawn(const platform::RecordingDevice* d, DWORD colour) {
  // A draw matches on its method, the four vertices of a quad, and the DWORD that DwordAt(0, 16)
  // reads from the recorded vertex data.
  for (const auto& draw : d->draws)
    if (draw.method == "DrawPrimitiveUP" && draw.vertexCount == 4 && draw.DwordAt(0, 16) == colour)
      return true;
  return false;
}

TEST_F(DeviceCallbackTest, ThePauseOverlayNeedsPausedTimeAfterTheLoadingScreen) {
  g_screenState = 9;
  DXUTPause(true, false);
  device_->ClearRecord();
  OnFrameRender(device_, 0.0, 0.0f);
  EXPECT_FALSE(QuadDrawn(device_, 0x99000000u));
  // The overlay needs both paused time and g_pauseWhenInactive. The frame-move tests show the
  // loading schedule setting that flag, so before it a pause draws nothing.
  g_pauseWhenInactive = 1;
  device_->ClearRecord();
  OnFrameRender(device_, 0.0, 0.0f);
  EXPECT_TRUE(QuadDrawn(device_, 0x99000000u));
  // Unpausing removes the overlay even with the flag still set.
  DXUTPause(false, false);
  device_->ClearRecord();
  OnFrameRender(device_, 0.0, 0.0f);
  EXPECT_FALSE(QuadDrawn(device_, 0x99000000u));
}

TEST_F(DeviceCallbackTest, TheLoadingBarGrowsWithTheClock) {
  // The bar grows 62 pixels per second of loading clock: 3.0 s gives 186 and 6.0 s gives 372.
  EXPECT_EQ(0, LoadingBarHeight(0.0f));
  EXPECT_EQ(186, LoadingBarHeight(3.0f));
  EXPECT_EQ(372, LoadingBarHeight(6.0f));
  SetScreenState(2, 0, 0);
  ASSERT_NE(nullptr, g_back.picture);
  // The frame drawn through a recording sprite: the bar is the picture's strip of the clock's
  // height, from its bottom row 997 up, standing on y 547.
  ID3DXSprite* saved = g_pSprite;
  platform::RecordingSprite sprite;
  g_pSprite = &sprite;
  struct Case {
    int phase;
    float clock;
    int height;  // -1: no bar
  };
  // Phase 0 draws no bar whatever the clock. Phases 1 and 2 both draw it, with a height that
  // follows the clock alone, so 1.5 s gives 93 and 4.0 s gives 248.
  for (const Case c : {Case{0, 3.0f, -1}, Case{1, 0.0f, 0}, Case{1, 1.5f, 93}, Case{1, 3.0f, 186},
                       Case{2, 4.0f, 248}, Case{1, 6.0f, 372}}) {
    SCOPED_TRACE(c.clock);
    g_loadingPhase = c.phase;
    g_loadingClock = c.clock;
    sprite.Clear();
    OnFrameRender(device_, 0.0, 0.0f);
    std::vector<platform::RecordedSpriteCall> bars;
    for (const auto& d : sprite.Draws())
      if (d.texture == g_back.picture && d.hasSrc && d.src.left == 0 && d.src.right == 390) bars.push_back(d);
    if (c.height < 0) {
      EXPECT_TRUE(bars.empty());
      continue;
    }
    ASSERT_EQ(1u, bars.size());
    // Worked for clock 3.0: the height is 186, so the source strip starts at row 811 and the
    // sprite is placed at y 361, keeping its lower edge on 547.
    EXPECT_EQ(997 - c.height, bars[0].src.top);
    EXPECT_EQ(998, bars[0].src.bottom);
    EXPECT_EQ(211.0f, bars[0].position.x);
    EXPECT_EQ(547.0f - c.height, bars[0].position.y);
    EXPECT_EQ(0xFFFFFFFFu, bars[0].color);
  }
  // The shell's sprite and the loading globals are put back, so TearDown's OnLostDevice clears the
  // sprite the shell created and not the local recording one.
  g_pSprite = saved;
  g_loadingPhase = 0;
  g_loadingClock = 0.0f;
}

}  // namespace
