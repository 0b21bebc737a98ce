// Game B's chapter scene decorations and the ambient emitters of its chapter backgrounds and scenes;
// see engine/edition_roles.h for what each value is.
#include <iterator>

#include "engine/edition_roles.h"
#include "scenes/ambient_rows.h"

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
// The glows: in the top-left corner, at the top of a picture, the lamp's at (722, 65). The tower's
// dust drifts in the band from (190, 100) along (355, 306).
constexpr AmbientGlowStyle kCornerGlow = {-10, 1638.35f, -10, 1638.35f, 2, 0, 0, kPi / 4, 0x44FFFFFFu};
constexpr AmbientGlowStyle kTopGlow = {500, 1638.35f, -10, 1638.35f, 2, 0, 0, 3 * kPi / 4, 0x44FFFFFFu};
constexpr AmbientGlowStyle kLampGlow = {722 - 10, 1638.35f, 65 - 10,     1638.35f,   1.4f,
                                        0,        0,        3 * kPi / 4, 0x88FFFFFFu};

constexpr AmbientEmitter kEmitters[] = {
    // The chapter backgrounds behind the board.
    SmokeEmitter({kBackground, 7, 7, k250ms, kAlways, 0, -1}, kTowerSlow, kTowerFast),
    AreaEmitter({kBackground, 7, 7, k50ms, kAlways, 0, -1}, kDust, 190, 100, 355, 306),
    GlowEmitter({kBackground, 11, 11, k500ms, kAlways, 0, -1}, kCornerGlow),
    SmokeEmitter({kBackground, 15, 15, k250ms, kAlways, 0, -1}, kCottageSlow, kCottageFast),
    SmokeEmitter({kBackground, 15, 15, k250ms, kFromMarker, 2, -1}, kMillSlow, kMillFast),
    GlowEmitter({kBackground, 15, 15, k500ms, kAlways, 0, -1}, kLampGlow),
    GlowEmitter({kBackground, 19, 19, k500ms, kAlways, 0, -1}, kTopGlow),
    // The chapter scenes.
    SmokeEmitter({kScene, 6, 7, k250ms, kAlways, 0, -1}, kTowerSlow, kTowerFast),
    AreaEmitter({kScene, 6, 7, k50ms, kFromVariant, 0, 1}, kDust, 190, 100, 355, 306),
    GlowEmitter({kScene, 10, 11, k500ms, kAlways, 0, -1}, kCornerGlow),
    SmokeEmitter({kScene, 14, 15, k250ms, kFromMarker, 0, 1}, kCottageSlow, kCottageFast),
    SmokeEmitter({kScene, 14, 15, k250ms, kFromMarker, 2, 2}, kMillSlow, kMillFast),
    GlowEmitter({kScene, 14, 15, k500ms, kFromMarker, 0, 0}, kLampGlow),
};

}  // namespace

const ChapterSceneTables kOltavaChapterTables = {
    .decorations = kDecorations,
    .decorationCount = static_cast<int>(std::size(kDecorations)),
    .emitters = kEmitters,
    .emitterCount = static_cast<int>(std::size(kEmitters)),
};
