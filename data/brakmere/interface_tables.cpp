// Game A's window catalogue, tooltips, tutorial dialogues and hint windows.
#include "engine/interface_tables.h"

#include <array>
#include <initializer_list>

namespace brakmere {

namespace {

// clang-format off

// Record helpers: type, id, x, y, width, height, string id, then the type's extras.
#define BUTTON(id, x, y, w, str)   0, id, x, y, w, -1, str, -1
#define LABEL(x, y, w, h, str, flags) 4, 0, x, y, w, h, str, 1, flags
#define SLIDER(id, x, y, w)        5, id, x, y, w, -1, -1
#define CHECK_BOX(id, x, y, tip)   9, id, x, y, 20, 20, -1, tip
#define NAME_BOX(id, x, y, w)      8, id, x, y, w, -1, -1
#define LIST(id, x, y, w, h, str)  11, id, x, y, w, h, str
#define HIGH_SCORE_LIST(id, x, y, w) 15, id, x, y, w, -1, -1
#define FRAMED_BOX(w, h, anim)     10, 0, 0, 0, w, h, anim
#define DIMMER                     17, 0, 0, 0, 800, 600, -1
#define BACKGROUND(w)              16, 0, 0, 0, w, -1, -1
#define TITLE(str)                 4, 0, 190, -15, 0, 0, str, 0, 2
// Dimmer, window background and title: the start of most menu windows.
#define STANDARD_FRAME(str) DIMMER, BACKGROUND(385), TITLE(str)

// The options window as the main menu opens it: with the credits button.
constexpr int kOptionsMenu[] = {
    1, 220, 80, STANDARD_FRAME(4),
    LABEL(190, 65, 0, 0, 15, 2),
    SLIDER(2, 55, 95, 265),
    LABEL(190, 125, 0, 0, 22, 2),
    SLIDER(3, 55, 155, 265),
    CHECK_BOX(1, 100, 195, 16),
    LABEL(145, 195, 0, 0, 17, 1),
    CHECK_BOX(20, 100, 235, 17),
    LABEL(145, 235, 0, 0, 31, 1),
    CHECK_BOX(21, 100, 275, 18),
    LABEL(145, 275, 0, 0, 13, 1),
    BUTTON(18, 60, 322, 260, 82),
    BUTTON(31, 70, 370, 240, 18),
    -1};

// The options window as the pause window opens it: no credits button, the rows moved.
constexpr int kOptionsPause[] = {
    1, 220, 80, STANDARD_FRAME(4),
    LABEL(190, 70, 0, 0, 15, 2),
    SLIDER(2, 55, 100, 265),
    LABEL(190, 130, 0, 0, 22, 2),
    SLIDER(3, 55, 160, 265),
    CHECK_BOX(1, 100, 210, 16),
    LABEL(145, 210, 0, 0, 17, 1),
    CHECK_BOX(20, 100, 250, 17),
    LABEL(145, 250, 0, 0, 31, 1),
    CHECK_BOX(21, 100, 290, 18),
    LABEL(145, 290, 0, 0, 13, 1),
    BUTTON(31, 70, 370, 240, 18),
    -1};

// A new profile while others exist: no dimmer, with a cancel button.
constexpr int kNewProfile[] = {
    2, 220, 80, BACKGROUND(385), TITLE(32),
    LABEL(50, 110, 280, 250, 14, 2),
    NAME_BOX(32, 50, 230, 285),
    BUTTON(23, 70, 300, 240, 18),
    BUTTON(31, 70, 350, 240, 21),
    -1};

// The first profile: the player must make one.
constexpr int kFirstProfile[] = {
    2, 220, 80, STANDARD_FRAME(32),
    LABEL(50, 110, 280, 250, 14, 2),
    NAME_BOX(32, 50, 230, 285),
    BUTTON(23, 70, 350, 240, 18),
    -1};

constexpr int kProfileList[] = {
    3, 220, 80, STANDARD_FRAME(3),
    LIST(6, 60, 85, 260, 165, 25),
    BUTTON(7, 90, 265, 200, 23),
    BUTTON(8, 90, 315, 200, 24),
    BUTTON(4, 70, 370, 240, 18),
    -1};

constexpr int kPauseMenu[] = {
    6, 220, 80, DIMMER, BACKGROUND(550), TITLE(27),
    LABEL(50, 80, 280, 250, 33, 2),
    BUTTON(31, 80, 200, 220, 29),
    BUTTON(33, 80, 250, 220, 11),
    BUTTON(34, 80, 300, 220, 4),
    BUTTON(16, 80, 350, 220, 12),
    -1};

constexpr int kHighScores[] = {
    7, 220, 80, STANDARD_FRAME(11),
    HIGH_SCORE_LIST(36, 50, 70, 280),
    BUTTON(31, 70, 370, 240, 18),
    -1};

constexpr int kQuitQuestion[] = {
    8, 220, 80, STANDARD_FRAME(12),
    LABEL(50, 110, 280, 250, 8, 2),
    BUTTON(35, 70, 290, 240, 12),
    BUTTON(31, 70, 340, 240, 21),
    -1};

constexpr int kDeleteProfile[] = {
    11, 220, 80, BACKGROUND(385), TITLE(24),
    LABEL(50, 110, 280, 250, 30, 2),
    BUTTON(19, 70, 290, 240, 24),
    BUTTON(31, 70, 340, 240, 21),
    -1};

// The name message: a framed box with the message and its OK button.
#define NAME_MESSAGE(str)                \
  17, 190, 160, DIMMER,                  \
  FRAMED_BOX(420, 200, 9),               \
  LABEL(40, 20, 340, 120, str, 10),      \
  BUTTON(28, 110, 140, 200, 18),         \
  -1
constexpr int kNameTooShort[] = {NAME_MESSAGE(35)};
constexpr int kNameTaken[] = {NAME_MESSAGE(34)};

constexpr int kLeaveLevel[] = {
    18, 220, 80, STANDARD_FRAME(12),
    LABEL(50, 90, 280, 250, 7, 2),
    BUTTON(29, 70, 290, 240, 12),
    BUTTON(28, 70, 340, 240, 21),
    -1};

constexpr int kTimedPlayQuestion[] = {
    27, 220, 80, STANDARD_FRAME(38),
    LABEL(50, 100, 280, 250, 39, 2),
    BUTTON(38, 70, 240, 240, 41),
    BUTTON(37, 70, 290, 240, 40),
    BUTTON(31, 70, 340, 240, 21),
    -1};

#define LAYOUT(t) WindowLayout{t, static_cast<int>(sizeof(t) / sizeof(t[0]))}

// In InterfaceLayout order.
constexpr WindowLayout kLayouts[] = {
    LAYOUT(kOptionsMenu),   LAYOUT(kOptionsPause), LAYOUT(kNewProfile),
    LAYOUT(kFirstProfile),  LAYOUT(kProfileList),  LAYOUT(kPauseMenu),
    LAYOUT(kHighScores),    LAYOUT(kQuitQuestion), LAYOUT(kDeleteProfile),
    LAYOUT(kNameTooShort),  LAYOUT(kNameTaken),    LAYOUT(kLeaveLevel),
    LAYOUT(kTimedPlayQuestion)};
static_assert(sizeof(kLayouts) / sizeof(kLayouts[0]) == static_cast<int>(InterfaceLayout::Count));

// Hint windows 50 to 68, one row of 100 ints each (the unused rest of a row is -1): a text box
// (type 7, width 400, height fitted to its text with the confirmation image, font 2) and the
// hint's arrows (type 13, frame 0; start point, then target point).
constexpr int kHintRowLength = 100;
constexpr int kHintCount = 19;
#define HINT_TEXT(id, box, x, y) id, 0, 0, 7, box, x, y, 400, -2, 128 + (id - 50), 2
#define ARROW(id, sx, sy, tx, ty) 13, id, sx, sy, tx, ty, -1, 0

// A flat table of `Count` rows of `Length` ints; the ints a row does not give are `fill`.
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
    {HINT_TEXT(50, 0, 180, 300), -1},
    {HINT_TEXT(51, 0, 180, 320), -1},
    {HINT_TEXT(52, 0, 180, 320), -1},
    {HINT_TEXT(53, 0, 180, 320), -1},
    {HINT_TEXT(54, 0, 180, 320), ARROW(0, 100, 520, 110, 510), -1},
    {HINT_TEXT(55, 0, 180, 320), ARROW(14, 160, 535, 160, 525), -1},
    {HINT_TEXT(56, 15, 200, 50), ARROW(14, 0, 10, 0, 0), -1},
    {HINT_TEXT(57, 15, 200, 50), ARROW(14, 0, 10, 0, 0), -1},
    {HINT_TEXT(58, 15, 200, 50), ARROW(14, 0, 10, 0, 0), -1},
    {HINT_TEXT(59, 15, 200, 50), ARROW(14, 0, 10, 0, 0), -1},
    {HINT_TEXT(60, 15, 200, 50), ARROW(14, 0, 10, 0, 0), -1},
    {HINT_TEXT(61, 15, 200, 50), ARROW(14, 0, 10, 0, 0), -1},
    {HINT_TEXT(62, 0, 200, 250), ARROW(14, 150, 90, 150, 100), -1},
    {HINT_TEXT(63, 0, 200, 220), ARROW(0, 385, 130, 385, 150), ARROW(0, 385, 460, 385, 430), -1},
    {HINT_TEXT(64, 0, 200, 250), ARROW(0, 680, 490, 650, 460), -1},
    {HINT_TEXT(65, 0, 200, 200), -1},
    {HINT_TEXT(66, 0, 180, 300), ARROW(0, 680, 490, 650, 460), -1},
    {HINT_TEXT(67, 0, 180, 320), -1},
    {HINT_TEXT(68, 0, 180, 320), -1},
}, -1);

