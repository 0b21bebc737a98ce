// The chapter scene: a picture with hidden pieces. A clicked piece flies into its slot in the
// panel along the top; a slot whose pieces have all arrived shows its assembled object, which the
// player selects and carries to its target in the picture. Using a target changes a group of
// items (some appear, some vanish). When all four slots are used, the scene shows its closing text
// or, at the chapter's last scene, the finale and the reward, then saves and leaves.
//
// Item flags (the extra value of the item's frame):
//   bits 0-1 kind: 0 piece, 1-3 target; bit 0 clear: the item counts in its slot's mask
//   bits 2-5 slot, bits 6-9 bit in the slot mask, bits 10-11 visible at the start,
//   bits 12-15 the item's own group, bits 16-19 the group that using this target changes.
// Slot masks: bits 0-4 the slot's pieces (31 complete), 0x20 the slot used.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "board/board.h"
#include "board/board_event.h"
#include "board/effects_manager.h"
#include "engine/bitmap_font.h"
#include "engine/device_callbacks.h"
#include "engine/edition_roles.h"
#include "engine/globals.h"
#include "engine/high_scores.h"
#include "engine/hints.h"
#include "engine/input.h"
#include "engine/interface_manager.h"
#include "engine/progress_reset.h"
#include "engine/save_block.h"
#include "engine/shared_sprite.h"
#include "engine/shell_links.h"
#include "engine/sound_manager.h"
#include "engine/string_table.h"
#include "engine/transitions.h"
#include "platform/d3dx9.h"
#include "platform/winfile.h"
#include "scenes/back.h"
#include "scenes/map_scene.h"

