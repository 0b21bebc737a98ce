// Game B's chapter map: set-up and per-frame update. The map has one bank (media.sfp entry 23),
// eight buttons, dialogues by level, a celebration at the station just reached and the chapter
// book, which opens in three one-second steps to show the current station's text and closes the
// same way.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "board/effects_manager.h"
#include "engine/edition_roles.h"
#include "engine/globals.h"
#include "engine/interface_manager.h"
#include "engine/save_block.h"
#include "engine/shell_links.h"
#include "engine/sound_manager.h"
#include "engine/string_table.h"
#include "engine/transitions.h"
#include "engine/util.h"
#include "platform/winfile.h"
#include "scenes/ambient_particles.h"
#include "scenes/map_scene.h"

namespace {

// Sounds.
constexpr int kSoundClick = 1;
constexpr int kSoundNewChapter = 5;

// Effects animations.
constexpr int kFxWisp = 16;

// rand() / 32767 scaled to [lo, hi].
float Random(float lo, float hi) {
  return lo + (hi - lo) * (static_cast<float>(std::rand()) / 32767.0f);
}

void PlaySound(int id) {
  if (g_pSoundManager) g_pSoundManager->Play(id, 0);
}

// A spark running down the book's cover as it swings open, from (690, 90 to 490). The draws come
// one by one: sideways drift, speed, y, spin, scale.
void AddCoverSpark() {
  const float vx = Random(-5.0f, 5.0f);
  const float speed = Random(10.0f, 30.0f);
  const float y = Random(90.0f, 490.0f);
  const float spin = Random(-1.0f, 1.0f);
  const float scale = Random(0.4f, 0.8f);
  const float position[2] = {690.0f, y};
  const float velocity[2] = {vx, -speed};
  g_effectsManager.AddSprite(kFxWisp, false, 0, position, nullptr, velocity, 0.6f, scale, -0.1f, 0.0f, spin,
                             0.4f, 0.2f, 0xFFFFFFFF, kEffectsLayerBackAdditive);
}

// The dialogue opened on coming back from a won level, by Level and the kind of scene due; -1
// none.
int DialogueAfterPlay(int level, int kind) {
  switch (level) {
    case 1:
      return 75;
    case 12:
      return kind == 1 ? 78 : -1;
    case 24:
      return kind == 3 ? 82 : -1;
    case 36:
      return 85;
    case 42:
      return 88;
    case 48:
      return kind == 3 ? 89 : -1;
    case 60:
      return kind == 1 ? 91 : -1;
    case 72:
      return kind == 3 ? 94 : -1;
    case 84:
      return kind == 1 ? 96 : -1;
    case 90:
      return 98;
    case 96:
      return kind == 3 ? 99 : -1;
    default:
      return -1;
  }
}

// The dialogue opened on coming back from a chapter scene, by Level and SceneMarker; -1 none.
int DialogueAfterScene(int level, int marker) {
  if (level == 0) return 73;
  if (level == 12 && marker == 1) return 79;
  if (level == 36) return marker == 1 ? 86 : marker == 2 ? 87 : -1;
  if (level == 60) return marker == 1 ? 92 : marker == 2 ? 93 : -1;
  if (level == 84 && marker == 1) return 97;
  return -1;
}

}  // namespace

int CMapScene::SetupB(int menuBankEntry, int previous) {
  // A bank that cannot be read leaves the map without its pictures; the rest is set up as usual.
  const int loaded = menuBank.Load(menuBankEntry);
  if (loaded < 0) return loaded;

  SelectSavedChoices();
  bookState = kBookClosed;
  bookTimer = 0.0f;

  int chapter = 1, kind = -1;
  WritePositionTexts(chapter, kind);

  g_mapEntryMode = previous == 4 ? 1 : previous == 6 ? 2 : 0;
  stationText = kFirstStationText + g_saveBlock[SaveSlot::Level] / 3;
  return loaded;
}

void CMapScene::UpdateB(float dt, float /*time*/) {
  // An open window (a hint, a dialogue, the options) holds the whole map still.
  if (!g_interfaceManager.windows.empty()) return;

  if (g_saveBlock[SaveSlot::Level] == 2) ShowHint(62, 0, 1);
  UpdateEntryB();
  // A hint or dialogue opened on the way holds the map from now on, this frame included: the
  // book and the buttons under a resting pointer would otherwise react (and ask for their
  // tooltips) under its text.
  if (!g_interfaceManager.windows.empty()) return;
  UpdateBook(dt);
  if (!g_interfaceManager.windows.empty()) return;
  UpdateAmbientB();
  // While the book is up (rising, open or going back) it stands over the map: the buttons and
  // places under it show no tooltip over its text, and a press is the book's alone (the one that
  // closes it would otherwise also press a button the player cannot see).
  const bool bookUp = bookState != kBookClosed;
  UpdateButtons(dt, !bookUp);
  if (bookUp)
    g_interfaceManager.ShowTooltip(-1);
  else
    UpdateHotspotTooltips();
  UpdateBackAndPlay();
  if (g_leftButton == 1 && !bookUp) OnLeftPress();
}

