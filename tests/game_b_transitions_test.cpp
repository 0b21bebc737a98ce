// Game B's screen transitions: the faster zoom start, open windows kept through a page turn, and
// the page meshes drawn by mesh instances with game B's meshes, textures and the title overlay.
#include "game_b/mesh_instance.h"
#include "tests/shell_fixture.h"

namespace {

constexpr int kIdleState = 9;

class GameBTransitionTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    SetEdition(kOltavaEdition);
    Set(g_exeFolder, (std::filesystem::path(VQ_BIN_DIR) / "oltava").string() + "/");
    g_screenState = kIdleState;
    CMeshInstance::SetSources(&g_meshManager, &g_textureManager);
    CMeshInstance::SetDevice(device_);
  }
  void TearDown() override {
    SetEdition(kBrakmereEdition);
    g_pageOverlayMesh = g_pageOverlayTexture = -1;
    ShellTest::TearDown();
  }

  // Game B's loading step for the page meshes and their textures.
  void LoadPageMeshesB() {
    g_meshManager.FindOrAdd(u"media.sfp", 48, g_pageMeshB);
    g_meshManager.FindOrAdd(u"media.sfp", 49, g_pageMeshA);
    g_meshManager.FindOrAdd(u"media.sfp", 50, g_pageSnapshotMesh);
    g_meshManager.FindOrAdd(u"media.sfp", 51, g_pageOverlayMesh);
    g_meshManager.CreateAllBuffers();
    g_textureManager.AddTexture(u"media.sfp", 1, D3DFMT_A8R8G8B8, g_pageTexture);
    g_textureManager.AddTexture(u"media.sfp", 2, D3DFMT_A8R8G8B8, g_pageOverlayTexture);
  }

  // Seconds until the switch to state 7 and until the end.
  std::pair<float, float> Timings(int kind) {
    BeginTransition(7, 0, 0, kind);
    EXPECT_EQ(kind, g_transitionKind);
    float time = 0, switchedAt = -1;
    for (int i = 0; i < 10000 && g_transitionRunning; ++i) {
      UpdateTransition(0.001f);
      time += 0.001f;
      if (g_screenState == 7) {
        switchedAt = time;
        g_screenState = kIdleState;
      }
    }
    return {switchedAt, time};
  }
};

TEST_F(GameBTransitionTest, TheZoomSwitchesAfterAnEighthOfASecond) {
  LoadPageMeshesB();
  ASSERT_TRUE(PageMeshesReady());
  struct Case {
    int kind;
    float switchAt, endAt;
  };
  const Case cases[] = {{kTransitionZoom, 0.125f, 0.625f},
                        {kTransitionPage, 1.625f, 2.125f},
                        {kTransitionFade, 1.0f / 3.0f, 2.0f / 3.0f}};
  for (const Case& c : cases) {
    auto [switchedAt, endedAt] = Timings(c.kind);
    EXPECT_NEAR(c.switchAt, switchedAt, 0.004f) << "kind " << c.kind;
    EXPECT_NEAR(c.endAt, endedAt, 0.006f) << "kind " << c.kind;
  }
  // Game A keeps its quicker zoom start.
  SetEdition(kBrakmereEdition);
  EXPECT_NEAR(0.1f, Timings(kTransitionZoom).first, 0.004f);
}

TEST_F(GameBTransitionTest, APageTurnLeavesOpenWindowsToTheNewState) {
  LoadPageMeshesB();
  const int plain[] = {3, 0, 0, -1};
  for (bool gameB : {true, false}) {
    SetEdition(gameB ? kOltavaEdition : kBrakmereEdition);
    CloseAllWindows();
    ASSERT_NE(nullptr, g_interfaceManager.OpenWindow(plain, 4, false, true, false, false, false, 0.0f, false,
                                                     false, 0.0f, 0.0f));
    BeginTransition(7, 0, 0, kTransitionPage);
    ASSERT_EQ(kTransitionPage, g_transitionKind);
    for (int i = 0; i < 20 && g_transitionPhase == 0; ++i) UpdateTransition(0.01f);
    ASSERT_EQ(1, g_transitionPhase);
    EXPECT_TRUE(g_transitionRunning);
    if (gameB) {
      ASSERT_EQ(1u, g_interfaceManager.windows.size());
      EXPECT_FALSE(g_interfaceManager.windows[0]->closing);
    } else {
      EXPECT_TRUE(g_interfaceManager.windows.empty());
    }
  }
  CloseAllWindows();
}