namespace {

constexpr int kMaxItems = 50;
constexpr int kSlots = 4;
constexpr int kSlotComplete = 31;
constexpr int kSlotUsed = 0x20;
constexpr float kHintFull = 20.0f;
constexpr DWORD kWhite = 0xFFFFFFFFu;
constexpr float kPi = 3.14159265f;

// Strings the scene writes and reads.
constexpr int kDoneString = 9;     // the closing text of an ordinary scene
constexpr int kRewardString = 10;  // the text over the reward of a chapter's last scene

constexpr int kFinaleAnimation = 10;
constexpr int kFinaleFirstFrame = 4;

float Rand() {
  return static_cast<float>(std::rand());
}

void PlaySound(int id) {
  if (g_pSoundManager) g_pSoundManager->Play(id, 0);
}

int Kind(int flags) {
  return flags & 3;
}
int SlotOf(int flags) {
  return (flags >> 2) & 15;
}
int BitOf(int flags) {
  return (flags >> 6) & 15;
}
bool VisibleAtStart(int flags) {
  return (flags & 0xC00) != 0;
}
int OwnGroup(int flags) {
  return (flags >> 12) & 15;
}
int ChangedGroup(int flags) {
  return (flags >> 16) & 15;
}
// Only slots 0-3 and bits 0-4 reach a slot mask: anything else would write past the four masks
// or into the used flag.
bool ReachesMask(int flags) {
  return SlotOf(flags) < kSlots && BitOf(flags) <= 4;
}

const ChapterPanelRoles& Panel() {
  return Roles().chapterPanel;
}
const ChapterRuleRoles& Rules() {
  return Roles().chapterRules;
}

float SlotX(int slot) {
  return Panel().slotX0 + Panel().slotDx * static_cast<float>(slot);
}
float SlotY() {
  return Panel().slotY;
}

// Whether a scene of bank `bank` is one of the two banks of a table row.
bool OfBanks(const int (&banks)[2], int bank) {
  return bank == banks[0] || bank == banks[1];
}

bool Within(float x, float y, float cx, float cy, float radius) {
  const float dx = x - cx, dy = y - cy;
  return dx * dx + dy * dy < radius * radius;
}

bool InBox(const SpriteBox& b, int x, int y) {
  return x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height;
}

DWORD Alpha(float a) {
  return (static_cast<DWORD>(static_cast<int>(a * 255.0f)) << 24) | 0xFFFFFFu;
}

void SetSpriteTransform(float scale, float rotation, float x, float y) {
  D3DXMATRIX m;
  const D3DXVECTOR2 translation(x, y);
  D3DXMatrixAffineTransformation2D(&m, scale, nullptr, rotation, &translation);
  g_pSprite->SetTransform(&m);
}

void ResetSpriteTransform() {
  g_pSprite->SetTransform(&g_identityMatrix);
}

// Frame `frame` of `animation` at (x, y).
void DrawFrameOf(const CSpriteBank& bank, int animation, int frame, int x, int y, DWORD colour) {
  CSpriteInstance sprite;
  sprite.Set(animation, x, y);
  sprite.frame = frame;
  sprite.colour = colour;
  sprite.Draw(bank);
}

// The same under a scale and rotation about (x, y).
void DrawFrameTransformed(const CSpriteBank& bank, int animation, int frame, float scale, float rotation,
                          float x, float y, DWORD colour) {
  SetSpriteTransform(scale, rotation, x, y);
  DrawFrameOf(bank, animation, frame, 0, 0, colour);
  ResetSpriteTransform();
}

// A scene's decoration (its animation of the scene bank's pair at `which`) as the scene marker and
// the groups' fades have it.
void DrawDecoration(const CSpriteBank& bank, IDirect3DDevice9* device, const SceneDecoration& d, int which,
                    int marker, const float (&groupFades)[32], float time) {
  DWORD colour = kWhite;
  if (d.fadeGroupCount > 0) {
    float fade = 1;
    bool begun = true;
    for (int g = 0; g < d.fadeGroupCount && g < 2; ++g) {
      const int group = d.fadeGroups[g];
      const float f = group >= 0 && group < 32 ? groupFades[group] : 0.0f;
      begun = begun && f > 0;
      fade = g == 0 ? f : std::min(fade, f);
    }
    if (marker == d.fadeMarker) {
      if (!begun) return;
      colour = Alpha(fade);
    } else if (marker < d.fadeMarker) {
      const int first = d.fadeGroups[0];
      if (!d.fullBefore || !(first >= 0 && first < 32 && groupFades[first] > 0)) return;
    }
  }
  if (d.additive) BeginAdditive(device);
  const int animation = d.animations[which];
  if (d.transformed) {
    DrawFrameTransformed(bank, animation, d.frame, d.scale, d.rotation, d.x, d.y, colour);
  } else {
    DrawFrameOf(bank, animation, d.frame, static_cast<int>(d.x + 6 * std::sin(d.swayX * time)),
                static_cast<int>(d.y + 6 * std::sin(d.swayY * time)), colour);
  }
  if (d.additive) EndAdditive(device);
}

// Piece `position` of a composite drawn at (x, y) plus the piece's offset. Nothing for a piece the
// composite does not hold.
void DrawCompositePiece(const CSpriteBank& bank, const Composite* c, int position, float x, float y,
                        DWORD colour) {
  if (!c || position < 0 || position >= static_cast<int>(c->pieces.size())) return;
  const SpritePiece* p = bank.GetPiece(c->pieces[static_cast<size_t>(position)]);
  const ImageRect* ir = p ? bank.GetImageRect(p->imageRect) : nullptr;
  if (!ir || ir->textureIndex < 0 || ir->textureIndex >= bank.Textures().Count()) return;
  const D3DXVECTOR3 at(static_cast<float>(static_cast<int>(x + static_cast<float>(p->dx))),
                       static_cast<float>(static_cast<int>(y + static_cast<float>(p->dy))), 0.0f);
  g_pSprite->Draw(bank.Textures().GetTexture(ir->textureIndex), &ir->source, &g_zeroVector, &at, colour);
}

// The last piece of a composite (the assembled object), -1 for an empty one.
int LastPiece(const Composite* c) {
  return c ? static_cast<int>(c->pieces.size()) - 1 : -1;
}

// The two particles a piece's flight leaves at its position on each 25 ms tick: a glint and a
// drifting spark (eight draws).
void FlightParticles(float x, float y) {
  const float position[2] = {x, y};
  {
    const float rotationSpeed = 3 - Rand() / 5461.1665f;
    const float rotation = Rand() / 5217.675f;
    const float scale = 0.6f + Rand() / 54611.664f;
    g_effectsManager.AddSprite(2, false, 1, position, nullptr, nullptr, 1.4f, scale, 0, rotation,
                               rotationSpeed, 0.4f, 0.1f, 0xFF5BABF5u, kEffectsLayerBackAdditive);
  }
  {
    const float vx = 20 - Rand() / 819.175f;
    const float vy = 20 - Rand() / 819.175f;
    const float velocity[2] = {vx, vy};
    const float rotationSpeed = 3 - Rand() / 5461.1665f;
    const float rotation = Rand() / 5217.675f;
    const float scale = 1 + Rand() / 54611.664f;
    g_effectsManager.AddSprite(1, false, 0, position, nullptr, velocity, 1.0f, scale, -0.4f, rotation,
                               rotationSpeed, 0.4f, 0.1f, 0xFF5BABF5u, kEffectsLayerBackAdditive);
  }
}

// A sparkle at a random point of a target's box while it appears or leaves.
void TargetSparkle(const SpriteBox& b) {
  if (b.width <= 0 || b.height <= 0) return;
  const float vx = Rand() / 819.175f - 20;
  const float vy = Rand() / 819.175f - 20;
  const float velocity[2] = {vx, vy};
  const float x = static_cast<float>(b.x) + Rand() / (32767.0f / static_cast<float>(b.width));
  const float y = static_cast<float>(b.y) + Rand() / (32767.0f / static_cast<float>(b.height));
  const float position[2] = {x, y};
  const float rotationSpeed = 3 - Rand() / 5461.1665f;
  const float rotation = Rand() / 5217.675f;
  const float scale = 0.4f + Rand() / 40958.75f;
  const float life = 1 + Rand() / 32767.0f;
  g_effectsManager.AddSprite(1, false, 0, position, nullptr, velocity, life, scale, 0, rotation,
                             rotationSpeed, 0.4f, 0.2f, kWhite, kEffectsLayerBackAdditive);
}

// Where a piece in flight is: from its centre to its slot as its alpha a falls from 1 to 0, with a
// sideways swing.
void FlightPosition(float a, int slot, const float centre[2], float& x, float& y) {
  const float w = 40.0f * std::sin(6.2831f * a);
  x = (1 - a) * SlotX(slot) + a * centre[0] + w;
  y = (1 - a) * SlotY() + a * centre[1] + w;
}

}  // namespace