void CMapScene::UpdateEntryB() {
  const int level = g_saveBlock[SaveSlot::Level];
  const int marker = g_saveBlock[SaveSlot::SceneMarker];
  if (g_mapEntryMode == 1) {
    // Back from a won level: its dialogue, and the station just reached celebrates and the book
    // opens on its text.
    int chapter = 1, kind = -1;
    LevelPosition(chapter, kind);
    const int dialogue = DialogueAfterPlay(level, kind);
    if (dialogue >= 0) g_interfaceManager.OpenDialogueOnce(dialogue);
    if (CelebrateStation(level, marker)) {
      bookState = kBookLifting;
      if (level == 6) g_interfaceManager.OpenDialogueOnce(77);
    }
    g_mapEntryMode = 0;
  } else if (g_mapEntryMode == 2) {
    // Back from a chapter scene: a new game's book opens by itself; a new chapter is greeted
    // with a rising line of stars.
    if (level == 0) bookState = kBookLifting;
    const int dialogue = DialogueAfterScene(level, marker);
    if (dialogue >= 0) g_interfaceManager.OpenDialogueOnce(dialogue);
    if (level > 0 && marker == -1) {
      PlaySound(kSoundNewChapter);
      for (int i = 0; i < 6; ++i) {
        const float u = Random(-20.0f, 20.0f);
        const float v = Random(-20.0f, 20.0f);
        g_effectsManager.BurstStar(250.0f + 50.0f * i + u, 420.0f - 45.0f * i + v, 0xFFFFFFFF,
                                   kEffectsLayerBackAdditive);
      }
    }
    g_mapEntryMode = 0;
  }
}

void CMapScene::UpdateBook(float dt) {
  if (bookState > kBookClosed)
    bookTimer += dt;
  else if (bookState < kBookClosed)
    bookTimer -= dt;

  switch (bookState) {
    case kBookClosed:
      // The hovered book rocks; a press opens it.
      if (InHotspot(Roles().map.bookHotspot)) {
        bookTimer = std::min(1.0f, bookTimer + 2.0f * dt);
        if (g_leftButton == 1) {
          PlaySound(kSoundClick);
          bookState = kBookLifting;
          bookTimer = 0.0f;
          g_interfaceManager.ClearTooltip();
        }
      } else {
        bookTimer = std::max(0.0f, bookTimer - 2.0f * dt);
      }
      break;
    case kBookLifting:
    case kBookTurning:
    case kBookOpening:
      if (bookState == kBookOpening && g_tick25ms) {
        // Sparks run down the cover's edge as it swings open.
        AddCoverSpark();
      }
      if (bookTimer >= 1.0f) {
        bookTimer = 0.0f;
        ++bookState;
      }
      break;
    case kBookOpen:
      if (g_leftButton == 1) {
        bookTimer = 1.0f;
        bookState = kBookClosing1;
      }
      break;
    case kBookClosing1:
    case kBookClosing2:
    case kBookClosing3:
      if (bookTimer <= 0.0f) {
        bookTimer = 1.0f;
        ++bookState;
        if (bookState == kBookClosed) {
          bookTimer = 0.0f;
          const int level = g_saveBlock[SaveSlot::Level];
          if (level == 0) ShowHint(65, 0, 1);
          if (level == 12) ShowHint(63, 0, 1);
        }
      }
      break;
    default:
      // A state outside the book's steps closes the book.
      bookState = kBookClosed;
      bookTimer = 0.0f;
      break;
  }
}

void CMapScene::UpdateAmbientB() {
  // The map's light is the main menu's: glows and pollen rising from the lantern at its foot and
  // dust drifting over the land.
  if (g_tick1s) {
    AmbientRisingGlow();
    if (std::rand() % 1000 < 500) AmbientRisingGlow();
  }
  if (g_tick50ms) {
    AmbientDust(170, 50, 255, 206);
    AmbientRisingPollen();
  }
}
