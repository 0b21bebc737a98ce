// Screen transitions: timings of the three kinds, the single switch at the midpoint, the dropped
// excess, the fallbacks to a fade and what each kind draws.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/sound_manager.h"
#include "tests/shell_fixture.h"
#include "tools/sound_synth.h"

namespace {

// State 9 is no screen: frame move updates nothing in it, so only the transition runs.
constexpr int kIdleState = 9;

class TransitionTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    g_screenState = kIdleState;
  }

  struct Run {
    int switches = 0;
    float switchedAt = -1;  // seconds after the start
    float endedAt = -1;
  };
  // Steps a transition to state 7 (whose entry only sets plain values) by dt until it ends,
  // counting how often state 7 was entered.
  Run RunTransition(float dt) {
    Run run;
    float time = 0;
    for (int i = 0; i < 10000 && g_transitionRunning; ++i) {
      UpdateTransition(dt);
      time += dt;
      if (g_screenState == 7) {
        ++run.switches;
        run.switchedAt = time;
        g_screenState = kIdleState;
      }
      if (!g_transitionRunning) run.endedAt = time;
    }
    return run;
  }
};

TEST_F(TransitionTest, EveryKindSwitchesOnceAtItsMidpoint) {
  LoadPageMeshes();
  ASSERT_TRUE(PageMeshesReady());
  struct Case {
    int kind;
    float switchAt, endAt;
  };
  const Case cases[] = {{kTransitionPage, 1.625f, 2.125f},
                        {kTransitionZoom, 0.1f, 0.6f},
                        {kTransitionFade, 1.0f / 3.0f, 2.0f / 3.0f}};
  for (const Case& c : cases) {
    BeginTransition(7, 4, 0, c.kind);
    ASSERT_EQ(c.kind, g_transitionKind);
    Run run = RunTransition(0.001f);
    EXPECT_EQ(1, run.switches) << "kind " << c.kind;
    EXPECT_NEAR(c.switchAt, run.switchedAt, 0.004f) << "kind " << c.kind;
    EXPECT_NEAR(c.endAt, run.endedAt, 0.006f) << "kind " << c.kind;
    EXPECT_EQ(4, g_loadingPhase);
  }
}

// In the half second before a page turn switches into play or the chapter scene, the menu music
// (sound 6) fades from the music volume to silence; other targets, and music that is not playing,
// keep their volume.
TEST_F(TransitionTest, APageTurnIntoPlayFadesTheMenuMusicOut) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  CSoundManager manager;
  if (!manager.Init(nullptr, 2, 44100, 16)) GTEST_SKIP() << "no audio output";
  std::vector<float> samples(22050);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.3f * std::sin(i * 0.05f);
  const std::vector<std::uint8_t> tone = EncodeOggVorbis(samples, 1, 22050);
  for (int i = 0; i < manager.SlotCount(); ++i)
    ASSERT_EQ(0, manager.AddSoundFromMemory(tone.data(), tone.size()));
  CSoundManager* saved = g_pSoundManager;
  g_pSoundManager = &manager;
  const float savedMusic = g_musicVolume;
  g_musicVolume = 0.8f;
  auto volumeOf = [](float x) {
    SoundSlot s;
    s.SetVolume(x);
    return s.volume;
  };
  LoadPageMeshes();
  ASSERT_TRUE(PageMeshesReady());
  struct Case {
    int target;
    bool playing;
    bool fades;
  };
  for (const Case c : {Case{4, true, true}, Case{6, true, true}, Case{5, true, false}, Case{3, true, false},
                       Case{4, false, false}}) {
    SCOPED_TRACE(testing::Message() << "target " << c.target << (c.playing ? "" : ", music stopped"));
    manager.SetVolume(6, 0.5f);
    if (c.playing) {
      manager.Play(6, 1);
    } else {
      manager.Stop(6);
    }
    BeginTransition(c.target, 0, 0, kTransitionPage);
    ASSERT_EQ(kTransitionPage, g_transitionKind);
    int fadeFrames = 0;
    // Every frame up to the one that would switch.
    for (int i = 0; i < 1000 && !(g_transitionPhase == 2 && g_transitionTime + 0.02f >= 1.0f); ++i) {
      const int phase = g_transitionPhase;
      UpdateTransition(0.01f);
      if (phase != 2) {
        EXPECT_EQ(volumeOf(0.5f), manager.Slot(6)->volume) << "phase " << phase;
        continue;
      }
      ++fadeFrames;
      EXPECT_EQ(volumeOf(c.fades ? (1.0f - g_transitionTime) * 0.8f : 0.5f), manager.Slot(6)->volume)
          << g_transitionTime;
    }
    EXPECT_NEAR(49, fadeFrames, 1);
    g_transitionRunning = 0;
    manager.Stop(6);
  }
  g_musicVolume = savedMusic;
  g_pSoundManager = saved;
}