SpriteBox CBack::SceneItemBox(int item) const {
  const Composite* c = bank.GetAnimationComposite(itemAnimation, item);
  return c ? c->box : SpriteBox{0, 0, 0, 0};
}

int CBack::EnterScene(int a, int b) {
  sceneBank = a;
  sceneVariant = b;
  sceneLeft = 0;
  int chapter = 1, kind = -1;
  g_mapScene.LevelPosition(chapter, kind);

  // The picture starts enlarged and settles to its normal size.
  zoom = 1.2f;
  offsetX = focusX - 80.0f;
  offsetY = focusY - 60.0f;

  // The titles, read through the string table's checked accessor.
  const ChapterPanelRoles& layout = Panel();
  if (g_pStringTable) {
    WCHAR text[256];
    swprintf_s(text, 256, u"%s %d", GetGameString(layout.chapterWord).text, chapter);
    g_pStringTable->SetString(layout.titleString, text);
    swprintf_s(text, 256, u"%s  %d - %d", GetGameString(layout.sceneWord).text, chapter, kind + 1);
    g_pStringTable->SetString(layout.subtitleString, text);
  }
  g_board.AddTextEvent(Text, 400, 200, layout.titleString, 0, 1, 1.5f, kWhite);
  g_board.AddTextEvent(Text, 400, 240, layout.chapterWord + chapter, 1, 1, 1.5f, kWhite);
  g_board.AddTextEvent(Text, 400, 400, layout.subtitleString, 1, 1, 1.5f, kWhite);

  // The slots start complete and lose the bits of their counted items, or, in the variants that
  // start empty, gain them.
  const ChapterRuleRoles& rules = Rules();
  bool startEmpty = false;
  for (int v = 0; v < rules.emptySlotVariantCount && v < 2; ++v)
    startEmpty = startEmpty || rules.emptySlotVariants[v] == b;
  for (int k = 0; k < kSlots; ++k) {
    slotMasks[k] = startEmpty ? 0 : kSlotComplete;
    slotGlows[k] = 0;
  }
  if (b == -1) {
    pictureAnimation = 0;
    itemAnimation = 2;
    slotAnimation = 1;
  } else {
    pictureAnimation = b;
    itemAnimation = b + 6;
    slotAnimation = b + 3;
  }
  hintCharge = 0;
  highlightTimer = 0;
  panelTimer = 1;
  pausePressed = 0;
  highlightedItem = highlightedSlot = -1;

  const int result = bank.Load(a);
  if (result != 0) return result;

  // The items are the frames of the item animation; the arrays hold 50.
  const Animation* items = bank.GetAnimation(itemAnimation);
  itemCount = items ? std::min(static_cast<int>(items->frames.size()), kMaxItems) : 0;
  for (int i = 0; i < itemCount; ++i) {
    const AnimFrame* frame = bank.GetAnimationFrame(itemAnimation, i);
    const int flags = frame ? frame->extra : 0;
    itemFlags[i] = flags;
    itemAlphas[i] = VisibleAtStart(flags) ? 1.0f : 0.0f;
    // An item whose slot or bit lies outside the masks takes no part in the scene.
    itemStates[i] = ReachesMask(flags) ? 0 : -2;
    if ((flags & 1) == 0 && ReachesMask(flags)) slotMasks[SlotOf(flags)] ^= 1 << BitOf(flags);
    const SpriteBox box = SceneItemBox(i);
    itemCentres[i][0] = static_cast<float>(box.x + box.width / 2);
    itemCentres[i][1] = static_cast<float>(box.y + box.height / 2);
  }
  for (float& f : groupFades) f = 0;
  selectedSlot = -1;
  completionCounter = 0;
  return 0;
}

