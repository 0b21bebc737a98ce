// Game A's chapter scene decorations and the ambient emitters of its chapter backgrounds and scenes;
// see engine/edition_roles.h for what each value is.
#include <iterator>

#include "engine/edition_roles.h"

namespace {

constexpr float kPi = 3.14159265f;

constexpr SceneDecoration kDecorations[] = {
    // The second chapter's scenes: a swaying frame, and a glow as group 4 fades in.
    {.banks = {24, 25}, .animations = {3, 11}, .frame = 1, .x = 10, .y = -10, .swayX = 0.6f, .swayY = 0.4f},
    {.banks = {24, 25},
     .animations = {12, 12},
     .frame = 0,
     .additive = true,
     .fadeGroupCount = 1,
     .fadeGroups = {4, -1},
     .fadeMarker = 0,
     .fullBefore = true},
    // The third chapter's last scene: a relic standing, and two more as groups 1 and 2 fade in.
    {.banks = {29, 29},
     .animations = {11, 11},
     .frame = 0,
     .transformed = true,
     .scale = 1,
     .rotation = -2.2f,
     .x = 418,
     .y = -130},
    {.banks = {29, 29},
     .animations = {11, 11},
     .frame = 0,
     .transformed = true,
     .scale = 1,
     .rotation = -0.58f,
     .x = 714,
     .y = 281,
     .fadeGroupCount = 1,
     .fadeGroups = {1, -1},
     .fadeMarker = 0},
    {.banks = {29, 29},
     .animations = {11, 11},
     .frame = 1,
     .transformed = true,
     .scale = 1,
     .rotation = kPi,
     .x = 295,
     .y = 538,
     .fadeGroupCount = 2,
     .fadeGroups = {1, 2},
     .fadeMarker = 0},
};

// The mill's smoke at (130, 450).
constexpr AmbientPuff kMillSlow = {130,  1820.3889f, 450, 3276.7f, 0,      1.8f, 54611.664f,
                                   0.7f, 163835.0f,  0,   -14,     -0.16f, 0.3f};
constexpr AmbientPuff kMillFast = {130,  1365.2916f, 450, 1638.35f, 0,      0.6f, 81917.5f,
                                   1.5f, 163835.0f,  0,   -50,      -0.16f, 0.2f};
// The town's chimneys, their left edges at 460 and 555.
constexpr AmbientPuff ChimneySlow(float x0) {
  return {x0, 2340.5f, 124, 3276.7f, 0, 0.8f, 163835.0f, 0.6f, 163835.0f, 0, -14, -0.2f, 0.3f};
}
constexpr AmbientPuff ChimneyFast(float x0) {
  return {x0, 1638.35f, 124, 1638.35f, 0, 0.3f, 327670.0f, 1.4f, 163835.0f, 0, -50, -0.2f, 0.2f};
}
// The glows: in the top-left corner, at the top of the town picture, rising from the water.
constexpr AmbientGlowStyle kCornerGlow = {-10, 1638.35f, -10, 1638.35f, 2, 0, 0, kPi / 4, 0x44FFFFFFu};
constexpr AmbientGlowStyle kTopGlow = {500, 1638.35f, -10, 1638.35f, 2, 0, 0, 3 * kPi / 4, 0x44FFFFFFu};
constexpr AmbientGlowStyle kRisingGlow = {334, 234.05f, 415, 0, 2, 0, -40, -kPi / 2, 0xCCFFFFFFu};

constexpr AmbientEmitter Smoke(AmbientPlace place, int bank0, int bank1, AmbientWhen when, int from,
                               int group, AmbientPuff slow, AmbientPuff fast) {
  return {.place = place,
          .banks = {bank0, bank1},
          .tick = AmbientTick::Every250ms,
          .when = when,
          .from = from,
          .group = group,
          .kind = AmbientKind::Smoke,
          .slow = slow,
          .fast = fast};
}
constexpr AmbientEmitter Glow(AmbientPlace place, int bank0, int bank1, AmbientTick tick, AmbientWhen when,
                              int from, int group, AmbientGlowStyle glow) {
  return {.place = place,
          .banks = {bank0, bank1},
          .tick = tick,
          .when = when,
          .from = from,
          .group = group,
          .kind = AmbientKind::Glow,
          .glow = glow};
}
// Pollen over the mere, x in [334, 474], y in [400, 410].
constexpr AmbientEmitter Pollen(AmbientPlace place, int bank0, int bank1, AmbientWhen when, int from,
                                int group) {
  return {.place = place,
          .banks = {bank0, bank1},
          .tick = AmbientTick::Every50ms,
          .when = when,
          .from = from,
          .group = group,
          .kind = AmbientKind::Pollen,
          .area = {334, 234.05f, 410, 3276.7f}};
}

constexpr AmbientPlace kBackground = AmbientPlace::Background;
constexpr AmbientPlace kScene = AmbientPlace::Scene;
constexpr AmbientWhen kAlways = AmbientWhen::Always;
constexpr AmbientWhen kFromMarker = AmbientWhen::FromMarker;
constexpr AmbientWhen kFromVariant = AmbientWhen::FromVariant;

constexpr AmbientEmitter kEmitters[] = {
    // The chapter backgrounds behind the board.
    Smoke(kBackground, 21, 21, kFromMarker, 2, -1, kMillSlow, kMillFast),
    Glow(kBackground, 25, 25, AmbientTick::Every500ms, kFromMarker, 1, -1, kCornerGlow),
    Glow(kBackground, 25, 25, AmbientTick::EverySecond, kFromMarker, 1, -1, kRisingGlow),
    Pollen(kBackground, 25, 25, kFromMarker, 1, -1),
    Smoke(kBackground, 33, 33, kFromMarker, 1, -1, ChimneySlow(460), ChimneyFast(460)),
    Smoke(kBackground, 33, 33, kFromMarker, 1, -1, ChimneySlow(555), ChimneyFast(555)),
    Glow(kBackground, 33, 33, AmbientTick::Every500ms, kAlways, 0, -1, kTopGlow),
    // The chapter scenes.
    Smoke(kScene, 20, 21, kFromVariant, 2, 4, kMillSlow, kMillFast),
    Glow(kScene, 24, 25, AmbientTick::Every500ms, kFromMarker, 1, 5, kCornerGlow),
    Glow(kScene, 24, 25, AmbientTick::EverySecond, kFromMarker, 1, 4, kRisingGlow),
    Pollen(kScene, 24, 25, kFromMarker, 1, 4),
    Smoke(kScene, 32, 33, kFromMarker, 1, 4, ChimneySlow(460), ChimneyFast(460)),
    Smoke(kScene, 32, 33, kFromMarker, 1, 2, ChimneySlow(555), ChimneyFast(555)),
};

}  // namespace

const ChapterSceneTables kBrakmereChapterTables = {
    .decorations = kDecorations,
    .decorationCount = static_cast<int>(std::size(kDecorations)),
    .emitters = kEmitters,
    .emitterCount = static_cast<int>(std::size(kEmitters)),
};
