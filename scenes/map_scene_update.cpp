// The map scene's per-frame update: the fade of its interface, the celebration after a won
// level, the chapter change, the ambient particles, the buttons with their glow and tooltips,
// the choice of play mode and board shape, and the Play decision.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "board/effects_manager.h"
#include "engine/edition_hooks.h"
#include "engine/edition_roles.h"
#include "engine/globals.h"
#include "engine/interface_manager.h"
#include "engine/save_block.h"
#include "engine/shell_links.h"
#include "engine/sound_manager.h"
#include "engine/transitions.h"
#include "scenes/map_scene.h"

namespace {

// Glow goes from 0 to 1 in 0.1 s.
constexpr float kGlowSpeed = 10.0f;  // per second
// A full fade in or out takes 0.25 s.
constexpr float kFadeSpeed = 4.0f;   // per second
// Passed to Setup when the chapter changes.
constexpr int kMapMenuBankEntry = 38;

// Sounds.
constexpr int kSoundClick = 1;
constexpr int kSoundChapter = 2;
constexpr int kSoundStation = 3;

// Effects animations.
constexpr int kFxSparkle = 1;
constexpr int kFxSmoke = 30;

// rand() / 32767 scaled to [lo, hi].
float Random(float lo, float hi) {
  // The quotient is taken against 32767, so rand() reaches hi only at 32767.
  return lo + (hi - lo) * (static_cast<float>(std::rand()) / 32767.0f);
}

void PlaySound(int id) {
  // Without a sound manager the call is silent.
  if (g_pSoundManager) g_pSoundManager->Play(id, 0);
}

}  // namespace

void CMapScene::Update(float dt, float time, bool menuView) {
  // The edition's updateMap hook decides what the update does.
  Hooks().updateMap(*this, dt, time, menuView);
}

void CMapScene::UpdateStationMap(float dt, float /*time*/, bool menuView) {
  // An open window (a hint, a dialogue, the options) holds the whole map still.
  if (!g_interfaceManager.windows.empty()) return;

  // Fade moves 4 per second toward 1 while the overlay is closed and toward 0 while it is open;
  // e.g. dt 0.05 moves it 0.2.
  if (!overlayOpen && fade < 1.0f) {
    fade = std::min(1.0f, fade + kFadeSpeed * dt);
  } else if (overlayOpen && fade > 0.0f) {
    fade = std::max(0.0f, fade - kFadeSpeed * dt);
  }

  const int level = g_saveBlock[SaveSlot::Level];
  const int marker = g_saveBlock[SaveSlot::SceneMarker];

  // Back from a won level: the station just reached celebrates.
  if (g_mapEntryMode == 1 && fade >= 1.0f) {
    int chapter = 1, kind = -1;
    LevelPosition(chapter, kind);
    if (level == 12 && kind == 1) g_interfaceManager.OpenDialogueOnce(73);
    CelebrateStation(level, marker);
    g_mapEntryMode = 0;
  }

  // Back from a chapter's closing scene: the next chapter begins.
  if (g_mapEntryMode == 2) {
    g_mapEntryMode = 0;
    timer = 0.0f;
    sequence = 1;
    phase = 0;
    overlayOpen = 1;
  }

  // Ambient particles keep running in menu view too.
  UpdateAmbient();
  if (menuView) return;

  if (fade >= 1.0f) {
    // These hints and the dialogue for levels 0, 1 and 2 wait for the full fade-in.
    if (level == 0) ShowHint(66, 0, 1);
    if (level == 2) ShowHint(63, 0, 1);
    if (level == 1) g_interfaceManager.OpenDialogueOnce(78);
  }
  // A hint or dialogue opened above holds the map from now on, this frame included: the buttons
  // under a resting pointer would otherwise ask for their tooltips over its text.
  if (!g_interfaceManager.windows.empty()) return;

  // Buttons, tooltips and back/play run only on a plain visit with the overlay closed. Presses are
  // handled in every state, and OnLeftPress checks the overlay itself.
  if (sequence == 0 && !overlayOpen) {
    UpdateButtons(dt);
    UpdateHotspotTooltips();
    UpdateBackAndPlay();
  }
  if (sequence == 1) UpdateChapterChange(dt);
  if (g_leftButton == 1) OnLeftPress();
}