void CBack::UpdateScene(float dt, float time) {
  const int level = g_saveBlock[SaveSlot::Level];
  const int marker = g_saveBlock[SaveSlot::SceneMarker];

  // 1. The panel slides in during the first second; the first scene of a game then explains itself,
  // once the chapter's titles have gone: the hint's text would stand over theirs, and its window
  // holds the scene, titles and all, for as long as the player reads it.
  if (panelTimer > 0) {
    panelTimer -= dt;
    if (panelTimer <= 0) panelTimer = 0;
  }
  const int panelHint = Roles().chapterTutorial.panelHint;
  if (panelTimer <= 0 && level == 0 && marker == -1 && g_saveBlock[panelHint] == 0 &&
      !g_board.FindEvent(EventTypes().text))
    ShowHint(panelHint, 0, 1);
  // 2. The hint's highlight runs out.
  if (highlightTimer > 0) highlightTimer -= dt;
  if (highlightTimer <= 0) highlightedItem = highlightedSlot = -1;
  // 3. The hint recharges.
  if (hintCharge < kHintFull) hintCharge = std::min(kHintFull, hintCharge + dt);
  // 4. Tutorial dialogues, each once per profile.
  const ChapterTutorialRoles& tutorial = Roles().chapterTutorial;
  if (marker == -1) {
    for (int d = 0; d < tutorial.dialogueCount && d < 4; ++d) {
      if (tutorial.dialogues[d].level == level)
        g_interfaceManager.OpenDialogueOnce(tutorial.dialogues[d].dialogue);
    }
  }
  // 5. Tooltips of the pause and hint buttons; none once a hint or dialogue has opened above, in
  // this frame (the frame move holds the scene in the next ones): the buttons under a resting
  // pointer would otherwise ask for their tooltips over its text.
  if (g_interfaceManager.windows.empty()) {
    const float mx = static_cast<float>(g_mouseX), my = static_cast<float>(g_mouseY);
    const ChapterPanelRoles& layout = Panel();
    int tooltip = -1;
    if (Within(mx, my, layout.pauseCircleX, layout.pauseCircleY, 25)) tooltip = layout.pauseTooltip;
    if (Within(mx, my, layout.hintTipX, layout.hintTipY, 25)) tooltip = layout.hintTooltip;
    g_interfaceManager.ShowTooltip(tooltip);
  }
  // 6. Complete slots glow, unless selected.
  for (int k = 0; k < kSlots; ++k) {
    if (slotMasks[k] != kSlotComplete) continue;
    if (selectedSlot != k) {
      slotGlows[k] += 2 * dt;
      if (slotGlows[k] >= 1) {
        slotGlows[k] = 1;
        if (level == 0) {
          // In one scene the first slot is used at once and explained; elsewhere a hint says what
          // a complete slot is for.
          if (k == 0 && tutorial.firstSlotUseBank >= 0 && sceneBank == tutorial.firstSlotUseBank) {
            if (g_saveBlock[tutorial.firstSlotUseDialogue] == 0) {
              slotMasks[k] |= kSlotUsed;
              selectedSlot = -1;
              g_interfaceManager.OpenDialogueOnce(tutorial.firstSlotUseDialogue);
            }
          } else if (k >= tutorial.slotHintFromSlot && g_saveBlock[tutorial.slotHint] == 0) {
            QueueHint(1.0f, tutorial.slotHint, false, true);
          }
        }
      }
    } else {
      slotGlows[k] = std::max(0.0f, slotGlows[k] - 2 * dt);
    }
  }
  // 7. Changed groups fade in over a second.
  for (float& f : groupFades) {
    if (f > 0 && f < 1) f = std::min(1.0f, f + dt);
  }
  // 8. Items.
  for (int i = 0; i < itemCount; ++i) {
    const int flags = itemFlags[i];
    const int s = SlotOf(flags);
    float& alpha = itemAlphas[i];
    int& st = itemStates[i];
    if (Kind(flags) == 0) {
      if (st == 1) {
        alpha += dt;
        if (alpha >= 1) {
          alpha = 1;
          st = -2;
        }
      } else if (st == -1) {
        // The flight to its slot takes one second.
        alpha -= dt;
        if (!ReachesMask(flags)) {
          if (alpha <= 0) {
            alpha = 0;
            st = -2;
          }
          continue;
        }
        float x = 0, y = 0;
        FlightPosition(alpha, s, itemCentres[i], x, y);
        if (g_tick25ms) FlightParticles(x, y);
        if (alpha <= 0) {
          const float sx = SlotX(s);
          g_effectsManager.BurstRing(sx, SlotY(), kWhite, 25, 10, kEffectsLayerBackAdditive);
          g_effectsManager.BurstRadial(sx, SlotY(), 0xFF7ACBFFu, 25, 15, kEffectsLayerBackAdditive);
          alpha = 0;
          st = -2;
          slotMasks[s] |= 1 << BitOf(flags);
          if (slotMasks[s] == kSlotComplete) {
            g_effectsManager.BurstStar(sx, SlotY(), 0x00000004u, kEffectsLayerBoardAdditive);
            PlaySound(Panel().completeSound);
          } else {
            PlaySound(Panel().arrivalSound);
          }
        }
      }
    } else if (st == 1 || st == -1) {
      if (st == 1) {
        alpha += dt;
        if (alpha > 1) {
          alpha = 1;
          st = -2;
        }
      } else {
        alpha -= dt;
        if (alpha <= 0) {
          alpha = 0;
          st = -2;
          if (ReachesMask(flags)) slotMasks[s] |= 1 << BitOf(flags);
        }
      }
      if (g_tick25ms) {
        const SpriteBox box = SceneItemBox(i);
        TargetSparkle(box);
        TargetSparkle(box);
      }
    }
  }
  // 9. Complete slots pulse once a second.
  if (g_tick1s) {
    for (int k = 0; k < kSlots; ++k) {
      if (slotMasks[k] != kSlotComplete || selectedSlot == k) continue;
      const float position[2] = {SlotX(k), static_cast<float>(static_cast<int>(SlotY() - 80 * panelTimer))};
      g_effectsManager.AddSprite(24, false, 0, position, nullptr, nullptr, 0.5f, 1, 3, 0, 0, 0.4f, 0.2f,
                                 kWhite, kEffectsLayerBackAdditive);
    }
  }
  // 10.
  UpdateAmbientEffects(dt, time);
  // 11.
  if (g_tick1s) CheckSceneCompletion();
  // 12. Clicks.
  if (g_leftButton == 1) OnSceneClick(g_mouseX, g_mouseY);
  if (g_rightButton == 3) selectedSlot = -1;
  // 13. The scene's texts and reward live in the board's event list.
  g_board.UpdateEvents(dt);
}

