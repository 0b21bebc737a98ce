// Game A's chapter scene decorations and the ambient emitters of its chapter backgrounds and scenes;
// see engine/edition_roles.h for what each value is.
#include <iterator>

#include "engine/edition_roles.h"
#include "scenes/ambient_rows.h"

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
// The glows: in the top-left corner, at the top of the town picture, rising from the water. The
// pollen drifts over the mere, x in [334, 474], y in [400, 410].
constexpr AmbientGlowStyle kCornerGlow = {-10, 1638.35f, -10, 1638.35f, 2, 0, 0, kPi / 4, 0x44FFFFFFu};
constexpr AmbientGlowStyle kTopGlow = {500, 1638.35f, -10, 1638.35f, 2, 0, 0, 3 * kPi / 4, 0x44FFFFFFu};
constexpr AmbientGlowStyle kRisingGlow = {334, 234.05f, 415, 0, 2, 0, -40, -kPi / 2, 0xCCFFFFFFu};

constexpr AmbientEmitter kEmitters[] = {
    // The chapter backgrounds behind the board.
    SmokeEmitter({kBackground, 21, 21, k250ms, kFromMarker, 2, -1}, kMillSlow, kMillFast),
    GlowEmitter({kBackground, 25, 25, k500ms, kFromMarker, 1, -1}, kCornerGlow),
    GlowEmitter({kBackground, 25, 25, k1s, kFromMarker, 1, -1}, kRisingGlow),
    AreaEmitter({kBackground, 25, 25, k50ms, kFromMarker, 1, -1}, kPollen, 334, 234.05f, 410, 3276.7f),
    SmokeEmitter({kBackground, 33, 33, k250ms, kFromMarker, 1, -1}, ChimneySlow(460), ChimneyFast(460)),
    SmokeEmitter({kBackground, 33, 33, k250ms, kFromMarker, 1, -1}, ChimneySlow(555), ChimneyFast(555)),
    GlowEmitter({kBackground, 33, 33, k500ms, kAlways, 0, -1}, kTopGlow),
    // The chapter scenes.
    SmokeEmitter({kScene, 20, 21, k250ms, kFromVariant, 2, 4}, kMillSlow, kMillFast),
    GlowEmitter({kScene, 24, 25, k500ms, kFromMarker, 1, 5}, kCornerGlow),
    GlowEmitter({kScene, 24, 25, k1s, kFromMarker, 1, 4}, kRisingGlow),
    AreaEmitter({kScene, 24, 25, k50ms, kFromMarker, 1, 4}, kPollen, 334, 234.05f, 410, 3276.7f),
    SmokeEmitter({kScene, 32, 33, k250ms, kFromMarker, 1, 4}, ChimneySlow(460), ChimneyFast(460)),
    SmokeEmitter({kScene, 32, 33, k250ms, kFromMarker, 1, 2}, ChimneySlow(555), ChimneyFast(555)),
};

}  // namespace

const ChapterSceneTables kBrakmereChapterTables = {
    .decorations = kDecorations,
    .decorationCount = static_cast<int>(std::size(kDecorations)),
    .emitters = kEmitters,
    .emitterCount = static_cast<int>(std::size(kEmitters)),
};
