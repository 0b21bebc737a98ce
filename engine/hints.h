// Hints: the small explanatory windows each profile sees once. A hint can be queued to open after
// a delay; the frame move counts the delay down and shows it (the queue itself is held with the
// shell's links, engine/shell_links.h).
#pragma once

// Queues hint `id` (50 to 68) to open after `delay` seconds. Ignored for any other id, while a
// hint is pending (its delay still above 0), and, unless `force`, when the profile has seen it.
void QueueHint(float delay, int id, bool force, bool dims);