// The menu music (sound 6) and the play music (sound 9) loop once their screens are entered.
TEST_F(TransitionTest, TheMenuAndPlayMusicLoop) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  CSoundManager manager;
  if (!manager.Init(nullptr, 2, 44100, 16)) GTEST_SKIP() << "no audio output";
  std::vector<float> samples(22050);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.3f * std::sin(i * 0.05f);
  const std::vector<std::uint8_t> tone = EncodeOggVorbis(samples, 1, 22050);
  for (int i = 0; i < manager.SlotCount(); ++i)
    ASSERT_EQ(0, manager.AddSoundFromMemory(tone.data(), tone.size()));
  CSoundManager* saved = g_pSoundManager;
  const unsigned char savedOn = g_soundOn;
  g_pSoundManager = &manager;
  g_soundOn = 1;
  auto looping = [&](int id) {
    const SoundSlot* slot = manager.Slot(id);
    if (!slot || slot->lastVoice < 0 || !slot->voices[slot->lastVoice]) return false;
    DWORD status = 0;
    slot->voices[slot->lastVoice]->GetStatus(&status);
    return (status & DSBSTATUS_PLAYING) != 0 && (status & DSBSTATUS_LOOPING) != 0;
  };
  SetScreenState(3, 0, 0);
  EXPECT_TRUE(looping(6)) << "menu music";
  g_saveBlock[SaveSlot::Level] = 0;
  g_saveBlock[SaveSlot::SceneMarker] = 0;
  SetScreenState(4, 0, 0);
  EXPECT_TRUE(looping(9)) << "play music";
  EXPECT_FALSE(manager.IsPlaying(6));
  SetScreenState(0, 0, 0);
  manager.Stop(6);
  manager.Stop(9);
  g_soundOn = savedOn;
  g_pSoundManager = saved;
}

TEST_F(TransitionTest, TheExcessAtTheEndOfAPhaseIsDropped) {
  LoadPageMeshes();
  BeginTransition(7, 0, 0, kTransitionPage);
  g_transitionTime = 0.99f;
  UpdateTransition(0.04f);
  EXPECT_EQ(1, g_transitionPhase);
  EXPECT_FLOAT_EQ(0.0f, g_transitionTime);
  BeginTransition(7, 0, 0, kTransitionFade);
  g_transitionTime = 0.99f;
  UpdateTransition(0.04f);
  EXPECT_EQ(1, g_transitionPhase);
  EXPECT_FLOAT_EQ(0.0f, g_transitionTime);
}

TEST_F(TransitionTest, WithoutEffectsSnapshotOrMeshesEveryTransitionIsAFade) {
  // Effects off.
  LoadPageMeshes();
  g_effectsOn = 0;
  BeginTransition(7, 0, 0, kTransitionPage);
  EXPECT_EQ(kTransitionFade, g_transitionKind);
  BeginTransition(7, 0, 0, kTransitionZoom);
  EXPECT_EQ(kTransitionFade, g_transitionKind);
  g_effectsOn = 1;
  // No snapshot texture.
  g_deviceCaps = static_cast<std::uint16_t>(g_deviceCaps & ~2u);
  BeginTransition(7, 0, 0, kTransitionZoom);
  EXPECT_EQ(kTransitionFade, g_transitionKind);
  g_deviceCaps = static_cast<std::uint16_t>(g_deviceCaps | 2u);
  BeginTransition(7, 0, 0, kTransitionZoom);
  EXPECT_EQ(kTransitionZoom, g_transitionKind);
}

TEST_F(TransitionTest, APageTurnWithoutItsMeshesIsAFade) {
  BeginTransition(7, 0, 0, kTransitionPage);
  EXPECT_EQ(kTransitionFade, g_transitionKind);
  // A caller that skips a page turn's first phase leaves a fade alone, and the switch comes.
  SkipPageFadeIn(1);
  EXPECT_EQ(0, g_transitionPhase);
  Run run = RunTransition(0.01f);
  EXPECT_EQ(1, run.switches);
}