// Tooltips by number; x -1 centres the box, height -1 fits the text.
constexpr TooltipRow TooltipTable[] = {
    {94, 170, 30, 300, -1},   {96, 440, 400, 300, -1},  {97, 70, 100, 300, -1},  {98, 70, 300, 400, -1},
    {99, 170, 30, 260, -1},   {100, 170, 30, 260, -1},  {101, 70, 300, 400, -1}, {102, 70, 300, 400, -1},
    {103, 70, 300, 400, -1},  {104, 70, 300, 400, -1},  {95, 350, 300, 400, -1}, {105, 200, 350, 400, -1},
    {106, 200, 350, 400, -1}, {107, 200, 350, 400, -1}, {108, 200, 350, 400, -1}, {109, 200, 400, 400, -1},
    // The options window's check boxes: beside the window, right of the box the pointer is on, over
    // no text of the window or of the screens it opens over.
    {110, 652, 265, 122, -1}, {111, 652, 305, 122, -1}, {112, 652, 345, 122, -1},
    // 19 to 29: string = tooltip + 94.
    {113, -1, 200, 400, -1},  {114, -1, 200, 400, -1},  {115, -1, 200, 400, -1}, {116, -1, 200, 400, -1},
    {117, -1, 200, 400, -1},  {118, -1, 200, 400, -1},  {119, -1, 200, 400, -1}, {120, -1, 200, 400, -1},
    {121, -1, 200, 400, -1},  {122, -1, 200, 400, -1},  {123, -1, 200, 400, -1},
    {125, -1, 200, 400, -1},  {124, -1, 200, 400, -1},  {126, -1, 150, 400, -1}, {127, -1, 150, 400, -1},
};
static_assert(sizeof(TooltipTable) / sizeof(TooltipTable[0]) == 34);