TEST_F(GameBTransitionTest, ThePageMeshesAreGameBsMeshesWithItsTextures) {
  LoadPageMeshesB();
  BeginTransition(7, 0, 0, kTransitionPage);
  ASSERT_EQ(kTransitionPage, g_transitionKind);
  g_transitionPhase = 1;
  g_transitionTime = 0.5f;
  device_->ClearRecord();
  RenderTransition(0.0f, 0.0f, device_);
  std::vector<const platform::RecordingDevice::DrawCall*> indexed;
  for (const auto& draw : device_->draws)
    if (draw.method == "DrawIndexedPrimitive") indexed.push_back(&draw);
  ASSERT_EQ(3u, indexed.size());
  // Page A (49) with the page texture (entry 1), the photograph (50) with the snapshot, cover B (48).
  const int meshes[3] = {g_pageMeshA, g_pageSnapshotMesh, g_pageMeshB};
  IDirect3DBaseTexture9* textures[3] = {g_textureManager.GetTexture(g_pageTexture), g_snapshotTexture,
                                        g_textureManager.GetTexture(g_pageTexture)};
  ASSERT_NE(nullptr, textures[0]);
  for (int i = 0; i < 3; ++i) {
    const MeshRecord* r = g_meshManager.GetRecord(meshes[i]);
    EXPECT_EQ(static_cast<UINT>(r->faceCount), indexed[static_cast<std::size_t>(i)]->primitiveCount) << i;
    EXPECT_EQ(static_cast<UINT>(r->vertexCount), indexed[static_cast<std::size_t>(i)]->vertexCount) << i;
    EXPECT_EQ(textures[i], indexed[static_cast<std::size_t>(i)]->texture0) << i;
    EXPECT_EQ(static_cast<DWORD>(kMeshVertexFvf), indexed[static_cast<std::size_t>(i)]->fvf) << i;
  }
  // The photograph lies under the world transform page A left, unlit and without depth.
  EXPECT_EQ(0, std::memcmp(&indexed[0]->world, &indexed[1]->world, sizeof(D3DMATRIX)));
  EXPECT_EQ(static_cast<DWORD>(D3DZB_FALSE), indexed[1]->RenderState(D3DRS_ZENABLE));
  EXPECT_EQ(static_cast<DWORD>(FALSE), indexed[1]->RenderState(D3DRS_LIGHTING));
  EXPECT_EQ(static_cast<DWORD>(D3DZB_TRUE), indexed[2]->RenderState(D3DRS_ZENABLE));
}

TEST_F(GameBTransitionTest, TheChapterMapsOverlayLiesOnPageBWithoutDepth) {
  LoadPageMeshesB();
  g_pageScale = 2.0f;
  SetPageTransitionCamera(device_, true);
  device_->ClearRecord();
  DrawTransitionMeshB(device_, false);
  EXPECT_EQ(1u, device_->draws.size());
  device_->ClearRecord();
  DrawTransitionMeshB(device_, true);
  ASSERT_EQ(2u, device_->draws.size());
  const auto& cover = device_->draws[0];
  const auto& plate = device_->draws[1];
  EXPECT_EQ(g_textureManager.GetTexture(g_pageTexture), cover.texture0);
  EXPECT_EQ(static_cast<DWORD>(D3DZB_TRUE), cover.RenderState(D3DRS_ZENABLE));
  ASSERT_NE(nullptr, g_textureManager.GetTexture(g_pageOverlayTexture));
  EXPECT_EQ(g_textureManager.GetTexture(g_pageOverlayTexture), plate.texture0);
  EXPECT_EQ(static_cast<DWORD>(D3DZB_FALSE), plate.RenderState(D3DRS_ZENABLE));
  EXPECT_EQ(static_cast<UINT>(g_meshManager.GetRecord(g_pageOverlayMesh)->faceCount), plate.primitiveCount);
  EXPECT_EQ(0, std::memcmp(&cover.world, &plate.world, sizeof(D3DMATRIX)));
  DWORD z = 0;
  device_->GetRenderState(D3DRS_ZENABLE, &z);
  EXPECT_EQ(static_cast<DWORD>(D3DZB_TRUE), z);
  Restore2DRenderStates(device_);
}

// The map's book, the dialogue's figure and the morpher view ask the page camera for the alpha
// test, which takes stage 0's alpha from the texture alone; the sprites drawn after it in the same
// frame (a fading bubble, a tooltip, the prompt) must fade by their colour again.
TEST_F(GameBTransitionTest, SpritesAfterAnAlphaTestedPassFadeByTheirColourAgain) {
  g_deviceCaps |= 1u << 3;
  SetPageTransitionCamera(device_, true);
  DWORD op = 0, arg1 = 0, arg2 = 0, test = 0;
  device_->GetTextureStageState(0, D3DTSS_ALPHAOP, &op);
  EXPECT_EQ(static_cast<DWORD>(D3DTOP_SELECTARG1), op);
  Restore2DRenderStates(device_);
  device_->GetTextureStageState(0, D3DTSS_ALPHAOP, &op);
  device_->GetTextureStageState(0, D3DTSS_ALPHAARG1, &arg1);
  device_->GetTextureStageState(0, D3DTSS_ALPHAARG2, &arg2);
  device_->GetRenderState(D3DRS_ALPHATESTENABLE, &test);
  EXPECT_EQ(static_cast<DWORD>(D3DTOP_MODULATE), op);
  EXPECT_EQ(static_cast<DWORD>(D3DTA_TEXTURE), arg1);
  EXPECT_EQ(static_cast<DWORD>(D3DTA_DIFFUSE), arg2);
  EXPECT_EQ(static_cast<DWORD>(FALSE), test);
}

}  // namespace