void CBack::CheckSceneCompletion() {
  if (sceneLeft) return;
  int used = 0;
  for (int k = 0; k < kSlots; ++k) used += (slotMasks[k] & kSlotUsed) ? 1 : 0;
  if (used == kSlots && completionCounter == 0) {
    const bool finale = Roles().chapterScene.hasFinale;
    if (g_saveBlock[SaveSlot::SceneMarker] < 2) {
      g_board.AddTextEvent(Text, 400, 300, kDoneString, 0, 2, 2, kWhite);
      completionCounter = finale ? -1 : 1;
    } else if (finale) {
      completionCounter = 1;  // the chapter's last scene: the finale
    } else {
      // Without a finale the reward and its text come at once.
      completionCounter = 1;
      g_board.AddEvent(EventTypes().sceneItem, 400, 300, 0.785398f, 1.0f, 0, 0, 0);
      g_board.AddTextEvent(Text, 400, 160, kRewardString, 0, 1, 2, kWhite);
    }
    if (g_pSoundManager) {
      if (!g_pSoundManager->IsPlaying(kMusicWin)) g_pSoundManager->Play(kMusicWin, 0);
      if (g_pSoundManager->IsPlaying(kMusicPlay)) g_pSoundManager->Stop(kMusicPlay);
    }
  }
  // The finale assembles the great relic, one part a second, then shows the reward.
  if (Roles().chapterScene.hasFinale && completionCounter >= 1 && completionCounter <= 4) {
    const int n = completionCounter - 1;
    const Composite* part = bank.GetAnimationComposite(kFinaleAnimation, n + kFinaleFirstFrame);
    if (part) {
      g_effectsManager.BurstStar(static_cast<float>(part->box.x + part->box.width / 2),
                                 static_cast<float>(part->box.y + part->box.height / 2), kWhite,
                                 kEffectsLayerBackAdditive);
    }
    ++completionCounter;
    PlaySound(0);
    if (completionCounter > 4) {
      g_board.AddEvent(EventTypes().sceneItem, 400, 300, 0.785398f, 1.0f, 0, 0, 0);
      g_board.AddTextEvent(Text, 400, 160, kRewardString, 0, 1, 2, kWhite);
    }
  }
  // Once every text and the reward have finished: save and leave, once.
  const bool finished = Roles().chapterScene.hasFinale ? (completionCounter == 5 || completionCounter == -1)
                                                       : completionCounter == 1;
  if (finished && g_board.events.empty()) {
    sceneLeft = 1;
    int& marker = g_saveBlock[SaveSlot::SceneMarker];
    marker = marker >= 2 ? -1 : marker + 1;
    SaveProgress();
    if (g_saveBlock[SaveSlot::Level] < 95) {
      BeginTransition(5, 0, 0, kTransitionPage);
    } else {
      // The game's last scene.
      InsertHighScore(static_cast<std::uint32_t>(g_saveBlock[SaveSlot::Score]));
      ResetProgress(false);
      g_saveBlock[SaveSlot::GameCompleted] = 1;
      SaveProgress();
      BeginTransition(8, 1, 0, kTransitionPage);
    }
  }
}

