// Game B's values by role; see engine/edition_roles.h for what each one is.
#include "engine/edition_roles.h"

namespace {
// All 32 bits are set, so every channel of the packed colour is at its maximum. It tints the third
// combo-meter sprite; the other sprite colours are written out in hex.
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
}  // namespace

// Designated initialisers must follow the member order of the role structs in
// engine/edition_roles.h, so a new field goes at its declared place. Members left out take their
// default initialisers. The combo meter's spriteCount of 3 matches the three entries in sprites.
// Its sparkCount of 0 goes with a spark entry whose first value is -1, like the charge arrival's
// fullSprite. When a count changes, the array beside it should change with it.
const EditionRoles kOltavaRoles = {
    .stateSwitch =
        {
            .greetingString = 61,
            .greetingLineString = 62,
            .chapterLineString = 47,
            .levelLineString = 48,
            .chapterWordString = 73,
            .levelWordString = 69,
            .modeNameString = 79,
            .titleColour = 0xFFFDB727u,
            .modeNameScale = 1.5f,
            .mapBank = 23,
            .timeUpSound = -1,
            .tickingSound = -1,
            .menuShowsMap = false,
            .mapCoversBack = true,
            .levelLoadsBeforeBack = true,
            .mapResetsBackZoom = false,
            .comicsCloseWindows = false,
        },
    .results =
        {
            .removedString = 56,
            .powerUpsString = 57,
            .bestMoveString = 58,
            .totalString = 59,
            .removedLabel = 38,
            .powerUpsLabel = 39,
            .bestMoveLabel = 41,
            .scoreLabel = 35,
            .scoreString = 33,
            .totalLabel = 37,
            .totalColour = 0xFFFF8800u,
            .burstX = 600.0f,
            .burstTop = 150.0f,
            .recordsLevelMask = false,
            .labelColumn = -250.0f,
            .valueColumn = 220.0f,
            .burstColumn = 200.0f,
            .frameAnimation = 11,
            .frameX = 130,
            .frameY = 140,
            .frameWidth = 520,
            .frameHeight = 350,
            .lanternAnimation = 5,
            .tableTop = 150.0f,
            .promptString = 44,
        },
    .chargeArrival =
        {
            .atButton = true,
            .buttonX = 150.0f,
            .buttonStep = 65.0f,
            .buttonY = 570.0f,
            .fullSprite = {-1, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0u},
            .fullHint = 54,
            .glowScaleDivisor = 54611.664f,
            .glowScaleSpeed = 2.0f,
        },
    .comboMeter =
        {
            .x = 101.0f,
            .y = 507.0f,
            .spriteCount = 3,
            .sprites = {{4, 1.0f, 2.0f, -1.4f, 0.0f, 1.0f, 0.6f, 0.4f, 0xFFFF4444u},
                        {4, 1.0f, 1.5f, 1.6f, 0.0f, -0.5f, 0.6f, 0.4f, 0xFFFDB727u},
                        {24, 0.8f, 1.5f, 2.6f, 0.0f, 0.0f, 0.4f, 0.2f, kWhite}},
            .sparkCount = 0,
            .spark = {-1, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0u},
        },
    .chapterScene =
        {
            .hasFinale = false,
        },
};
