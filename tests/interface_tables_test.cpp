// The interface's fixed tables of both games, number by number: every menu window's controls
// (type, id, position, size, string, extras as the table stores them), every hint window, every
// tooltip row and every tutorial dialogue. The expected values are written out here on their own,
// so a mistyped number in a game's tables fails one named record.
#include "engine/interface_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Record = std::vector<int>;  // type, id, x, y, width, height, string, extras (table numbers)

struct Window {
  int id, x, y;
  std::vector<Record> controls;
};

// Splits a layout table into its window header and control records, reading each record's extras
// by the type it builds. A record cut short by the table's end is kept as far as it goes.
Window Decode(const InterfaceTables& t, const int* table, int length) {
  // The first three numbers are the window's id, x and y, read before any length check, so every
  // table passed in must hold at least three numbers.
  Window w{table[0], table[1], table[2], {}};
  int i = 3;
  // Records run until a number equal to ControlType::End or the table's end, whichever comes
  // first; a row with no End marker is read to its full length.
  while (i < length && table[i] != ControlType::End) {
    const int n = table[i];
    // When the tables carry a tableTypes map, the stored type number is translated through it, and
    // numbers outside the map become -2; without a map the stored number is taken as the built
    // type itself.
    const int built = t.tableTypes ? (n >= 0 && n < t.tableTypeCount ? t.tableTypes[n] : -2) : n;
    // Each record is seven fixed numbers plus this many extras. A game A button written by
    // a::Button has 8 numbers, so its type must report one extra for the comparison to match.
    const int extras = ControlExtraCount(built);
    if (extras < 0) {
      ADD_FAILURE() << "unknown type " << n << " at " << i;
      break;
    }
    Record r;
    // Copies at most up to `length`, so a record cut off by the table's end comes back shorter
    // than 7 + extras. Text() then makes it compare unequal to the full expectation.
    for (int k = 0; k < 7 + extras && i + k < length; ++k) r.push_back(table[i + k]);
    w.controls.push_back(r);
    // Advances by the full record size even when the record was cut short, which leaves i at or
    // past length and ends the loop.
    i += 7 + extras;
  }
  return w;
}

// Turns a record into space-separated numbers, for example {0, 5, 1} into "0 5 1 ". A failed
// comparison then prints the whole record, and records of different lengths never compare equal.
std::string Text(const Record& r) {
  std::string s;
  for (int v : r) s += std::to_string(v) + " ";
  return s;
}

void ExpectWindow(const InterfaceTables& t, const WindowLayout& layout, const Window& want,
                  const char* what) {
  // Tags every failure inside with the window's name, because the same control index occurs in
  // many windows.
  SCOPED_TRACE(what);
  // An ASSERT inside a void helper returns only from this helper, so a missing table ends this
  // window's check while the test goes on to the next window.
  ASSERT_NE(layout.table, nullptr);
  const Window got = Decode(t, layout.table, layout.length);
  EXPECT_EQ(got.id, want.id);
  EXPECT_EQ(got.x, want.x);
  EXPECT_EQ(got.y, want.y);
  // The counts must agree before the loop indexes got.controls with the expected count, or the
  // index could run past the decoded records.
  ASSERT_EQ(got.controls.size(), want.controls.size());
  for (std::size_t i = 0; i < want.controls.size(); ++i)
    EXPECT_EQ(Text(got.controls[i]), Text(want.controls[i])) << "control " << i;
}

// Game A's table numbers.
namespace a {
// Game A buttons store height -1 and a tip number as their one extra, which defaults to -1.
Record Button(int id, int x, int y, int w, int str, int tip = -1) {
  return {0, id, x, y, w, -1, str, tip};
}
// The parameters take flags before font, but the record stores font first and flags last, matching
// the table's order.
Record Label(int x, int y, int w, int h, int str, int flags, int font = 1) {
  return {4, 0, x, y, w, h, str, font, flags};
}
Record Slider(int id, int x, int y, int w) {
  return {5, id, x, y, w, -1, -1};
}
Record CheckBox(int id, int x, int y, int tip) {
  return {9, id, x, y, 20, 20, -1, tip};
}
Record NameBox(int id, int x, int y, int w) {
  return {8, id, x, y, w, -1, -1};
}
// A full 800 x 600 record of type 17 that heads every windowed menu built by Standard.
const Record kDimmer = {17, 0, 0, 0, 800, 600, -1};
Record Background(int w) {
  return {16, 0, 0, 0, w, -1, -1};
}
// Every title is a zero-size label at (190, -15) with flags 2 and font 0.
Record Title(int str) {
  return Label(190, -15, 0, 0, str, 2, 0);
}
// Builds the usual control list: dimmer, a 385-wide background, the title, then the window's own
// controls in order.
std::vector<Record> Standard(int title, std::vector<Record> rest) {
  std::vector<Record> r = {kDimmer, Background(385), Title(title)};
  r.insert(r.end(), rest.begin(), rest.end());
  return r;
}
}  // namespace a

