/*
 * Shows the one-time hint windows and queues a hint to open later. Both paths refuse ids outside
 * the hint range, and both refuse a hint whose save-block flag is set unless forced. ShowHint sets
 * the flag before it opens the window, so a later call sees the hint as seen. After opening,
 * ShowHint moves the window's arrow for the two hints that point at the board. QueueHint only
 * records the request in the shell's queued-hint values, and those values hold one hint at a time.
 */
#include "engine/hints.h"

#include "board/board.h"
#include "board/board_rules.h"
#include "engine/edition_roles.h"
#include "engine/globals.h"
#include "engine/interface_manager.h"
#include "engine/interface_tables.h"
#include "engine/save_block.h"
#include "engine/shell_links.h"
#include "engine/sound_manager.h"
#include "scenes/back.h"

namespace {

constexpr int kArrowId = 14;
constexpr int kCompleteSlotMask = 31;

bool IsHintId(int id) {
  return id >= kFirstHint && id <= Roles().hintWindows.lastHint;
}

// The arrow's start and target columns (the first and third layout numbers).
void PointArrowAt(int x) {
  if (CInterfaceControl* arrow = g_interfaceManager.FindControl(kArrowId)) {
    arrow->x = x;
    // The arrow's width field holds its target column, so both columns are set to the same x.
    arrow->width = x;
  }
}

// The first power-up whose charge has reached its threshold in the board's mode, or -1.
int FirstChargedPowerUp() {
  for (int i = 0; i < kPowerUpCount; ++i) {
    float threshold = 0.0f;
    if (ChargeThreshold(g_board.mode, i, threshold) && g_board.charges[i] >= threshold) return i;
  }
  return -1;
}

// The first chapter-scene slot holding all five of its pieces, or -1.
int FirstCompleteSlot() {
  for (int k = 0; k < 4; ++k)
    if (g_back.slotMasks[k] == kCompleteSlotMask) return k;
  return -1;
}

}  // namespace

void ShowHint(int id, int force, int dims) {
  if (!IsHintId(id)) return;
  if (g_saveBlock[id] != 0 && !force) return;
  const WindowLayout layout = GetHintWindowLayout(id);
  // A hint whose layout has no table opens nothing and leaves its flag unset.
  if (!layout.table) return;

  g_interfaceManager.ClearTooltip();
  g_board.ClearSelection(true);
  g_saveBlock[id] = 1;
  g_interfaceManager.OpenWindow(layout.table, layout.length, dims != 0, true, true, true, false, 0.0f, false,
                                false, 0.0f, 0.0f);
  const HintWindowRoles& rules = Roles().hintWindows;
  if (g_pSoundManager) g_pSoundManager->Play(rules.sound, 0);

  if (id == rules.powerUpHint) {
    const int i = FirstChargedPowerUp();
    // With no charged power-up, the arrow points at the first power-up's column.
    PointArrowAt(rules.powerUpX + rules.powerUpStep * (i < 0 ? 0 : i));
  } else if (id == Roles().chapterTutorial.slotHint) {
    // At the chapter panel's first complete slot.
    const int k = FirstCompleteSlot();
    const ChapterPanelRoles& panel = Roles().chapterPanel;
    // The slot's column is computed in float and truncated. With no complete slot, the arrow
    // points at slot 0.
    PointArrowAt(static_cast<int>(panel.slotX0 + panel.slotDx * static_cast<float>(k < 0 ? 0 : k)));
  }
}

void QueueHint(float delay, int id, bool force, bool dims) {
  if (!IsHintId(id)) return;
  // A pending hint is never replaced: a second request is dropped until the first one's delay has
  // run out.
  if (g_queuedHintDelay > 0.0f) return;
  if (g_saveBlock[id] != 0 && !force) return;
  g_queuedHint = id;
  g_queuedHintDelay = delay;
  g_queuedHintForce = force ? 1 : 0;
  g_queuedHintDims = dims ? 1 : 0;
}