// Tutorial dialogues 71 to 78: pairs {speaker, string id} ended by -2, rows of 20 ints.
constexpr int kDialogueRowLength = 20;
constexpr int kDialogueCount = 8;
constexpr auto DialogueTable = Rows<kDialogueCount, kDialogueRowLength>({
    {0, 232, 1, 233, 0, 234, -2},                       // 71
    {1, 235, 0, 236, 1, 237, 0, 238, -2},               // 72
    {0, 239, 1, 240, 0, 241, 1, 242, 0, 243, -2},       // 73
    {1, 244, 0, 245, 1, 246, 0, 247, -2},               // 74
    {0, 248, 1, 249, 0, 250, -2},                       // 75
    {0, 251, 1, 252, 0, 253, -2},                       // 76
    {0, 254, 1, 255, 0, 256, -2},                       // 77
    {0, 257, 1, 258, 0, 259, -2},                       // 78
}, -2);

// clang-format on

}  // namespace

}  // namespace brakmere

const InterfaceTables kBrakmereInterfaceTables = {
    brakmere::kLayouts,
    static_cast<int>(InterfaceLayout::Count),
    brakmere::HintWindowTable.data(),
    brakmere::kHintCount,
    brakmere::kHintRowLength,
    50,
    brakmere::TooltipTable,
    static_cast<int>(sizeof(brakmere::TooltipTable) / sizeof(brakmere::TooltipTable[0])),
    brakmere::DialogueTable.data(),
    brakmere::kDialogueCount,
    brakmere::kDialogueRowLength,
    71,
    2,
    157,
    167,
    nullptr,
    0,
    &kBrakmereInterfaceArt,
};