bool CMapScene::CelebrateStation(int level, int marker) {
  // For level 9 with marker 0 the station is 2; for level 27 with marker 2 it is (9 - 1) % 8 + 4 =
  // 4.
  const int station = (level / 3 - 1) % 8 + (marker > 1 ? 4 : 0);
  // Only positive multiples of 3 celebrate; any other level returns false with no sound or
  // effects.
  if (level % 3 != 0 || level <= 0 || station < 0) return false;
  PlaySound(kSoundStation);
  const POINT p = StationPosition(station);
  const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
  const BYTE layer = Roles().map.celebrationLayer;
  g_effectsManager.BurstStar(x, y, 0xFFFFFFFF, layer);
  g_effectsManager.BurstFirework(x, y, layer);
  return true;
}

// Each 50 ms tick, every medallion emits a sparkle in its chapter colour within 10 pixels of its
// glow spot at (385 + 60·i, 412), with y velocity -20 to -30.
void CMapScene::UpdateAmbient() {
  const int n = MedallionCount();
  if (g_tick50ms) {
    for (int i = 0; i < n; ++i) {
      const float u = Random(-10.0f, 10.0f), v = Random(-10.0f, 10.0f), w = Random(0.0f, 10.0f);
      const float position[2] = {385.0f + 60.0f * i + u, 412.0f + v};
      const float velocity[2] = {0.0f, -20.0f - w};
      const float spin = Random(-4.0f, 4.0f);
      const float scale = Random(0.8f, 1.2f);
      g_effectsManager.AddSprite(kFxSparkle, false, 0, position, nullptr, velocity, 1.2f, scale, -0.2f, 0.0f,
                                 spin, 0.3f, 0.1f, ChapterColours[i], kEffectsLayerBackAdditive);
    }
  }
  // Each 500 ms tick, once there are two medallions or more, each chimney entry emits a smoke
  // puff. It lands within its spread horizontally and up to 20 pixels below y, with y velocity 40
  // to 50.
  if (g_tick500ms && n > 1) {
    struct Chimney {
      float x, spread, y;
    };
    static const Chimney kChimneys[5] = {
        {380, 25, 430}, {380, 25, 430}, {490, 5, 420}, {557, 5, 423}, {621, 5, 392}};
    for (const Chimney& c : kChimneys) {
      float velocity[2];
      velocity[0] = Random(-3.0f, 3.0f);
      velocity[1] = Random(40.0f, 50.0f);
      float position[2];
      position[0] = c.x + Random(-c.spread, c.spread);
      position[1] = c.y + Random(0.0f, 20.0f);
      const float scale = Random(1.0f, 1.4f);
      const float life = Random(3.0f, 5.0f);
      g_effectsManager.AddSprite(kFxSmoke, false, 0, position, nullptr, velocity, life, scale, 0.2f, 0.0f,
                                 0.0f, 0.3f, 0.6f, 0xFFFFFFFF, kEffectsLayerBackNormal);
    }
  }
}