bool CBack::FindSceneHint() {
  highlightedItem = highlightedSlot = -1;
  // A piece to collect, then a complete slot and its first target; or the slot first.
  const auto completeSlot = [this] {
    for (int k = 0; k < kSlots; ++k) {
      if (slotMasks[k] != kSlotComplete) continue;
      highlightedSlot = k;
      for (int i = 0; i < itemCount; ++i) {
        if (Kind(itemFlags[i]) != 0 && SlotOf(itemFlags[i]) == k) {
          highlightedItem = i;
          break;
        }
      }
      return;
    }
  };
  const bool slotFirst = Rules().hintPrefersSlot;
  if (slotFirst) {
    completeSlot();
    if (highlightedSlot >= 0) return true;
  }
  // A piece to collect, from the top item down, that no visible idle target above it covers.
  for (int i = itemCount - 1; i >= 0 && highlightedItem < 0; --i) {
    if (Kind(itemFlags[i]) != 0 || itemStates[i] != 0) continue;
    const int cx = static_cast<int>(itemCentres[i][0]), cy = static_cast<int>(itemCentres[i][1]);
    bool covered = false;
    for (int j = i + 1; j < itemCount && !covered; ++j) {
      if (Kind(itemFlags[j]) == 0 || itemStates[j] != 0 || !(itemAlphas[j] > 0)) continue;
      covered = InBox(SceneItemBox(j), cx, cy);
    }
    if (!covered) highlightedItem = i;
  }
  // Else a complete slot and its first target.
  if (highlightedItem < 0 && !slotFirst) completeSlot();
  return highlightedItem >= 0 || highlightedSlot >= 0;
}

void CBack::OnSceneClick(int x, int y) {
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  // 1. A click shortens a running highlight.
  if (highlightTimer > 0) highlightTimer = 0.1f;
  // 2. Slots: a complete slot is selected, or deselected when it already is.
  for (int k = 0; k < kSlots; ++k) {
    if (!Within(fx, fy, SlotX(k), SlotY(), 35) || slotMasks[k] != kSlotComplete) continue;
    if (selectedSlot == k) {
      selectedSlot = -1;
    } else {
      selectedSlot = k;
      PlaySound(1);
    }
    return;
  }
  // 3. The pause button; the click goes on.
  const ChapterPanelRoles& layout = Panel();
  if (Within(fx, fy, layout.pauseCircleX, layout.pauseCircleY, 25)) {
    PlaySound(1);
    pausePressed = 1;
    UiOpenPauseWindow();
    g_interfaceManager.ShowTooltip(-1);
  }
  // 4. The hint button, when charged.
  if (hintCharge >= kHintFull && Within(fx, fy, layout.hintClickX, layout.hintClickY, 25)) {
    PlaySound(1);
    g_interfaceManager.ClearTooltip();
    if (FindSceneHint()) {
      highlightTimer = 3;
      hintCharge = 0;
    } else {
      highlightTimer = 0;
    }
  }
  // 5. The topmost idle, visible item under the point takes the click.
  for (int i = itemCount - 1; i >= 0; --i) {
    if (itemStates[i] != 0 || itemAlphas[i] == 0 || !InBox(SceneItemBox(i), x, y)) continue;
    const int flags = itemFlags[i];
    if (Kind(flags) == 0 && selectedSlot == -1) {
      PlaySound(7);
      itemStates[i] = -1;
      g_effectsManager.BurstRing(itemCentres[i][0], itemCentres[i][1], kWhite, 20, 8,
                                 kEffectsLayerBackAdditive);
    } else if (Kind(flags) != 0 && selectedSlot != -1) {
      if (SlotOf(flags) != selectedSlot) {
        PlaySound(12);
        return;
      }
      PlaySound(2);
      g_effectsManager.AddSprite(11, false, 0, itemCentres[i], nullptr, nullptr, 0.7f, 3, 8, 0, 0.6f, 0.3f,
                                 0.05f, 0xFFAAAAFFu, kEffectsLayerBackAdditive);
      g_effectsManager.AddSprite(11, false, 0, itemCentres[i], nullptr, nullptr, 0.7f, 3.5f, -3, 0, -0.8f,
                                 0.3f, 0.05f, 0xFFAAAAFFu, kEffectsLayerBackAdditive);
      itemStates[i] = -1;
      slotMasks[selectedSlot] |= kSlotUsed;
      selectedSlot = -1;
      const int g = ChangedGroup(flags);
      if (g != 0) {
        for (int j = 0; j < itemCount; ++j) {
          if (OwnGroup(itemFlags[j]) != g) continue;
          itemStates[j] = itemAlphas[j] == 0 ? 1 : -1;
        }
        groupFades[g] = 0.01f;
      }
    }
    return;
  }
}

