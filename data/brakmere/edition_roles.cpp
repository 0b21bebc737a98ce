// Game A's values by role; see engine/edition_roles.h for what each one is.
#include "engine/edition_roles.h"

namespace {
// Opaque ARGB colour shared by both combo meter sprites and the spark, so one edit changes all
// three.
constexpr std::uint32_t kComboBlue = 0xFF7DC0FFu;
// Feeds -kPi / 2 in the full-charge sprite row, about -1.5708; the literal has fifteen significant
// digits, but a float keeps only about seven.
constexpr float kPi = 3.14159265358979f;
}  // namespace

// Designated initializers must name members in their declared order, and any member left out takes
// its default member initializer or is value-initialized. In the results group, lanternAnimation
// is -1 where frameAnimation is 9. In chargeArrival, atButton is false and its three button values
// are 0. The combo meter's spriteCount of 2 and sparkCount of 6 sit beside two sprite entries and
// one spark row, so a count changed without its rows, or rows changed without their count, no
// longer match.
const EditionRoles kBrakmereRoles = {
    .stateSwitch =
        {
            .greetingString = 72,
            .greetingLineString = 73,
            .chapterLineString = 58,
            .levelLineString = 59,
            .chapterWordString = 84,
            .levelWordString = 80,
            .modeNameString = 90,
            .titleColour = 0xFFAADDFFu,
            .modeNameScale = 1.0f,
            .mapBank = 38,
            .timeUpSound = 17,
            .tickingSound = 29,
            .menuShowsMap = true,
            .mapCoversBack = false,
            .levelLoadsBeforeBack = false,
            .mapResetsBackZoom = true,
            .comicsCloseWindows = true,
        },
    .results =
        {
            .removedString = 67,
            .powerUpsString = 68,
            .bestMoveString = 69,
            .totalString = 70,
            .removedLabel = 45,
            .powerUpsLabel = 46,
            .bestMoveLabel = 48,
            .scoreLabel = 42,
            .scoreString = 36,
            .totalLabel = 44,
            .totalColour = 0xFFAADDFFu,
            .burstX = 580.0f,
            .burstTop = 160.0f,
            .recordsLevelMask = true,
            .labelColumn = -240.0f,
            .valueColumn = 210.0f,
            .burstColumn = 180.0f,
            .frameAnimation = 9,
            .frameX = 150,
            .frameY = 150,
            .frameWidth = 480,
            .frameHeight = 330,
            .lanternAnimation = -1,
            .tableTop = 170.0f,
            .promptString = 54,
        },
    .chargeArrival =
        {
            .atButton = false,
            .buttonX = 0.0f,
            .buttonStep = 0.0f,
            .buttonY = 0.0f,
            .fullSprite = {16, 1.0f, 3.0f, 1.4f, -kPi / 2, 0.0f, 0.5f, 0.1f, 0xFF98CDFFu},
            .fullHint = 55,
            .glowScaleDivisor = 81917.5f,
            .glowScaleSpeed = 1.4f,
        },
    .comboMeter =
        {
            .x = 100.0f,
            .y = 525.0f,
            .spriteCount = 2,
            .sprites = {{4, 1.0f, 2.0f, -1.4f, 0.0f, 1.0f, 0.6f, 0.4f, kComboBlue},
                        {4, 1.2f, 1.5f, 1.6f, 0.0f, -0.5f, 0.6f, 0.4f, kComboBlue}},
            .sparkCount = 6,
            .spark = {16, 0.5f, 3.0f, 0.6f, 0.6f, 0.0f, 0.3f, 0.1f, kComboBlue},
        },
    .chapterScene =
        {
            .hasFinale = true,
        },
};