TEST(InterfaceTables, GameAMenuWindows) {
  using namespace a;
  const InterfaceTables& t = kBrakmereInterfaceTables;
  auto layout = [&](InterfaceLayout l) { return t.layouts[static_cast<int>(l)]; };
  // The menu version differs from the pause version below by its id-18 button and by controls
  // placed higher up, for example the first label at y 65 here and 70 there.
  ExpectWindow(
      t, layout(InterfaceLayout::OptionsMenu),
      {1, 220, 80,
       Standard(4,
                {Label(190, 65, 0, 0, 15, 2), Slider(2, 55, 95, 265), Label(190, 125, 0, 0, 22, 2),
                 Slider(3, 55, 155, 265), CheckBox(1, 100, 195, 16), Label(145, 195, 0, 0, 17, 1),
                 CheckBox(20, 100, 235, 17), Label(145, 235, 0, 0, 31, 1), CheckBox(21, 100, 275, 18),
                 Label(145, 275, 0, 0, 13, 1), Button(18, 60, 322, 260, 82), Button(31, 70, 370, 240, 18)})},
      "options (menu)");
  ExpectWindow(
      t, layout(InterfaceLayout::OptionsPause),
      {1, 220, 80,
       Standard(4, {Label(190, 70, 0, 0, 15, 2), Slider(2, 55, 100, 265), Label(190, 130, 0, 0, 22, 2),
                    Slider(3, 55, 160, 265), CheckBox(1, 100, 210, 16), Label(145, 210, 0, 0, 17, 1),
                    CheckBox(20, 100, 250, 17), Label(145, 250, 0, 0, 31, 1), CheckBox(21, 100, 290, 18),
                    Label(145, 290, 0, 0, 13, 1), Button(31, 70, 370, 240, 18)})},
      "options (pause)");
  // Unlike the first-profile window, this one has no dimmer, so it is written out rather than
  // built with Standard, and it has a second button.
  ExpectWindow(t, layout(InterfaceLayout::NewProfile),
               {2,
                220,
                80,
                {Background(385), Title(32), Label(50, 110, 280, 250, 14, 2), NameBox(32, 50, 230, 285),
                 Button(23, 70, 300, 240, 18), Button(31, 70, 350, 240, 21)}},
               "new profile");
  ExpectWindow(t, layout(InterfaceLayout::FirstProfile),
               {2, 220, 80,
                Standard(32, {Label(50, 110, 280, 250, 14, 2), NameBox(32, 50, 230, 285),
                              Button(23, 70, 350, 240, 18)})},
               "first profile");
  // A raw type-11 record of exactly seven numbers, so that type must decode with no extras.
  ExpectWindow(t, layout(InterfaceLayout::ProfileList),
               {3, 220, 80,
                Standard(3, {{11, 6, 60, 85, 260, 165, 25},
                             Button(7, 90, 265, 200, 23),
                             Button(8, 90, 315, 200, 24),
                             Button(4, 70, 370, 240, 18)})},
               "profile list");
  // Not built with Standard, because its background is 550 wide instead of 385.
  ExpectWindow(
      t, layout(InterfaceLayout::PauseMenu),
      {6,
       220,
       80,
       {kDimmer, Background(550), Title(27), Label(50, 80, 280, 250, 33, 2), Button(31, 80, 200, 220, 29),
        Button(33, 80, 250, 220, 11), Button(34, 80, 300, 220, 4), Button(16, 80, 350, 220, 12)}},
      "pause menu");
  // A raw type-15 record with seven numbers and no extras.
  ExpectWindow(t, layout(InterfaceLayout::HighScores),
               {7, 220, 80, Standard(11, {{15, 36, 50, 70, 280, -1, -1}, Button(31, 70, 370, 240, 18)})},
               "high scores");
  ExpectWindow(t, layout(InterfaceLayout::QuitQuestion),
               {8, 220, 80,
                Standard(12, {Label(50, 110, 280, 250, 8, 2), Button(35, 70, 290, 240, 12),
                              Button(31, 70, 340, 240, 21)})},
               "quit question");
  // Like the new-profile window, it has no dimmer, so it is written out in full.
  ExpectWindow(t, layout(InterfaceLayout::DeleteProfile),
               {11,
                220,
                80,
                {Background(385), Title(24), Label(50, 110, 280, 250, 30, 2), Button(19, 70, 290, 240, 24),
                 Button(31, 70, 340, 240, 21)}},
               "delete profile");
  // Both name messages share one layout, window 17 at (190, 160); only the label's string differs,
  // 35 for too short and 34 for taken.
  for (const auto& [l, str] :
       {std::pair{InterfaceLayout::NameTooShort, 35}, std::pair{InterfaceLayout::NameTaken, 34}})
    ExpectWindow(t, layout(l),
                 {17,
                  190,
                  160,
                  {kDimmer,
                   {10, 0, 0, 0, 420, 200, 9},
                   Label(40, 20, 340, 120, str, 10),
                   Button(28, 110, 140, 200, 18)}},
                 "name message");
  ExpectWindow(t, layout(InterfaceLayout::LeaveLevel),
               {18, 220, 80,
                Standard(12, {Label(50, 90, 280, 250, 7, 2), Button(29, 70, 290, 240, 12),
                              Button(28, 70, 340, 240, 21)})},
               "leave level");
  // The only game A window with three buttons under its label.
  ExpectWindow(t, layout(InterfaceLayout::TimedPlayQuestion),
               {27, 220, 80,
                Standard(38, {Label(50, 100, 280, 250, 39, 2), Button(38, 70, 240, 240, 41),
                              Button(37, 70, 290, 240, 40), Button(31, 70, 340, 240, 21)})},
               "timed-play question");
}