void CMapScene::UpdateButtons(float dt, bool tooltips) {
  const MapRoles& map = Roles().map;
  for (int i = 0; i < ButtonCount(); ++i) {
    float cx = 0, cy = 0, r = 0;
    const bool found = ButtonCircle(i, cx, cy, r);
    const float dx = static_cast<float>(g_mouseX) - cx, dy = static_cast<float>(g_mouseY) - cy;
    // The hit test compares squared distance with r², avoiding a square root.
    const bool hovered = found && dx * dx + dy * dy <= r * r;
    if (hovered) {
      if (tooltips) g_interfaceManager.ShowTooltip(map.buttonTooltips[i]);
      // Activated buttons gain no hover glow. At full glow a sparkle is added on each 250 ms tick
      // while the overlay is closed.
      if (!activated[i]) {
        glow[i] = std::min(1.0f, glow[i] + kGlowSpeed * dt);
        if (glow[i] >= 1.0f && !overlayOpen && g_tick250ms)
          g_effectsManager.Sparkle(cx, cy, r, kEffectsLayerBackAdditive);
      }
    } else if (glow[i] > 0.0f) {
      glow[i] = std::max(0.0f, glow[i] - kGlowSpeed * dt);
    }
    // This part drives negative glow: activated buttons sink to -1 and released ones return to 0.
    if (!activated[i] && glow[i] < 0.0f) {
      glow[i] = std::min(0.0f, glow[i] + kGlowSpeed * dt);
    } else if (activated[i] && glow[i] > -1.0f) {
      glow[i] = std::max(-1.0f, glow[i] - kGlowSpeed * dt);
    }
  }
}

void CMapScene::UpdateHotspotTooltips() {
  const MapRoles& map = Roles().map;
  // The count is capped at kMapMaxHotspots so the hotspot table is never read past its size.
  const int count = std::min(map.hotspotCount, kMapMaxHotspots);
  for (int h = 0; h < count; ++h) {
    // The first hotspot under the pointer wins. A button under the pointer leaves the tooltip as
    // it is; otherwise -1 clears it.
    if (InHotspot(h)) {
      g_interfaceManager.ShowTooltip(map.hotspots[h].tooltip);
      return;
    }
  }
  for (int i = 0; i < ButtonCount(); ++i) {
    float cx = 0, cy = 0, r = 0;
    if (!ButtonCircle(i, cx, cy, r)) continue;
    const float dx = static_cast<float>(g_mouseX) - cx, dy = static_cast<float>(g_mouseY) - cy;
    if (dx * dx + dy * dy <= r * r) return;
  }
  g_interfaceManager.ShowTooltip(-1);
}

void CMapScene::UpdateBackAndPlay() {
  const MapRoles& map = Roles().map;
  const int back = map.backButton, play = map.playButton;
  // Back and Play act only once the press has sunk glow to -1, 0.1 s after the click. Back saves
  // progress before transition 3.
  if (activated[back] && glow[back] <= -1.0f) {
    SaveProgress();
    BeginTransition(3, 0, 0, kTransitionZoom);
  }
  if (activated[play] && glow[play] <= -1.0f) {
    int chapter = 1, kind = -1;
    LevelPosition(chapter, kind);
    const int level = g_saveBlock[SaveSlot::Level];
    const int marker = g_saveBlock[SaveSlot::SceneMarker];
    // Chapter starts and midpoints open a scene entry numbered from 4·chapter + firstSceneEntry;
    // e.g. chapter 2 with a first entry of 10 gives 18 or 19. Any other level starts that level.
    if (level % 24 == 0 && marker == -1)
      BeginTransition(6, 4 * chapter + map.firstSceneEntry, -1, kTransitionPage);
    else if (level % 24 == 0 && marker == 2)
      BeginTransition(6, 4 * chapter + map.firstSceneEntry + 1, 2, kTransitionPage);
    else if (level % 24 == 12 && marker < 2)
      BeginTransition(6, 4 * chapter + map.firstSceneEntry + 1, marker, kTransitionPage);
    else
      BeginTransition(4, level, 0, kTransitionPage);
  }
}