TEST_F(TransitionTest, SkippingThePageFadeInStillSwitchesOnce) {
  LoadPageMeshes();
  BeginTransition(7, 0, 0, kTransitionPage);
  SkipPageFadeIn(1);
  EXPECT_EQ(1, g_transitionPhase);
  Run run = RunTransition(0.001f);
  EXPECT_EQ(1, run.switches);
  EXPECT_NEAR(1.5f, run.switchedAt, 0.004f);
}

TEST_F(TransitionTest, ANewTransitionRestartsWithItsOwnTarget) {
  BeginTransition(5, 0, 0, kTransitionFade);
  UpdateTransition(0.1f);
  BeginTransition(7, 2, 0, kTransitionFade);
  EXPECT_EQ(0, g_transitionPhase);
  EXPECT_FLOAT_EQ(0.0f, g_transitionTime);
  Run run = RunTransition(0.01f);
  EXPECT_EQ(1, run.switches);
}

// Draw calls of the recorded frame that used the page meshes (indexed) and the full-screen quad.
int IndexedDraws(const platform::RecordingDevice* d) {
  int n = 0;
  for (const auto& draw : d->draws) n += draw.method == "DrawIndexedPrimitive";
  return n;
}

TEST_F(TransitionTest, ThePageIsDrawnInThe3DPhasesAndTheStateIsNotDrawnUnderIt) {
  LoadPageMeshes();
  SetScreenState(2, 0, 0);
  g_back.stepTimer = 1.0f;
  BeginTransition(7, 0, 0, kTransitionPage);
  ASSERT_EQ(kTransitionPage, g_transitionKind);
  g_transitionPhase = 1;
  g_transitionTime = 0.5f;
  device_->ClearRecord();
  OnFrameRender(device_, 0.0, 0.0f);
  EXPECT_EQ(3, IndexedDraws(device_));  // page A, the photograph, cover B
  for (const auto& draw : device_->draws) EXPECT_NE(g_back.picture, draw.texture0);
  // After the phase the 2D states are back.
  DWORD value = 0;
  device_->GetRenderState(D3DRS_ZENABLE, &value);
  EXPECT_EQ(static_cast<DWORD>(D3DZB_FALSE), value);
  device_->GetRenderState(D3DRS_LIGHTING, &value);
  EXPECT_EQ(static_cast<DWORD>(FALSE), value);

  // Phase 3: the new screen is drawn under a black quad that lifts.
  g_transitionPhase = 3;
  device_->ClearRecord();
  OnFrameRender(device_, 0.0, 0.0f);
  EXPECT_EQ(0, IndexedDraws(device_));
  bool pictureDrawn = false, quadDrawn = false;
  for (const auto& draw : device_->draws) {
    pictureDrawn |= draw.texture0 == g_back.picture;
    quadDrawn |= draw.method == "DrawPrimitiveUP" && draw.DwordAt(0, 16) == 0x7F000000u;
  }
  EXPECT_TRUE(pictureDrawn);
  EXPECT_TRUE(quadDrawn);
}

TEST_F(TransitionTest, ALostSnapshotDrawsTheTransitionAsAFade) {
  LoadPageMeshes();
  BeginTransition(7, 0, 0, kTransitionPage);
  g_transitionPhase = 2;
  g_transitionTime = 0.5f;
  OnLostDevice();
  ASSERT_EQ(0, OnResetDevice(device_, nullptr));
  g_snapshotTexture->Release();
  g_snapshotTexture = nullptr;
  device_->ClearRecord();
  OnFrameRender(device_, 0.0, 0.0f);
  EXPECT_EQ(0, IndexedDraws(device_));
  ASSERT_FALSE(device_->draws.empty());
  EXPECT_EQ("DrawPrimitiveUP", device_->draws.back().method);
  EXPECT_EQ(0x7F000000u, device_->draws.back().DwordAt(0, 16));
  Run run = RunTransition(0.01f);
  EXPECT_EQ(1, run.switches);
}

TEST_F(TransitionTest, TheZoomLaysThePhotographOverTheScreen) {
  BeginTransition(7, 0, 0, kTransitionZoom);
  ASSERT_EQ(kTransitionZoom, g_transitionKind);
  g_transitionPhase = 1;
  g_transitionTime = 0.5f;
  device_->ClearRecord();
  OnFrameRender(device_, 0.0, 0.0f);
  bool snapshotDrawn = false;
  for (const auto& draw : device_->draws) snapshotDrawn |= draw.texture0 == g_snapshotTexture;
  EXPECT_TRUE(snapshotDrawn);
}

}  // namespace