// Game B's table numbers: images for the confirmation (animation 14) and back (15) actions.
namespace b {
// Game B's button has no tip parameter; its one extra is always -1.
Record Button(int id, int x, int y, int w, int str) {
  return {0, id, x, y, w, -1, str, -1};
}
Record Label(int x, int y, int w, int h, int str, int flags, int font = 1) {
  return {4, 0, x, y, w, h, str, font, flags};
}
Record Slider(int id, int x, int y, int w) {
  return {5, id, x, y, w, -1, -1};
}
Record CheckBox(int id, int x, int y, int tip) {
  return {9, id, x, y, 20, 20, -1, tip};
}
Record NameBox(int id, int x, int y, int w) {
  return {8, id, x, y, w, -1, -1};
}
// An image's size is measured from its animation when it is built; the table holds 0.
Record Image(int id, int x, int y, int animation) {
  // Stores zero width and height, then the animation and -1 as its two extras.
  return {12, id, x, y, 0, 0, -1, animation, -1};
}
// Game B's dimmer is type 18 and its background type 17, one above game A's numbers.
const Record kDimmer = {18, 0, 0, 0, 800, 600, -1};
Record Background(int w) {
  return {17, 0, 0, 0, w, -1, -1};
}
Record Title(int str) {
  return Label(190, -15, 0, 0, str, 2, 0);
}
std::vector<Record> Standard(int title, std::vector<Record> rest) {
  std::vector<Record> r = {kDimmer, Background(385), Title(title)};
  r.insert(r.end(), rest.begin(), rest.end());
  return r;
}
// Builds both options windows. Only the menu version (credits true) gets the id-18 button, and
// both end with image 31 using animation 14.
std::vector<Record> Options(bool credits) {
  std::vector<Record> r =
      Standard(4, {Label(190, 80, 0, 0, 15, 2), Slider(2, 90, 110, 200), Label(190, 140, 0, 0, 20, 2),
                   Slider(3, 90, 170, 200), CheckBox(1, 100, 220, 15), Label(130, 215, 0, 0, 17, 1),
                   CheckBox(20, 100, 260, 16), Label(130, 255, 0, 0, 29, 1), CheckBox(21, 100, 300, 17),
                   Label(130, 295, 0, 0, 13, 1)});
  if (credits) r.push_back(Button(18, 45, 350, 190, 71));
  r.push_back(Image(31, 260, 335, 14));
  return r;
}
}  // namespace b

