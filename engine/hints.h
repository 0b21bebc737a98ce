// Hints: the small explanatory windows each profile sees once. The flag of hint h is save-block
// slot h (set when the hint is shown, saved with the progress). A hint can be shown at once or
// queued to open after a delay; the frame move counts the queued hint's delay down and shows it
// (the queue itself, g_queuedHint and its delay, force and dims values, is held with the shell's
// links, engine/shell_links.h).
#pragma once

// Hints with a window (game A 50 to 68, game B 50 to 67); the others up to 70 have a flag but
// are never shown.
constexpr int kFirstHint = 50;
constexpr int kLastHint = 68;

// Shows hint `id` now: clears the tooltip and the board's selection, sets the hint's flag, opens
// its window (dimming the screen when `dims`) and plays the hint sound; hints 55 and 62 (game B
// 54 and 61) point their arrow at the first charged power-up and the first complete
// chapter-scene slot. Nothing for an id without a window, nor, unless `force`, for a hint the
// profile has seen.
void ShowHint(int id, int force, int dims);

// Queues hint `id` (one with a window) to open after `delay` seconds. Ignored for any other id, while a
// hint is pending (its delay still above 0), and, unless `force`, when the profile has seen it.
void QueueHint(float delay, int id, bool force, bool dims);
