// Game B's window catalogue, tooltips, tutorial dialogues and hint windows, with its own control
// numbering and interface animations.
#include "engine/interface_tables.h"

#include <array>
#include <initializer_list>

namespace oltava {

namespace {

// clang-format off

// The control types as game B's tables number them.
constexpr int kTableTypes[] = {
    ControlType::Button,            // 0
    ControlType::SecondStyleButton, // 1
    ControlType::Panel,             // 2
    ControlType::ScrollBar,         // 3
    ControlType::Label,             // 4
    ControlType::Slider,            // 5
    ControlType::TextBox,           // 6
    ControlType::TextBoxAlt,        // 7
    ControlType::NameBox,           // 8
    ControlType::CheckBox,          // 9
    ControlType::FramedBox,         // 10
    ControlType::List,              // 11
    ControlType::Image,             // 12
    ControlType::Arrow,             // 13
    ControlType::CounterButton,     // 14
    ControlType::Dialogue,          // 15
    ControlType::HighScoreList,     // 16
    ControlType::WindowBackground,  // 17
    ControlType::Dimmer,            // 18
    ControlType::MorpherView,       // 19
};

// Record helpers (game B's type numbers): type, id, x, y, width, height, string id, extras.
#define BUTTON(id, x, y, w, str)      0, id, x, y, w, -1, str, -1
#define LABEL(x, y, w, h, str, flags) 4, 0, x, y, w, h, str, 1, flags
#define SLIDER(id, x, y, w)           5, id, x, y, w, -1, -1
#define CHECK_BOX(id, x, y, tip)      9, id, x, y, 20, 20, -1, tip
#define NAME_BOX(id, x, y, w)         8, id, x, y, w, -1, -1
#define LIST(id, x, y, w, h, str)     11, id, x, y, w, h, str
#define IMAGE(id, x, y, anim)         12, id, x, y, 0, 0, -1, anim, -1
#define HIGH_SCORE_LIST(id, x, y, w)  16, id, x, y, w, -1, -1
#define FRAMED_BOX(w, h, anim)        10, 0, 0, 0, w, h, anim
#define DIMMER                        18, 0, 0, 0, 800, 600, -1
#define BACKGROUND(w)                 17, 0, 0, 0, w, -1, -1
#define TITLE(str)                    4, 0, 190, -15, 0, 0, str, 0, 2
#define STANDARD_FRAME(str) DIMMER, BACKGROUND(385), TITLE(str)
// The confirmation (animation 14) and back (15) images at the foot of a window.
constexpr int kConfirm = 14;
constexpr int kBack = 15;

// The options window's rows, shared by the main menu's and the pause window's layouts.
#define OPTIONS_ROWS                   \
    LABEL(190, 80, 0, 0, 15, 2),       \
    SLIDER(2, 90, 110, 200),           \
    LABEL(190, 140, 0, 0, 20, 2),      \
    SLIDER(3, 90, 170, 200),           \
    CHECK_BOX(1, 100, 220, 15),        \
    LABEL(130, 215, 0, 0, 17, 1),      \
    CHECK_BOX(20, 100, 260, 16),       \
    LABEL(130, 255, 0, 0, 29, 1),      \
    CHECK_BOX(21, 100, 300, 17),       \
    LABEL(130, 295, 0, 0, 13, 1)

constexpr int kOptionsMenu[] = {
    1, 220, 80, STANDARD_FRAME(4),
    OPTIONS_ROWS,
    BUTTON(18, 45, 350, 190, 71),
    IMAGE(31, 260, 335, kConfirm),
    -1};

constexpr int kOptionsPause[] = {
    1, 220, 80, STANDARD_FRAME(4),
    OPTIONS_ROWS,
    IMAGE(31, 260, 335, kConfirm),
    -1};

constexpr int kNewProfile[] = {
    2, 220, 80, BACKGROUND(385), TITLE(30),
    LABEL(50, 90, 280, 250, 14, 2),
    NAME_BOX(32, 50, 230, 285),
    IMAGE(23, 45, 335, kConfirm),
    IMAGE(31, 260, 335, kBack),
    -1};

constexpr int kFirstProfile[] = {
    2, 220, 80, STANDARD_FRAME(30),
    LABEL(50, 90, 280, 250, 14, 2),
    NAME_BOX(32, 50, 230, 285),
    IMAGE(23, 260, 335, kConfirm),
    -1};

constexpr int kProfileList[] = {
    3, 220, 80, STANDARD_FRAME(3),
    LIST(6, 60, 100, 260, 160, 23),
    BUTTON(7, 60, 280, 170, 21),
    BUTTON(8, 60, 340, 170, 22),
    IMAGE(4, 260, 335, kConfirm),
    -1};

constexpr int kPauseMenu[] = {
    6, 220, 80, DIMMER, BACKGROUND(550), TITLE(25),
    BUTTON(31, 80, 120, 220, 27),
    BUTTON(33, 80, 180, 220, 11),
    BUTTON(34, 80, 240, 220, 4),
    BUTTON(16, 80, 300, 220, 12),
    -1};

constexpr int kHighScores[] = {
    7, 220, 80, STANDARD_FRAME(11),
    HIGH_SCORE_LIST(36, 50, 70, 280),
    IMAGE(31, 260, 335, kConfirm),
    -1};

constexpr int kQuitQuestion[] = {
    8, 220, 80, STANDARD_FRAME(12),
    LABEL(50, 90, 280, 250, 8, 2),
    IMAGE(35, 45, 335, kConfirm),
    IMAGE(31, 260, 335, kBack),
    -1};

constexpr int kDeleteProfile[] = {
    11, 220, 80, BACKGROUND(385), TITLE(22),
    LABEL(50, 90, 280, 250, 28, 2),
    IMAGE(19, 45, 335, kConfirm),
    IMAGE(31, 260, 335, kBack),
    -1};

#define NAME_MESSAGE(str)                \
  17, 190, 160, DIMMER,                  \
  FRAMED_BOX(420, 200, 11),              \
  LABEL(40, 20, 340, 120, str, 10),      \
  BUTTON(28, 110, 140, 200, 18),         \
  -1
constexpr int kNameTooShort[] = {NAME_MESSAGE(32)};
constexpr int kNameTaken[] = {NAME_MESSAGE(31)};

constexpr int kLeaveLevel[] = {
    18, 220, 80, STANDARD_FRAME(12),
    LABEL(50, 90, 280, 250, 7, 2),
    IMAGE(29, 45, 335, kConfirm),
    IMAGE(28, 260, 335, kBack),
    -1};

#define LAYOUT(t) WindowLayout{t, static_cast<int>(sizeof(t) / sizeof(t[0]))}

// In InterfaceLayout order; game B asks no timed-play question.
constexpr WindowLayout kLayouts[] = {
    LAYOUT(kOptionsMenu),   LAYOUT(kOptionsPause), LAYOUT(kNewProfile),
    LAYOUT(kFirstProfile),  LAYOUT(kProfileList),  LAYOUT(kPauseMenu),
    LAYOUT(kHighScores),    LAYOUT(kQuitQuestion), LAYOUT(kDeleteProfile),
    LAYOUT(kNameTooShort),  LAYOUT(kNameTaken),    LAYOUT(kLeaveLevel),
    WindowLayout{nullptr, 0}};
static_assert(sizeof(kLayouts) / sizeof(kLayouts[0]) == static_cast<int>(InterfaceLayout::Count));

// Hint windows 50 to 67, one row of 100 ints each (the unused rest of a row is -1): a text box
// (type 7, width 400, height fitted with the confirmation image, font 2), arrows (type 13, frame
// 0; start point, then target point) and the figure of the lantern spirit (type 19).
constexpr int kHintRowLength = 100;
constexpr int kHintCount = 18;
#define HINT_TEXT(id, box, x, y) id, 0, 0, 7, box, x, y, 400, -2, 113 + (id - 50), 2
#define ARROW(id, sx, sy, tx, ty) 13, id, sx, sy, tx, ty, -1, 0
#define FIGURE(x, y) 19, 0, x, y, 0, 0, -1

template <int Count, int Length>
constexpr std::array<int, Count * Length> Rows(std::initializer_list<std::initializer_list<int>> rows, int fill) {
  std::array<int, Count * Length> table{};
  for (int& v : table) v = fill;
  int r = 0;
  for (const auto& row : rows) {
    int i = 0;
    for (int v : row) table[static_cast<std::size_t>(r * Length + i++)] = v;
    ++r;
  }
  return table;
}

constexpr auto HintWindowTable = Rows<kHintCount, kHintRowLength>({
    {HINT_TEXT(50, 0, 180, 300), FIGURE(700, 330), -1},
    {HINT_TEXT(51, 0, 180, 320), FIGURE(700, 350), -1},
    {HINT_TEXT(52, 0, 180, 320), FIGURE(700, 350), -1},
    {HINT_TEXT(53, 0, 180, 320), ARROW(0, 100, 520, 110, 510), FIGURE(700, 350), -1},
    {HINT_TEXT(54, 0, 180, 320), ARROW(14, 150, 535, 150, 525), FIGURE(700, 350), -1},
    {HINT_TEXT(55, 15, 200, 50), ARROW(14, 0, 10, 0, 0), -1},
    {HINT_TEXT(56, 15, 200, 50), ARROW(14, 0, 10, 0, 0), -1},
    {HINT_TEXT(57, 15, 200, 50), ARROW(14, 0, 10, 0, 0), -1},
    {HINT_TEXT(58, 15, 200, 50), ARROW(14, 0, 10, 0, 0), -1},
    {HINT_TEXT(59, 15, 200, 50), ARROW(14, 0, 10, 0, 0), -1},
    {HINT_TEXT(60, 15, 200, 50), ARROW(14, 0, 10, 0, 0), -1},
    {HINT_TEXT(61, 0, 200, 250), ARROW(14, 150, 90, 150, 100), -1},
    {HINT_TEXT(62, 0, 200, 220), ARROW(0, 385, 130, 385, 150), ARROW(0, 385, 460, 385, 430), -1},
    {HINT_TEXT(63, 0, 200, 250), ARROW(0, 680, 490, 650, 460), -1},
    {HINT_TEXT(64, 0, 200, 200), -1},
    {HINT_TEXT(65, 0, 180, 300), ARROW(0, 680, 490, 650, 460), -1},
    {HINT_TEXT(66, 0, 180, 320), FIGURE(700, 350), -1},
    {HINT_TEXT(67, 0, 180, 320), FIGURE(700, 350), -1},
}, -1);

// Tooltips by number (string = tooltip + 82); x -1 centres the box, height -1 fits the text. The
// chapter map's tooltips (18 to 28) all stand centred, clear of the level caption, which runs up
// the bar at the left edge from x 100 to 180.
constexpr TooltipRow TooltipTable[] = {
    {82, 170, 30, 300, -1},   {83, 440, 400, 300, -1},  {84, 70, 100, 300, -1},   {85, 70, 300, 400, -1},
    {86, 170, 30, 260, -1},   {87, 170, 30, 260, -1},
    {88, 70, 300, 400, -1},   {89, 70, 300, 400, -1},   {90, 70, 300, 400, -1},   {91, 70, 300, 400, -1},
    {92, 200, 350, 400, -1},  {93, 200, 350, 400, -1},  {94, 200, 350, 400, -1},  {95, 200, 350, 400, -1},
    {96, 200, 400, 400, -1},
    // The options window's check boxes: beside the window, right of the box the pointer is on, over
    // no text of the window or of the screens it opens over.
    {97, 662, 290, 112, -1},  {98, 662, 330, 112, -1},  {99, 662, 370, 112, -1},
    {100, -1, 200, 400, -1},  {101, -1, 200, 400, -1},  {102, -1, 200, 400, -1},  {103, -1, 200, 400, -1},
    {104, -1, 200, 400, -1},  {105, -1, 200, 400, -1},  {106, -1, 200, 400, -1},  {107, -1, 200, 400, -1},
    {108, -1, 200, 400, -1},
    {109, -1, 200, 400, -1},  {110, -1, 200, 400, -1},  {111, -1, 150, 400, -1},  {112, -1, 150, 400, -1},
};
static_assert(sizeof(TooltipTable) / sizeof(TooltipTable[0]) == 31);

// Tutorial dialogues 71 to 99: pairs {speaker, string id} ended by -2, rows of 20 ints. Speaker 2
// is the lantern spirit, shown as the 3D figure.
constexpr int kDialogueRowLength = 20;
constexpr int kDialogueCount = 29;
constexpr auto DialogueTable = Rows<kDialogueCount, kDialogueRowLength>({
    {0, 243, 1, 244, 0, 245, 1, 246, 0, 247, -2},            // 71
    {1, 248, 0, 249, 2, 250, 1, 251, 0, 252, 1, 253, -2},    // 72
    {2, 254, 1, 255, 2, 256, 0, 257, 2, 258, -2},            // 73
    {2, 259, 0, 260, 2, 261, 0, 262, -2},                    // 74
    {2, 263, 1, 264, 0, 265, 2, 266, 1, 267, -2},            // 75
    {2, 268, 1, 269, 2, 270, 1, 271, 0, 272, -2},            // 76
    {2, 273, 0, 274, 2, 275, 1, 276, -2},                    // 77
    {0, 277, 2, 278, 1, 279, -2},                            // 78
    {0, 280, 1, 281, 2, 282, -2},                            // 79
    {2, 283, -2},                                            // 80
    {0, 284, -2},                                            // 81
    {0, 285, 2, 286, 1, 287, -2},                            // 82
    {1, 288, 0, 289, 1, 290, 0, 291, -2},                    // 83
    {2, 292, -2},                                            // 84
    {1, 293, 0, 294, 1, 295, -2},                            // 85
    {2, 296, 0, 297, -2},                                    // 86
    {1, 298, 0, 299, 2, 300, 1, 301, -2},                    // 87
    {0, 302, 2, 303, 1, 304, 2, 305, -2},                    // 88
    {2, 306, 0, 307, 2, 308, -2},                            // 89
    {0, 309, 1, 310, 2, 311, 0, 312, -2},                    // 90
    {2, 313, 1, 314, 0, 315, -2},                            // 91
    {2, 316, 0, 317, 1, 318, -2},                            // 92
    {0, 319, 2, 320, 1, 321, 2, 322, 0, 323, -2},            // 93
    {1, 324, 2, 325, 0, 326, 2, 327, 1, 328, -2},            // 94
    {0, 329, 2, 330, 0, 331, 1, 332, 0, 333, -2},            // 95
    {0, 334, 2, 335, 1, 336, 0, 337, -2},                    // 96
    {0, 338, 2, 339, 1, 340, 0, 341, 1, 342, -2},            // 97
    {0, 343, 2, 344, 1, 345, 0, 346, -2},                    // 98
    {1, 347, 2, 348, 0, 349, 1, 350, 0, 351, -2},            // 99
}, -2);

constexpr InterfaceArt kArt = {
    3, 4, 5, 6, 7, 10, 11, 12, 11, 50, 75, 130, 180, 14, 37, 16, 17, 2, 19, 44, 0xFFCCCC,
};

// clang-format on

}  // namespace

}  // namespace oltava

const InterfaceTables kOltavaInterfaceTables = {
    oltava::kLayouts,
    static_cast<int>(InterfaceLayout::Count),
    oltava::HintWindowTable.data(),
    oltava::kHintCount,
    oltava::kHintRowLength,
    50,
    oltava::TooltipTable,
    static_cast<int>(sizeof(oltava::TooltipTable) / sizeof(oltava::TooltipTable[0])),
    oltava::DialogueTable.data(),
    oltava::kDialogueCount,
    oltava::kDialogueRowLength,
    71,
    3,
    141,
    151,
    oltava::kTableTypes,
    static_cast<int>(sizeof(oltava::kTableTypes) / sizeof(oltava::kTableTypes[0])),
    &oltava::kArt,
};