// Checks the same windows as game A against game B's numbers, many of whose buttons become images.
TEST(InterfaceTables, GameBMenuWindows) {
  using namespace b;
  const InterfaceTables& t = kOltavaInterfaceTables;
  auto layout = [&](InterfaceLayout l) { return t.layouts[static_cast<int>(l)]; };
  ExpectWindow(t, layout(InterfaceLayout::OptionsMenu), {1, 220, 80, Options(true)}, "options (menu)");
  ExpectWindow(t, layout(InterfaceLayout::OptionsPause), {1, 220, 80, Options(false)}, "options (pause)");
  // Confirmation and back are images using animations 14 and 15, where game A had buttons.
  ExpectWindow(t, layout(InterfaceLayout::NewProfile),
               {2,
                220,
                80,
                {Background(385), Title(30), Label(50, 90, 280, 250, 14, 2), NameBox(32, 50, 230, 285),
                 Image(23, 45, 335, 14), Image(31, 260, 335, 15)}},
               "new profile");
  ExpectWindow(
      t, layout(InterfaceLayout::FirstProfile),
      {2, 220, 80,
       Standard(30, {Label(50, 90, 280, 250, 14, 2), NameBox(32, 50, 230, 285), Image(23, 260, 335, 14)})},
      "first profile");
  ExpectWindow(t, layout(InterfaceLayout::ProfileList),
               {3, 220, 80,
                Standard(3, {{11, 6, 60, 100, 260, 160, 23},
                             Button(7, 60, 280, 170, 21),
                             Button(8, 60, 340, 170, 22),
                             Image(4, 260, 335, 14)})},
               "profile list");
  // Unlike game A's pause menu, there is no label between the title and the buttons, and the
  // buttons start at y 120.
  ExpectWindow(t, layout(InterfaceLayout::PauseMenu),
               {6,
                220,
                80,
                {kDimmer, Background(550), Title(25), Button(31, 80, 120, 220, 27),
                 Button(33, 80, 180, 220, 11), Button(34, 80, 240, 220, 4), Button(16, 80, 300, 220, 12)}},
               "pause menu");
  // Here the raw record is type 16, where game A used 15.
  ExpectWindow(t, layout(InterfaceLayout::HighScores),
               {7, 220, 80, Standard(11, {{16, 36, 50, 70, 280, -1, -1}, Image(31, 260, 335, 14)})},
               "high scores");
  ExpectWindow(
      t, layout(InterfaceLayout::QuitQuestion),
      {8, 220, 80,
       Standard(12, {Label(50, 90, 280, 250, 8, 2), Image(35, 45, 335, 14), Image(31, 260, 335, 15)})},
      "quit question");
  ExpectWindow(t, layout(InterfaceLayout::DeleteProfile),
               {11,
                220,
                80,
                {Background(385), Title(22), Label(50, 90, 280, 250, 28, 2), Image(19, 45, 335, 14),
                 Image(31, 260, 335, 15)}},
               "delete profile");
  // Same layout as game A's name messages, except the background record's string (11) and the
  // label strings 32 and 31.
  for (const auto& [l, str] :
       {std::pair{InterfaceLayout::NameTooShort, 32}, std::pair{InterfaceLayout::NameTaken, 31}})
    ExpectWindow(t, layout(l),
                 {17,
                  190,
                  160,
                  {kDimmer,
                   {10, 0, 0, 0, 420, 200, 11},
                   Label(40, 20, 340, 120, str, 10),
                   Button(28, 110, 140, 200, 18)}},
                 "name message");
  ExpectWindow(
      t, layout(InterfaceLayout::LeaveLevel),
      {18, 220, 80,
       Standard(12, {Label(50, 90, 280, 250, 7, 2), Image(29, 45, 335, 14), Image(28, 260, 335, 15)})},
      "leave level");
  // Game B has no timed-play window, so its layout slot holds a null table.
  EXPECT_EQ(layout(InterfaceLayout::TimedPlayQuestion).table, nullptr);
}

// A hint window: the text box (type 7, width 400, height -2, font 2) and the other controls.
struct Hint {
  // `box` is the text box record's id; `rest` lists the controls that follow the text box in the
  // row.
  int id, box, x, y;
  std::vector<Record> rest;
};

