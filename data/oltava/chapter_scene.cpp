// Game B's chapter scene decorations and the ambient emitters of its chapter backgrounds and scenes;
// see engine/edition_roles.h for what each value is.
#include <iterator>

#include "engine/edition_roles.h"

namespace {

constexpr float kPi = 3.14159265f;

constexpr SceneDecoration kDecorations[] = {
    // The first chapter's scenes: a light over the tower as group 1 fades in.
    {.banks = {6, 7},
     .animations = {3, 10},
     .frame = 0,
     .additive = true,
     .transformed = true,
     .scale = 2,
     .rotation = 0,
     .x = 160,
     .y = 40,
     .fadeGroupCount = 1,
     .fadeGroups = {1, -1},
     .fadeMarker = -1},
};

// Smoke from the tower at (134, 209), drifting right.
constexpr AmbientPuff kTowerSlow = {134,  2340.5f,   209, 3276.7f, 0,     1.6f, 54611.664f,
                                    0.6f, 163835.0f, 7,   -14,     -0.2f, 0.3f};
constexpr AmbientPuff kTowerFast = {131,  1638.35f,  204, 1638.35f, 0,     0.5f, 81917.5f,
                                    1.4f, 163835.0f, 10,  -50,      -0.2f, 0.2f};
// The cottage chimney at (165, 267).
constexpr AmbientPuff kCottageSlow = {165,  2340.5f,   267, 8191.75f, -2,    0.8f, 163835.0f,
                                      0.6f, 163835.0f, 0,   -16,      -0.1f, 0.3f};
constexpr AmbientPuff kCottageFast = {162,  1638.35f,  267, 8191.75f, -2,    0.2f, 327670.0f,
                                      1.4f, 163835.0f, 0,   -50,      -0.2f, 0.2f};
// The second chimney at (607, 185), lit from the chapter's third scene on.
constexpr AmbientPuff kMillSlow = {607,  2340.5f,   185, 3276.7f, 0,     0.8f, 163835.0f,
                                   0.6f, 163835.0f, 0,   -14,     -0.2f, 0.3f};
constexpr AmbientPuff kMillFast = {607,  1638.35f,  185, 1638.35f, 0,     0.3f, 327670.0f,
                                   1.4f, 163835.0f, 0,   -50,      -0.2f, 0.2f};
// The glows: in the top-left corner, at the top of a picture, the lamp's at (722, 65).
constexpr AmbientGlowStyle kCornerGlow = {-10, 1638.35f, -10, 1638.35f, 2, 0, 0, kPi / 4, 0x44FFFFFFu};
constexpr AmbientGlowStyle kTopGlow = {500, 1638.35f, -10, 1638.35f, 2, 0, 0, 3 * kPi / 4, 0x44FFFFFFu};
constexpr AmbientGlowStyle kLampGlow = {722 - 10, 1638.35f, 65 - 10,     1638.35f,   1.4f,
                                        0,        0,        3 * kPi / 4, 0x88FFFFFFu};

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
constexpr AmbientEmitter Glow(AmbientPlace place, int bank0, int bank1, AmbientWhen when, int from, int group,
                              AmbientGlowStyle glow) {
  return {.place = place,
          .banks = {bank0, bank1},
          .tick = AmbientTick::Every500ms,
          .when = when,
          .from = from,
          .group = group,
          .kind = AmbientKind::Glow,
          .glow = glow};
}
// Dust in the band from (190, 100) along (355, 306).
constexpr AmbientEmitter TowerDust(AmbientPlace place, int bank0, int bank1, AmbientWhen when, int from,
                                   int group) {
  return {.place = place,
          .banks = {bank0, bank1},
          .tick = AmbientTick::Every50ms,
          .when = when,
          .from = from,
          .group = group,
          .kind = AmbientKind::Dust,
          .area = {190, 100, 355, 306}};
}

constexpr AmbientPlace kBackground = AmbientPlace::Background;
constexpr AmbientPlace kScene = AmbientPlace::Scene;
constexpr AmbientWhen kAlways = AmbientWhen::Always;
constexpr AmbientWhen kFromMarker = AmbientWhen::FromMarker;
constexpr AmbientWhen kFromVariant = AmbientWhen::FromVariant;

constexpr AmbientEmitter kEmitters[] = {
    // The chapter backgrounds behind the board.
    Smoke(kBackground, 7, 7, kAlways, 0, -1, kTowerSlow, kTowerFast),
    TowerDust(kBackground, 7, 7, kAlways, 0, -1),
    Glow(kBackground, 11, 11, kAlways, 0, -1, kCornerGlow),
    Smoke(kBackground, 15, 15, kAlways, 0, -1, kCottageSlow, kCottageFast),
    Smoke(kBackground, 15, 15, kFromMarker, 2, -1, kMillSlow, kMillFast),
    Glow(kBackground, 15, 15, kAlways, 0, -1, kLampGlow),
    Glow(kBackground, 19, 19, kAlways, 0, -1, kTopGlow),
    // The chapter scenes.
    Smoke(kScene, 6, 7, kAlways, 0, -1, kTowerSlow, kTowerFast),
    TowerDust(kScene, 6, 7, kFromVariant, 0, 1),
    Glow(kScene, 10, 11, kAlways, 0, -1, kCornerGlow),
    Smoke(kScene, 14, 15, kFromMarker, 0, 1, kCottageSlow, kCottageFast),
    Smoke(kScene, 14, 15, kFromMarker, 2, 2, kMillSlow, kMillFast),
    Glow(kScene, 14, 15, kFromMarker, 0, 0, kLampGlow),
};

}  // namespace

const ChapterSceneTables kOltavaChapterTables = {
    .decorations = kDecorations,
    .decorationCount = static_cast<int>(std::size(kDecorations)),
    .emitters = kEmitters,
    .emitterCount = static_cast<int>(std::size(kEmitters)),
};