// Phase 0 lasts 2 s, phase 1 0.25 s and phase 2 0.5 s.
void CMapScene::UpdateChapterChange(float dt) {
  int chapter = 1, kind = -1;
  LevelPosition(chapter, kind);
  switch (phase) {
    case 0:
      timer += 0.5f * dt;
      if (timer > 1.0f) {
        phase = 1;
        timer = 0.0f;
      }
      break;
    case 1:
      timer += 4.0f * dt;
      if (timer > 1.0f) {
        timer = 0.0f;
        phase = 2;
        DeleteSwayGrids();
        // The new picture and its sway grids are built only for chapters below 5, and only when
        // the load returns 0.
        if (chapter < 5 && chapterBank.Load(chapter + 42) == 0) BuildSwayGrids(chapter + 42);
        // With chapter 1, k is negative and no flash is made.
        const int k = chapter - 2;  // the new medallion
        if (k >= 0) {
          const float x = 385.0f + 60.0f * k, y = 412.0f;
          g_effectsManager.BurstFlash(x, y, 0xFFFFFFFF, 40.0f, kEffectsLayerBackAdditive);
          g_effectsManager.BurstStar(x, y, ChapterColours[k], kEffectsLayerBackAdditive);
        }
        // The set-up refreshes the texts and buttons and loads the new picture afresh. It also
        // ends the sequence, which goes on here through its closing phase: the flash fades out
        // with the interface still away, then the interface fades in and the new chapter's
        // dialogue opens.
        Setup(kMapMenuBankEntry, 3);
        sequence = 1;
        phase = 2;
        timer = 0.0f;
        overlayOpen = 1;
        PlaySound(kSoundChapter);
      }
      break;
    case 2:
      timer += 2.0f * dt;
      if (timer > 1.0f) {
        sequence = 0;
        phase = 0;
        timer = 0.0f;
        // Fade starts again from 0, so the interface fades in afresh.
        fade = 0.0f;
        overlayOpen = 0;
        const int level = g_saveBlock[SaveSlot::Level];
        // With marker -1, the chapter starts at levels 24, 48 and 72 open their dialogues once.
        if (g_saveBlock[SaveSlot::SceneMarker] == -1) {
          if (level == 24) g_interfaceManager.OpenDialogueOnce(74);
          if (level == 48) g_interfaceManager.OpenDialogueOnce(76);
          if (level == 72) g_interfaceManager.OpenDialogueOnce(77);
        }
      }
      break;
    default:
      break;
  }
}

void CMapScene::OnLeftPress() {
  // While the overlay is open, a press closes it on a plain visit and is ignored during a chapter
  // change.
  if (overlayOpen) {
    if (sequence == 0) overlayOpen = 0;
    return;
  }
  const MapRoles& map = Roles().map;
  // Opening the picture view clears the tooltip and consumes the press.
  if (InHotspot(map.pictureViewHotspot)) {
    overlayOpen = 1;
    g_interfaceManager.ClearTooltip();
    return;
  }
  const int modes = Roles().boardRules.modeCount;
  for (int i = 0; i < ButtonCount(); ++i) {
    float cx = 0, cy = 0, r = 0;
    if (!ButtonCircle(i, cx, cy, r)) continue;
    const float dx = static_cast<float>(g_mouseX) - cx, dy = static_cast<float>(g_mouseY) - cy;
    // The loop does not stop at the first hit, so every button under the pointer acts.
    if (dx * dx + dy * dy > r * r) continue;
    PlaySound(kSoundClick);
    // Shape and mode buttons work as radio groups: all in the group are released and the chosen
    // index is saved.
    if (i >= map.firstShapeButton && i < map.firstShapeButton + kMapShapeButtons) {
      for (int s = map.firstShapeButton; s < map.firstShapeButton + kMapShapeButtons; ++s)
        activated[s] = 0.0f;
      g_saveBlock[SaveSlot::ShapeChoice] = i - map.firstShapeButton;
    } else if (i >= map.firstModeButton && i < map.firstModeButton + modes) {
      for (int m = map.firstModeButton; m < map.firstModeButton + modes; ++m) activated[m] = 0.0f;
      g_saveBlock[SaveSlot::GameMode] = i - map.firstModeButton;
    } else {
      g_interfaceManager.ClearTooltip();
    }
    // Back and Play are activated too; they then act in UpdateBackAndPlay.
    activated[i] = 1.0f;
  }
}