// Hint windows sit in one array of fixed 100-number rows. Row r is window 50 + r and shows string
// firstString + r, so in game A hint 52 is row 2 and shows string 130.
void ExpectHints(const InterfaceTables& t, int firstString, const std::vector<Hint>& hints) {
  ASSERT_EQ(t.hintWindowCount, static_cast<int>(hints.size()));
  ASSERT_EQ(t.hintRowLength, 100);
  ASSERT_EQ(t.firstHintId, 50);
  for (int r = 0; r < t.hintWindowCount; ++r) {
    const Hint& h = hints[static_cast<std::size_t>(r)];
    // Forces the expected list to run 50, 51, 52 … in order, matching the row index.
    ASSERT_EQ(h.id, 50 + r);
    // Every hint starts with a type-7 text box 400 wide, height -2, font 2.
    std::vector<Record> controls = {{7, h.box, h.x, h.y, 400, -2, firstString + r, 2}};
    controls.insert(controls.end(), h.rest.begin(), h.rest.end());
    const std::string what = "hint " + std::to_string(h.id);
    // Each row becomes a layout of length 100 whose header must read id, 0, 0.
    ExpectWindow(t, {t.hintWindows + r * t.hintRowLength, t.hintRowLength}, {h.id, 0, 0, controls},
                 what.c_str());
    // The rest of the row is padding.
    const int* row = t.hintWindows + r * t.hintRowLength;
    // Counts the numbers the decoded controls take: the 3-number header plus each record's size. A
    // hint with the 8-number text box and one 8-number arrow uses 19, so indices 19 to 99 must all
    // be -1.
    int used = 3;
    for (const Record& c : controls) used += static_cast<int>(c.size());
    // The check starts right after the last record, so the slot an end marker would take must also
    // hold -1. An ASSERT here leaves ExpectHints at the first bad number, skipping later rows.
    for (int i = used; i < t.hintRowLength; ++i) ASSERT_EQ(row[i], -1) << what << " index " << i;
  }
}

// The four coordinates fill the position and size slots, followed by string -1 and a single extra
// 0.
Record Arrow(int id, int sx, int sy, int tx, int ty) {
  return {13, id, sx, sy, tx, ty, -1, 0};
}
// A type-19 record of zero size with no extras.
Record Figure(int x, int y) {
  return {19, 0, x, y, 0, 0, -1};
}

TEST(InterfaceTables, GameAHintWindows) {
  // Shared by the six hints with box id 15, each of which has this one record after its text.
  const Record placed = Arrow(14, 0, 10, 0, 0);
  // Nineteen hints, windows 50 to 68, with strings 128 to 146.
  ExpectHints(kBrakmereInterfaceTables, 128,
              {{50, 0, 180, 300, {}},
               {51, 0, 180, 320, {}},
               {52, 0, 180, 320, {}},
               {53, 0, 180, 320, {}},
               {54, 0, 180, 320, {Arrow(0, 100, 520, 110, 510)}},
               {55, 0, 180, 320, {Arrow(14, 160, 535, 160, 525)}},
               {56, 15, 200, 50, {placed}},
               {57, 15, 200, 50, {placed}},
               {58, 15, 200, 50, {placed}},
               {59, 15, 200, 50, {placed}},
               {60, 15, 200, 50, {placed}},
               {61, 15, 200, 50, {placed}},
               {62, 0, 200, 250, {Arrow(14, 150, 90, 150, 100)}},
               {63, 0, 200, 220, {Arrow(0, 385, 130, 385, 150), Arrow(0, 385, 460, 385, 430)}},
               {64, 0, 200, 250, {Arrow(0, 680, 490, 650, 460)}},
               {65, 0, 200, 200, {}},
               {66, 0, 180, 300, {Arrow(0, 680, 490, 650, 460)}},
               {67, 0, 180, 320, {}},
               {68, 0, 180, 320, {}}});
}

