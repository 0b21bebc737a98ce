#include "engine/edition_hooks.h"

// Game A takes every step with the shared routines: each hook keeps its default.
const EditionHooks kBrakmereHooks = {};
