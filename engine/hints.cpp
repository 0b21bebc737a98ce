#include "engine/hints.h"

#include "engine/save_block.h"
#include "engine/shell_links.h"

void QueueHint(float delay, int id, bool force, bool dims) {
  if (id < 50 || id > 68) return;
  if (g_queuedHintDelay > 0.0f) return;
  if (g_saveBlock[id] != 0 && !force) return;
  g_queuedHint = id;
  g_queuedHintDelay = delay;
  g_queuedHintForce = force ? 1 : 0;
  g_queuedHintDims = dims ? 1 : 0;
}