TEST(InterfaceTables, GameBHintWindows) {
  const Record placed = Arrow(14, 0, 10, 0, 0);
  // Eighteen hints, windows 50 to 67, with strings 113 to 130; several of them add a Figure
  // record.
  ExpectHints(kOltavaInterfaceTables, 113,
              {{50, 0, 180, 300, {Figure(700, 330)}},
               {51, 0, 180, 320, {Figure(700, 350)}},
               {52, 0, 180, 320, {Figure(700, 350)}},
               {53, 0, 180, 320, {Arrow(0, 100, 520, 110, 510), Figure(700, 350)}},
               {54, 0, 180, 320, {Arrow(14, 150, 535, 150, 525), Figure(700, 350)}},
               {55, 15, 200, 50, {placed}},
               {56, 15, 200, 50, {placed}},
               {57, 15, 200, 50, {placed}},
               {58, 15, 200, 50, {placed}},
               {59, 15, 200, 50, {placed}},
               {60, 15, 200, 50, {placed}},
               {61, 0, 200, 250, {Arrow(14, 150, 90, 150, 100)}},
               {62, 0, 200, 220, {Arrow(0, 385, 130, 385, 150), Arrow(0, 385, 460, 385, 430)}},
               {63, 0, 200, 250, {Arrow(0, 680, 490, 650, 460)}},
               {64, 0, 200, 200, {}},
               {65, 0, 180, 300, {Arrow(0, 680, 490, 650, 460)}},
               {66, 0, 180, 320, {Figure(700, 350)}},
               {67, 0, 180, 320, {Figure(700, 350)}}});
}

// One run of consecutive tooltip rows that share a position and size.
struct Tip {
  int first, last;  // tooltip numbers
  int string;       // of the first; the rest count up
  int x, y, w, h;
};

// The runs must tile the rows 0 to count - 1 with no gap or overlap. For the game A run {4, 5, 99,
// …}, row 4 must use string 99 and row 5 string 100.
void ExpectTooltips(const InterfaceTables& t, int count, const std::vector<Tip>& tips) {
  ASSERT_EQ(t.tooltipCount, count);
  int next = 0;
  for (const Tip& k : tips) {
    // Each run must start exactly where the previous one ended.
    ASSERT_EQ(k.first, next);
    for (int n = k.first; n <= k.last; ++n) {
      SCOPED_TRACE(n);
      const TooltipRow& r = t.tooltips[n];
      EXPECT_EQ(r.stringId, k.string + n - k.first);
      EXPECT_EQ(r.x, k.x);
      EXPECT_EQ(r.y, k.y);
      EXPECT_EQ(r.width, k.w);
      EXPECT_EQ(r.height, k.h);
    }
    next = k.last + 1;
  }
  // The last run must end at count - 1, so no row goes unchecked.
  EXPECT_EQ(next, count);
}

TEST(InterfaceTables, GameATooltips) {
  // String numbers are not in row order here: row 10 uses 95, between rows 0 and 1, and rows 30
  // and 31 use 125 and 124.
  ExpectTooltips(kBrakmereInterfaceTables, 34,
                 {{0, 0, 94, 170, 30, 300, -1},
                  {1, 1, 96, 440, 400, 300, -1},
                  {2, 2, 97, 70, 100, 300, -1},
                  {3, 3, 98, 70, 300, 400, -1},
                  {4, 5, 99, 170, 30, 260, -1},
                  {6, 9, 101, 70, 300, 400, -1},
                  {10, 10, 95, 350, 300, 400, -1},
                  {11, 14, 105, 200, 350, 400, -1},
                  {15, 15, 109, 200, 400, 400, -1},
                  {16, 16, 110, 652, 265, 122, -1},
                  {17, 17, 111, 652, 305, 122, -1},
                  {18, 18, 112, 652, 345, 122, -1},
                  {19, 29, 113, -1, 200, 400, -1},
                  {30, 30, 125, -1, 200, 400, -1},
                  {31, 31, 124, -1, 200, 400, -1},
                  {32, 33, 126, -1, 150, 400, -1}});
}

TEST(InterfaceTables, GameBTooltips) {
  ExpectTooltips(kOltavaInterfaceTables, 31,
                 {{0, 0, 82, 170, 30, 300, -1},
                  {1, 1, 83, 440, 400, 300, -1},
                  {2, 2, 84, 70, 100, 300, -1},
                  {3, 3, 85, 70, 300, 400, -1},
                  {4, 5, 86, 170, 30, 260, -1},
                  {6, 9, 88, 70, 300, 400, -1},
                  {10, 13, 92, 200, 350, 400, -1},
                  {14, 14, 96, 200, 400, 400, -1},
                  {15, 15, 97, 662, 290, 112, -1},
                  {16, 16, 98, 662, 330, 112, -1},
                  {17, 17, 99, 662, 370, 112, -1},
                  {18, 28, 100, -1, 200, 400, -1},
                  {29, 30, 111, -1, 150, 400, -1}});
}