void CBack::RenderScene(float time) {
  const int marker = g_saveBlock[SaveSlot::SceneMarker];
  // 1. The picture.
  DrawFrameOf(bank, pictureAnimation, 0, 0, 0, kWhite);
  // 2. The items.
  for (int i = 0; i < itemCount; ++i) {
    if (itemAlphas[i] > 0) DrawFrameOf(bank, itemAnimation, i, 0, 0, Alpha(itemAlphas[i]));
  }
  // 3. The carried object is over a target it could be used on.
  const ChapterRuleRoles& rules = Rules();
  targetHover = 0;
  if (selectedSlot != -1) {
    for (int i = 0; i < itemCount; ++i) {
      const int flags = itemFlags[i];
      if (itemStates[i] == -2 || Kind(flags) == 0 || !VisibleAtStart(flags) ||
          (rules.targetNeedsSlot && SlotOf(flags) >= kSlots))
        continue;
      if (InBox(SceneItemBox(i), g_mouseX, g_mouseY)) targetHover = 1;
    }
  }
  // 4. The decorations of a few scenes.
  const ChapterSceneTables& tables = *Roles().chapterTables;
  for (int d = 0; d < tables.decorationCount; ++d) {
    const SceneDecoration& decoration = tables.decorations[d];
    if (OfBanks(decoration.banks, sceneBank)) {
      DrawDecoration(bank, device, decoration, decoration.banks[0] == sceneBank ? 0 : 1, marker, groupFades,
                     time);
    }
  }
  // 5. The finale's great relic, one more part each second.
  if (Roles().chapterScene.hasFinale && completionCounter > 0) {
    const int parts = std::min(completionCounter - 1, 4);
    for (int f = kFinaleFirstFrame; f < kFinaleFirstFrame + parts; ++f) {
      DrawFrameOf(bank, kFinaleAnimation, f, 0, 0, kWhite);
    }
  }
  // 6.
  DrawSlotPanel(time);
  // 7. Each piece in flight is drawn again on its way over the panel.
  for (int i = 0; i < itemCount; ++i) {
    const int flags = itemFlags[i];
    if (Kind(flags) != 0 || itemStates[i] != -1 || !(itemAlphas[i] > 0) || !ReachesMask(flags)) continue;
    const float a = itemAlphas[i];
    const float w = 40.0f * std::sin(6.2831f * a);
    const int s = SlotOf(flags);
    const float dx = (1 - a) * (SlotX(s) - itemCentres[i][0]) + w;
    const float dy = (1 - a) * (SlotY() - itemCentres[i][1]) + w;
    if (rules.flightGlowAnimation >= 0) {
      // A glow under the piece at its flight position.
      float x = 0, y = 0;
      FlightPosition(a, s, itemCentres[i], x, y);
      DrawFrameOf(g_interfaceManager.ingameBank, rules.flightGlowAnimation, rules.flightGlowFrame,
                  static_cast<int>(x), static_cast<int>(y), kWhite);
    }
    DrawFrameOf(bank, itemAnimation, i, static_cast<int>(dx), static_cast<int>(dy), kWhite);
  }
  // 8. The hint's pointer.
  if (highlightTimer > 0) {
    const float A = std::min(1.0f, 4 * std::sin(highlightTimer / 3 * 3.1415925f));
    if (highlightedSlot >= 0 && g_interfaceManager.interfaceBank.IsLoaded()) {
      const float h = static_cast<float>(highlightedSlot);
      DrawFrameTransformed(g_interfaceManager.interfaceBank, rules.slotPointerAnimation,
                           rules.slotPointerFrame, 1, -kPi / 2,
                           rules.slotPointerX0 + rules.slotPointerStep * h,
                           rules.slotPointerY + 5 * std::sin(4 * time), Alpha(A));
    }
    if (highlightedItem >= 0 && highlightedItem < itemCount && g_interfaceManager.ingameBank.IsLoaded()) {
      DrawFrameTransformed(g_interfaceManager.ingameBank, 3, rules.itemPointerFrame,
                           0.9f + 0.05f * std::sin(4 * highlightTimer), 0, itemCentres[highlightedItem][0],
                           itemCentres[highlightedItem][1], Alpha(A));
    }
  }
  // 9. The scene's particles.
  g_effectsManager.RenderSprites(kEffectsLayerBackNormal, false);
  g_effectsManager.RenderSprites(kEffectsLayerBackAdditive, true);
  // 10. The selected slot's object follows the mouse.
  if (selectedSlot != -1 && !g_interfaceManager.dimming) {
    const Composite* c = bank.GetAnimationComposite(slotAnimation, selectedSlot);
    int heldX = 0, heldY = 0;
    MouseOnScreen(&heldX, &heldY);
    DrawCompositePiece(bank, c, LastPiece(c), static_cast<float>(heldX), static_cast<float>(heldY), kWhite);
  }
  // 11.
  g_board.RenderEvents(time);
}