// Dialogue rows: {speaker, string} pairs ended by -2.
void ExpectDialogues(const InterfaceTables& t, const std::vector<std::vector<int>>& rows) {
  // Dialogue ids begin at 71, and the trace reports each row by that id.
  ASSERT_EQ(t.firstDialogueId, 71);
  ASSERT_EQ(t.dialogueCount, static_cast<int>(rows.size()));
  for (int r = 0; r < t.dialogueCount; ++r) {
    SCOPED_TRACE(71 + r);
    // Rows have a fixed length, dialogueRowLength, and row r starts at r times that length.
    const int* row = t.dialogues + r * t.dialogueRowLength;
    std::vector<int> got;
    // Reads pairs until a -2 or the row's end. A row {0, 232, 1, 233, 0, 234, -2, …} yields those
    // six numbers.
    for (int i = 0; i < t.dialogueRowLength && row[i] != -2; i += 2) {
      got.push_back(row[i]);
      got.push_back(row[i + 1]);
    }
    EXPECT_EQ(got, rows[static_cast<std::size_t>(r)]);
  }
}

TEST(InterfaceTables, GameADialogues) {
  // Two speakers, so every speaker number in the rows below is 0 or 1.
  EXPECT_EQ(kBrakmereInterfaceTables.speakerCount, 2);
  // Eight dialogues, 71 to 78, whose strings run without gaps from 232 to 259.
  ExpectDialogues(kBrakmereInterfaceTables, {{0, 232, 1, 233, 0, 234},
                                             {1, 235, 0, 236, 1, 237, 0, 238},
                                             {0, 239, 1, 240, 0, 241, 1, 242, 0, 243},
                                             {1, 244, 0, 245, 1, 246, 0, 247},
                                             {0, 248, 1, 249, 0, 250},
                                             {0, 251, 1, 252, 0, 253},
                                             {0, 254, 1, 255, 0, 256},
                                             {0, 257, 1, 258, 0, 259}});
}

TEST(InterfaceTables, GameBDialogues) {
  // Three speakers; the rows below use speaker numbers 0 to 2.
  EXPECT_EQ(kOltavaInterfaceTables.speakerCount, 3);
  // Twenty-nine dialogues, 71 to 99, whose strings run without gaps from 243 to 351; some rows
  // hold a single pair.
  ExpectDialogues(kOltavaInterfaceTables, {{0, 243, 1, 244, 0, 245, 1, 246, 0, 247},
                                           {1, 248, 0, 249, 2, 250, 1, 251, 0, 252, 1, 253},
                                           {2, 254, 1, 255, 2, 256, 0, 257, 2, 258},
                                           {2, 259, 0, 260, 2, 261, 0, 262},
                                           {2, 263, 1, 264, 0, 265, 2, 266, 1, 267},
                                           {2, 268, 1, 269, 2, 270, 1, 271, 0, 272},
                                           {2, 273, 0, 274, 2, 275, 1, 276},
                                           {0, 277, 2, 278, 1, 279},
                                           {0, 280, 1, 281, 2, 282},
                                           {2, 283},
                                           {0, 284},
                                           {0, 285, 2, 286, 1, 287},
                                           {1, 288, 0, 289, 1, 290, 0, 291},
                                           {2, 292},
                                           {1, 293, 0, 294, 1, 295},
                                           {2, 296, 0, 297},
                                           {1, 298, 0, 299, 2, 300, 1, 301},
                                           {0, 302, 2, 303, 1, 304, 2, 305},
                                           {2, 306, 0, 307, 2, 308},
                                           {0, 309, 1, 310, 2, 311, 0, 312},
                                           {2, 313, 1, 314, 0, 315},
                                           {2, 316, 0, 317, 1, 318},
                                           {0, 319, 2, 320, 1, 321, 2, 322, 0, 323},
                                           {1, 324, 2, 325, 0, 326, 2, 327, 1, 328},
                                           {0, 329, 2, 330, 0, 331, 1, 332, 0, 333},
                                           {0, 334, 2, 335, 1, 336, 0, 337},
                                           {0, 338, 2, 339, 1, 340, 0, 341, 1, 342},
                                           {0, 343, 2, 344, 1, 345, 0, 346},
                                           {1, 347, 2, 348, 0, 349, 1, 350, 0, 351}});
}

}  // namespace