void CBack::DrawSlotPanel(float time) {
  const ChapterPanelRoles& L = Panel();

  const CSpriteBank& hud = g_interfaceManager.ingameBank;
  const float p = panelTimer;
  const int pauseY = static_cast<int>(static_cast<float>(L.pauseY) - 80 * p);
  const int hintY = static_cast<int>(static_cast<float>(L.hintY) - 80 * p);
  // 1. Pause button.
  DrawFrameOf(hud, L.animation, pausePressed ? L.pauseFrame + 1 : L.pauseFrame, L.pauseX, pauseY, kWhite);
  // 2. Hint button and its charge, which fills from the bottom.
  DrawFrameOf(hud, L.animation, L.hintFrame, L.hintX, hintY, kWhite);
  {
    const Composite* fill = hud.GetAnimationComposite(L.animation, L.fillFrame);
    const int h = fill ? fill->box.height : 0;
    const int k = static_cast<int>((1 - hintCharge / kHintFull) * static_cast<float>(h));
    CSpriteInstance sprite;
    sprite.Set(L.animation, L.hintX, static_cast<int>(static_cast<float>(k + L.hintY) - 80 * p));
    sprite.frame = L.fillFrame;
    sprite.DrawOffsetClipped(hud, -1, k, -1, h - k);
  }
  // 3. The panel.
  DrawFrameOf(hud, L.animation, 0, L.panelX, static_cast<int>(-80 * p), kWhite);
  const int slotY = static_cast<int>(SlotY() - 80 * p);
  // 4. Glows of the complete slots and of the charged hint button.
  BeginAdditive(device);
  for (int k = 0; k < kSlots; ++k) {
    if (slotMasks[k] != kSlotComplete) continue;
    DrawFrameTransformed(hud, L.animation, L.haloFrame, L.haloScale, time / 5, SlotX(k),
                         static_cast<float>(slotY), Alpha(slotGlows[k] * 0.7f));
  }
  if (hintCharge >= kHintFull) {
    DrawFrameOf(hud, L.animation, L.pulseFrame, L.hintX, hintY, Alpha(0.25f * std::sin(4 * time) + 0.25f));
  }
  EndAdditive(device);
  // 5. The slots: what is missing, the assembled object, or the used mark.
  for (int k = 0; k < kSlots; ++k) {
    const int x = static_cast<int>(SlotX(k));
    const Composite* c = bank.GetAnimationComposite(slotAnimation, k);
    const float fx = static_cast<float>(x), fy = static_cast<float>(slotY);
    const int badgeX = x + L.badgeDx, badgeY = slotY + L.badgeDy;
    if (!(slotMasks[k] & kSlotUsed)) {
      int missing = 0;
      if (slotMasks[k] == kSlotComplete) {
        if (selectedSlot != k) DrawCompositePiece(bank, c, LastPiece(c), fx, fy, Alpha(slotGlows[k]));
      } else {
        for (int b = 0; b < 5; ++b) {
          if (slotMasks[k] & (1 << b)) continue;
          DrawCompositePiece(bank, c, b, fx, fy, kWhite);
          ++missing;
        }
      }
      DrawFrameOf(hud, L.animation, L.badgeFrame, badgeX, badgeY, kWhite);
      if (missing == 0) {
        DrawFrameOf(hud, L.animation, L.badgeFrame + 1, badgeX, badgeY, kWhite);
      } else {
        if (g_pStringTable) {
          WCHAR text[16];
          swprintf_s(text, 16, u"%d", missing);
          g_pStringTable->SetString(L.missingString, text);
        }
        g_fonts[2].DrawString(x + L.countDx, slotY + L.countDy, L.missingString, kWhite, 9, nullptr);
      }
    } else {
      g_fonts[2].DrawString(x + L.usedDx, L.usedY, L.usedString, kWhite, kFontCentre, nullptr);
      DrawFrameOf(hud, L.animation, L.badgeFrame, badgeX, badgeY, kWhite);
      DrawFrameOf(hud, L.animation, L.badgeFrame + 1, badgeX, badgeY, kWhite);
    }
  }
}
