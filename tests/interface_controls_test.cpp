// Building windows from layout tables: the completion of every control type, text boxes and lists
// that overflow, the table's end, the window list operations and game A's catalogue.
#include <functional>
#include <memory>

#include "tests/interface_test_fixture.h"

namespace {

using interface_test::InterfaceTest;

// Window at (100, 50); each case is one control record and the fields it must end with.
struct CompletionCase {
  const char* name;
  std::vector<int> record;
  std::function<void(const CInterfaceControl&)> check;
};

// Each case puts one control record after a window header for id 77 at (100, 50), so every
// position below is the record's offset plus that origin, and every size comes from the record or
// from the defaults the builder fills in for -1.
TEST_F(InterfaceTest, EachControlTypeIsCompletedFromItsRecord) {
  // String 10 is the button's caption in the first two cases; its two glyphs explain the glyph
  // count of 2 checked there.
  SetText(10, u"OK");              // 16 pixels in the test font
  SetText(11, u"aaaa bbbb cccc");  // three lines at width 40
  // The record fields are type, id, x offset, y offset, width, height, then fields whose meaning
  // depends on the type, such as string id, font, tooltip or linked control.
  const std::vector<CompletionCase> cases = {
      {"button measured and centred",
       {0, 5, 200, 10, -1, -1, 10, 7},
       [](const CInterfaceControl& c) {
         // A -1 width is measured: text 16, both end pieces of 10 and 30 more give 66.
         EXPECT_EQ(c.width, 16 + 10 + 10 + 30);
         // Centred on the record's point: 100 + 200 = 300, less half of 66, gives 267.
         EXPECT_EQ(c.x, 300 - 66 / 2);
         EXPECT_EQ(c.y, 60);
         EXPECT_EQ(c.height, 30);
         EXPECT_EQ(c.leftWidth, 10);
         EXPECT_EQ(c.rightWidth, 10);
         EXPECT_EQ(c.rightHeight, 30);
         EXPECT_EQ(c.tooltip, 7);
         EXPECT_EQ(c.animation, 0);
         EXPECT_EQ(c.glyphCount, 2);
       }},
      {"button with a width keeps its left edge",
       {0, 5, 200, 10, 120, -1, 10, -1},
       [](const CInterfaceControl& c) {
         // A given width of 120 leaves no centring, so x stays at 100 + 200.
         EXPECT_EQ(c.x, 300);
         EXPECT_EQ(c.width, 120);
         EXPECT_EQ(c.tooltip, -1);
       }},
      {"band", {1, 0, 0, 0, 0, 80, -1}, [](const CInterfaceControl& c) { EXPECT_EQ(c.height, 80); }},
      {"panel defaults",
       {2, 0, 0, 0, -1, -1, -1},
       [](const CInterfaceControl& c) {
         // Both sizes of -1 fall back to 250 by 200.
         EXPECT_EQ(c.width, 250);
         EXPECT_EQ(c.height, 200);
       }},
      {"scroll bar",
       {3, 4, 10, 20, -1, -1, -1, 9},
       [](const CInterfaceControl& c) {
         EXPECT_EQ(c.height, 200);
         EXPECT_EQ(c.width, 16);
         // With height -1 the bar takes 200; its range is 200 minus the thumb of 30 and the two
         // 16-pixel ends, 138.
         EXPECT_EQ(c.thumbHeight, 30);
         EXPECT_EQ(c.leftHeight, 16);
         EXPECT_EQ(c.rightHeight, 16);
         EXPECT_EQ(c.maximum, 200 - 30 - 16 - 16);
         // The eighth field names the control the bar scrolls.
         EXPECT_EQ(c.linkedControlId, 9);
         EXPECT_EQ(c.animation, 16);
       }},
      {"one-line label",
       {4, 0, 10, 20, 0, 50, 10, 1, 2},
       [](const CInterfaceControl& c) {
         // A wrap width of 0 leaves the label at 0 by 0 even though its height field is 50.
         EXPECT_EQ(c.width, 0);
         EXPECT_EQ(c.height, 0);
         EXPECT_EQ(c.font, 1);
         EXPECT_EQ(c.flags, 2);
       }},
      {"wrapped label takes its text's height",
       {4, 0, 10, 20, 40, 0, 11, 2, 9},
       [](const CInterfaceControl& c) {
         EXPECT_EQ(c.width, 40);
         // At width 40 string 11 breaks into three lines of 16 pixels, so the asked height of 0
         // becomes 48.
         EXPECT_EQ(c.height, 3 * 16);
         EXPECT_EQ(c.font, 2);
       }},
      {"slider",
       {5, 2, 10, 20, -1, -1, -1},
       [](const CInterfaceControl& c) {
         EXPECT_EQ(c.width, 100);
         EXPECT_EQ(c.height, 20);
         EXPECT_EQ(c.thumbWidth, 12);
         // 100 - 12 - 10 - 10 = 68; the next case's width of 25 would give 25 - 22 - 10 = -7,
         // which is held at 0.
         EXPECT_EQ(c.maximum, 100 - 12 - 10 - 10);
         EXPECT_EQ(c.animation, 1);
       }},
      {"slider narrower than its pieces has maximum 0",
       {5, 2, 10, 20, 25, -1, -1},
       [](const CInterfaceControl& c) { EXPECT_EQ(c.maximum, 0); }},
      {"text box that fits",
       {6, 8, 10, 20, 200, -1, 10, 1},
       [](const CInterfaceControl& c) {
         // Height -1 fits the one 16-pixel line plus 2, and a text that fits has no scroll range.
         EXPECT_EQ(c.height, 16 + 2);
         EXPECT_EQ(c.maximum, 0);
         EXPECT_EQ(c.font, 1);
         EXPECT_EQ(c.textRect.left, 110);
         // The text rectangle starts at the box's left edge, 110, and ends at its bottom, 70 + 18.
         EXPECT_EQ(c.textRect.bottom, 70 + 18);
       }},
      {"text box without text",
       {7, 8, 10, 20, 200, 50, -1, 2},
       [](const CInterfaceControl& c) {
         // With string -1 the given height of 50 stays and no glyphs are laid out.
         EXPECT_EQ(c.height, 50);
         EXPECT_EQ(c.maximum, 0);
         EXPECT_EQ(c.glyphCount, 0);
       }},
      {"name box",
       {8, 32, 10, 20, -1, -1, -1},
       [](const CInterfaceControl& c) {
         // A name box ignores -1 sizes and takes 64 by 24 with 6-pixel ends.
         EXPECT_EQ(c.width, 64);
         EXPECT_EQ(c.height, 24);
         EXPECT_EQ(c.leftWidth, 6);
         EXPECT_EQ(c.rightWidth, 6);
         EXPECT_EQ(c.animation, 4);
         // Both buffers hold 11 entries; the text starts empty and the last glyph entry holds
         // 0xFFFF.
         ASSERT_EQ(c.textBuffer.size(), 11u);
         ASSERT_EQ(c.glyphBuffer.size(), 11u);
         EXPECT_EQ(c.textBuffer[0], 0);
         EXPECT_EQ(c.glyphBuffer[10], 0xFFFF);
         EXPECT_EQ(c.glyphCount, 0);
       }},
      {"check box",
       {9, 1, 10, 20, 5, 5, -1, 16},
       [](const CInterfaceControl& c) {
         // The 5 by 5 in the record is replaced by a fixed 20 by 20, and the box starts unchecked.
         EXPECT_EQ(c.width, 20);
         EXPECT_EQ(c.height, 20);
         EXPECT_EQ(c.tooltip, 16);
         EXPECT_EQ(c.checked, 0);
       }},
      {"framed box",
       {10, 0, 0, 0, 420, 200, 9},
       [](const CInterfaceControl& c) {
         EXPECT_EQ(c.width, 420);
         EXPECT_EQ(c.stringId, 9);
       }},
      {"image takes its frame's size",
       {12, 39, 10, 20, 1, 1, -1, 12, 3},
       [](const CInterfaceControl& c) {
         // Width and height of 1 are replaced by the 40 by 40 size of frame 12.
         EXPECT_EQ(c.width, 40);
         EXPECT_EQ(c.height, 40);
         EXPECT_EQ(c.animation, 12);
         EXPECT_EQ(c.tooltip, 3);
       }},
      {"arrow with the default target",
       {13, 14, 10, 20, -1, -1, -1, 0},
       [](const CInterfaceControl& c) {
         // An arrow keeps its target point in width and height: the default of (100, 0) shifted by
         // the window origin gives 200 and 50.
         EXPECT_EQ(c.x, 110);
         EXPECT_EQ(c.width, 100 + 100);
         EXPECT_EQ(c.height, 0 + 50);
       }},
      {"arrow target moves with the window",
       {13, 14, 10, 20, 30, 40, -1, 2},
       [](const CInterfaceControl& c) {
         // A given target of (30, 40) is shifted the same way, to 130 and 90.
         EXPECT_EQ(c.width, 130);
         EXPECT_EQ(c.height, 90);
         EXPECT_EQ(c.flags, 2);
       }},
      {"high-score list",
       {15, 36, 50, 70, 280, -1, 4},
       [](const CInterfaceControl& c) {
         EXPECT_EQ(c.stringId, 4);
         // The list starts with no scroll position.
         EXPECT_EQ(c.normalisedValue, 0.0f);
       }},
      {"window background",
       {16, 0, 0, 0, 385, -1, -1},
       [](const CInterfaceControl& c) {
         // An asked width of 385 ends as 380, and height -1 becomes 440.
         EXPECT_EQ(c.width, 380);
         EXPECT_EQ(c.height, 440);
       }},
      {"window background with a height",
       {16, 0, 0, 0, 385, 300, -1},
       [](const CInterfaceControl& c) { EXPECT_EQ(c.height, 300); }},
      {"dimmer",
       {17, 0, 0, 0, 800, 600, -1},
       [](const CInterfaceControl& c) {
         EXPECT_EQ(c.x, 100);
         EXPECT_EQ(c.width, 800);
       }},
  };
  // One window per case, each built from a header plus the case's record.
  for (const CompletionCase& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<int> t = {77, 100, 50};
    t.insert(t.end(), k.record.begin(), k.record.end());
    CInterfaceWindow* w = Open(t);
    ASSERT_EQ(w->controls.size(), 1u);
    const CInterfaceControl& c = *w->controls[0];
    EXPECT_EQ(c.type, k.record[0]);
    EXPECT_EQ(c.id, k.record[1]);
    // Every control starts with no state flags set.
    EXPECT_EQ(c.stateFlags, 0);
    // A measured button is centred, so its x is not the plain offset; the first button case checks
    // it instead.
    if (c.type != ControlType::Button) {
      EXPECT_EQ(c.x, 100 + k.record[2]);
    }
    EXPECT_EQ(c.y, 50 + k.record[3]);
    k.check(c);
  }
}

TEST_F(InterfaceTest, TextBoxTooTallGetsAScrollBarAndHeightMinusTwoAConfirmationImage) {
  // Ten words at width 60 give ten lines, 160 pixels, against a box 100 high.
  SetText(12, u"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj");  // one word per line at width 60
  // Text box id 8 at offset (10, 20), 60 by 100, string 12, font 1.
  CInterfaceWindow* w = Open({77, 100, 50, 6, 8, 10, 20, 60, 100, 12, 1});
  // The scroll bar is added ahead of the box it serves.
  ASSERT_EQ(w->controls.size(), 2u);
  const CInterfaceControl& bar = *w->controls[0];
  const CInterfaceControl& box = *w->controls[1];
  EXPECT_EQ(bar.type, ControlType::ScrollBar);
  EXPECT_EQ(bar.id, 0);
  EXPECT_EQ(bar.linkedControlId, 8);
  // The bar sits inside the box's right edge: 110 + 60 - 16 = 154.
  EXPECT_EQ(bar.x, 110 + 60 - 16);
  EXPECT_EQ(bar.y, 70);
  EXPECT_EQ(bar.height, 100);
  EXPECT_EQ(bar.thumbHeight, 30);
  // 100 - 30 - 32 = 38.
  EXPECT_EQ(bar.maximum, 100 - 30 - 32);
  EXPECT_EQ(box.type, ControlType::TextBox);
  // The box gives up the bar's 16 pixels and 7 more: 60 - 23 = 37.
  EXPECT_EQ(box.width, 60 - 16 - 7);
  EXPECT_EQ(box.textRect.right, 110 + 37);
  // The scroll range is the text's height past the box: 160 - 100 = 60.
  EXPECT_EQ(box.maximum, 10 * 16 - 100);

  // Height -2 fits its text with 30 pixels to spare and puts the confirmation image under it.
  SetText(10, u"OK");
  // Type 7 with height -2, string 10 and font 2.
  w = Open({78, 100, 50, 7, 8, 10, 20, 200, -2, 10, 2});
  ASSERT_EQ(w->controls.size(), 2u);
  EXPECT_EQ(w->controls[0]->type, ControlType::TextBoxAlt);
  // One line of 16 plus the 30 spare pixels.
  EXPECT_EQ(w->controls[0]->height, 16 + 30);
  const CInterfaceControl& image = *w->controls[1];
  EXPECT_EQ(image.type, ControlType::Image);
  EXPECT_EQ(image.id, kConfirmImageId);
  EXPECT_EQ(image.animation, 12);
  EXPECT_EQ(image.tooltip, -1);
  // The 40-pixel image is centred on the box's right edge and moved 8 right: 310 - 20 + 8 = 298.
  EXPECT_EQ(image.x, 110 + 200 - 40 / 2 + 8);
  // It starts 8 pixels under the text line: 70 + 16 + 8.
  EXPECT_EQ(image.y, 70 + 16 + 8);
}

TEST_F(InterfaceTest, ListOneLineOverGetsAScrollBarAndNarrows) {
  SetText(13, u"r0\nr1\nr2");
  // List id 6, 100 by 60, string 13; three rows take 3 * 16 + 10 = 58, which fits in 60.
  CInterfaceWindow* w = Open({77, 100, 50, 11, 6, 10, 20, 100, 60, 13});
  ASSERT_EQ(w->controls.size(), 1u);
  EXPECT_EQ(w->controls[0]->maximum, 0);
  EXPECT_EQ(w->controls[0]->width, 100);
  EXPECT_EQ(w->controls[0]->font, 1);

  // Four rows take 74, past 60, so the list gets a scroll bar.
  SetText(13, u"r0\nr1\nr2\nr3");
  w = Open({78, 100, 50, 11, 6, 10, 20, 100, 60, 13});
  ASSERT_EQ(w->controls.size(), 2u);
  const CInterfaceControl& bar = *w->controls[0];
  const CInterfaceControl& list = *w->controls[1];
  EXPECT_EQ(bar.type, ControlType::ScrollBar);
  EXPECT_EQ(bar.linkedControlId, 6);
  // The list's bar reaches 10 pixels above and below it, so it is 80 high.
  EXPECT_EQ(bar.y, 70 - 10);
  EXPECT_EQ(bar.height, 60 + 20);
  EXPECT_EQ(bar.thumbHeight, 24);  // the list's thumb is measured from frame 5
  // 80 - 24 - 32 = 24.
  EXPECT_EQ(bar.maximum, 80 - 24 - 32);
  // It stands 5 pixels past the narrowed list: 110 + 84 + 5.
  EXPECT_EQ(bar.x, 110 + 100 - 16 + 5);
  EXPECT_EQ(list.width, 100 - 16);
  EXPECT_EQ(list.textRect.right, 110 + 84);
  // The range is 74 - 60 = 14.
  EXPECT_EQ(list.maximum, 4 * 16 + 10 - 60);
}

TEST_F(InterfaceTest, ReadingStopsAtTheEndMarkAndAtTheTableEnd) {
  // A button record is 8 ints and a label record 9.
  const std::vector<int> button = {0, 5, 10, 10, 100, -1, -1, -1};
  const std::vector<int> label = {4, 0, 10, 40, 0, 0, -1, 1, 0};
  struct Case {
    const char* name;
    std::vector<std::vector<int>> parts;
    std::size_t controls;
  };
  // Reading stops at a -1 type, at the table's end, at a record cut short anywhere and at an
  // unknown type, keeping only the controls read before it.
  const std::vector<Case> cases = {
      {"ends right after the last record", {button, label}, 2},
      {"end mark before the table end", {button, {-1}, label}, 1},
      {"last record cut short", {button, {4, 0, 10, 40, 0, 0, -1, 1}}, 1},
      {"record cut inside its fixed part", {button, {0, 5, 1}}, 1},
      {"unknown type", {button, {99, 0, 0, 0, 0, 0, 0}, label}, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Window 60 at the origin.
    std::vector<int> t = {60, 0, 0};
    for (const auto& p : k.parts) t.insert(t.end(), p.begin(), p.end());
    // An exact-size copy, so that reading past the end would be caught.
    std::unique_ptr<int[]> exact(new int[t.size()]);
    std::copy(t.begin(), t.end(), exact.get());
    // The length passed is the copy's exact size, so the builder must stop by count as well as by
    // the end mark.
    CInterfaceWindow* w = ui.OpenWindow(exact.get(), static_cast<int>(t.size()), false, true, false, false,
                                        false, 0.0f, false, false, 0.0f, 0.0f);
    EXPECT_EQ(w->controls.size(), k.controls);
  }
}

TEST_F(InterfaceTest, FindWindowSearchesBottomUpAndFindControlTopDown) {
  // Two windows share id 5 and each holds a button with id 31; window 9 holds no controls.
  CInterfaceWindow* lower = Open({5, 0, 0, 0, 31, 0, 0, 50, -1, -1, -1});
  CInterfaceWindow* upper = Open({5, 10, 0, 0, 31, 0, 0, 50, -1, -1, -1});
  Open({9, 0, 0, -1});
  // The first window opened wins for a window id, while the last opened wins for a control id.
  EXPECT_EQ(ui.FindWindow(5), lower);
  EXPECT_EQ(ui.FindControl(31), upper->controls[0]);
  EXPECT_EQ(ui.FindWindow(4), nullptr);
  EXPECT_EQ(ui.FindControl(32), nullptr);
}

TEST_F(InterfaceTest, ClosingMarksWindowsAndTheUpdateRemovesThem) {
  CInterfaceWindow* a = Open({1, 0, 0, -1}, true);
  CInterfaceWindow* b = Open({2, 0, 0, -1}, true);
  // A third window opened without input; it is topmost but not the top input window.
  CInterfaceWindow* plain = ui.OpenWindow(std::vector<int>{3, 0, 0, -1}.data(), 4, false, false, false, false,
                                          false, 0.0f, false, false, 0.0f, 0.0f);
  EXPECT_EQ(ui.TopInputWindow(), b);
  // Half a second finishes the fade-in to full alpha.
  ui.Update(0.5f, 0.0);  // both faded in
  EXPECT_EQ(b->drawAlpha, 1.0f);

  // An unknown id marks nothing.
  ui.CloseWindow(42, false);  // no such window
  EXPECT_FALSE(a->closing || b->closing || plain->closing);

  // The topmost window not yet closing is the one without input; then b, which stays the top
  // input window while it fades out.
  ui.CloseTop();
  EXPECT_TRUE(plain->closing);
  ui.CloseTop();
  EXPECT_TRUE(b->closing);
  EXPECT_EQ(ui.TopInputWindow(), b);
  // A window with no fade-out goes at the next update; b still fades.
  ui.Update(0.1f, 0.0);
  ASSERT_EQ(ui.windows.size(), 2u);  // plain had no fade-out and is gone
  EXPECT_EQ(ui.TopInputWindow(), b);
  // Another second ends b's fade, leaving only a.
  for (int i = 0; i < 10; ++i) ui.Update(0.1f, 0.0);
  ASSERT_EQ(ui.windows.size(), 1u);
  EXPECT_EQ(ui.TopInputWindow(), a);

  // CloseWindow with no fade-out and CloseAll(true) remove at the next update.
  Open({4, 0, 0, -1}, true);
  // Without a fade-out, a goes at the next update even though it fades in.
  ui.CloseWindow(1, false);
  ui.Update(0.0f, 0.0);
  ASSERT_EQ(ui.windows.size(), 1u);
  EXPECT_EQ(ui.windows[0]->id, 4);
  // Closing everything and updating leaves no windows and no input window.
  ui.CloseAll(true);
  ui.Update(0.0f, 0.0);
  EXPECT_TRUE(ui.windows.empty());
  EXPECT_EQ(ui.TopInputWindow(), nullptr);
}

TEST_F(InterfaceTest, MoveByAndMoveToShiftTheControlsButNotArrowTargets) {
  // Window 1 at (100, 50) holds a button at offset (10, 10) and an arrow with target (20, 30).
  CInterfaceWindow* w = Open({1, 100, 50, 0, 5, 10, 10, 100, -1, -1, -1, 13, 0, 0, 0, 20, 30, -1, 0});
  w->MoveBy(5, -5);
  EXPECT_EQ(w->x, 105);
  EXPECT_EQ(w->controls[0]->x, 115);
  EXPECT_EQ(w->controls[0]->y, 55);
  // 20 + 100 stays 120 after the move.
  EXPECT_EQ(w->controls[1]->width, 120);  // the arrow's target stays
  w->MoveTo(0, 0);
  // MoveTo(0, 0) shifts by (-105, -45): the button goes from 115 to 10 and the arrow from 105 to
  // 0.
  EXPECT_EQ(w->controls[0]->x, 10);
  EXPECT_EQ(w->controls[1]->x, 0);
}

TEST_F(InterfaceTest, SlidingWindowStartsOffsetAndEasesIntoPlace) {
  const std::vector<int> t = {1, 220, 80, 0, 5, 10, 10, 100, -1, -1, -1};
  // The last argument, 200, is the distance the window starts below its place.
  CInterfaceWindow* w = ui.OpenWindow(t.data(), static_cast<int>(t.size()), true, true, false, false, false,
                                      0.0f, true, true, 0.0f, 200.0f);
  // 80 + 200; the button follows at 290.
  EXPECT_EQ(w->y, 280);
  EXPECT_EQ(w->controls[0]->y, 290);
  ui.Update(0.25f, 0.0);  // half way: the ease is symmetric
  // Half of 0.5 seconds moves it half of 200.
  EXPECT_EQ(w->y, 180);
  ui.Update(0.25f, 0.0);
  EXPECT_EQ(w->y, 80);
  EXPECT_EQ(w->sliding, 0);
  // Closing slides it back down before it is removed.
  ui.CloseTop();
  ui.Update(0.25f, 0.0);
  EXPECT_EQ(w->y, 180);
  ui.Update(0.25f, 0.0);
  ASSERT_EQ(ui.windows.size(), 1u);
  EXPECT_EQ(w->y, 280);
  ui.Update(0.01f, 0.0);
  EXPECT_TRUE(ui.windows.empty());
}

// Game A's catalogue: each window's id, origin and controls as the tables give them.
TEST_F(InterfaceTest, CatalogueWindowsHoldTheirControls) {
  // String 25 gives two rows, enough for a list in the catalogue to build.
  SetText(25, u"p0\np1");
  struct Case {
    InterfaceLayout layout;
    int id, x, y;
    std::vector<int> types;  // in table order
  };
  const std::vector<Case> cases = {
      {InterfaceLayout::OptionsMenu, 1, 220, 80, {17, 16, 4, 4, 5, 4, 5, 9, 4, 9, 4, 9, 4, 0, 0}},
      {InterfaceLayout::OptionsPause, 1, 220, 80, {17, 16, 4, 4, 5, 4, 5, 9, 4, 9, 4, 9, 4, 0}},
      {InterfaceLayout::NewProfile, 2, 220, 80, {16, 4, 4, 8, 0, 0}},
      {InterfaceLayout::FirstProfile, 2, 220, 80, {17, 16, 4, 4, 8, 0}},
      {InterfaceLayout::ProfileList, 3, 220, 80, {17, 16, 4, 11, 0, 0, 0}},
      {InterfaceLayout::PauseMenu, 6, 220, 80, {17, 16, 4, 4, 0, 0, 0, 0}},
      {InterfaceLayout::HighScores, 7, 220, 80, {17, 16, 4, 15, 0}},
      {InterfaceLayout::QuitQuestion, 8, 220, 80, {17, 16, 4, 4, 0, 0}},
      {InterfaceLayout::DeleteProfile, 11, 220, 80, {16, 4, 4, 0, 0}},
      {InterfaceLayout::NameTooShort, 17, 190, 160, {17, 10, 4, 0}},
      {InterfaceLayout::NameTaken, 17, 190, 160, {17, 10, 4, 0}},
      {InterfaceLayout::LeaveLevel, 18, 220, 80, {17, 16, 4, 4, 0, 0}},
      {InterfaceLayout::TimedPlayQuestion, 27, 220, 80, {17, 16, 4, 4, 0, 0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.layout));
    // Each layout must have a table; it is opened like a real window.
    const WindowLayout layout = GetWindowLayout(k.layout);
    ASSERT_NE(layout.table, nullptr);
    CInterfaceWindow* w = ui.OpenWindow(layout.table, layout.length, true, true, true, true, false, 0.0f,
                                        false, false, 0.0f, 0.0f);
    EXPECT_EQ(w->id, k.id);
    EXPECT_EQ(w->x, k.x);
    EXPECT_EQ(w->y, k.y);
    std::vector<int> types;
    for (const CInterfaceControl* c : w->controls) types.push_back(c->type);
    // The types must match the table's order, including the scroll bars and images the builder
    // adds.
    EXPECT_EQ(types, k.types);
  }
  // A few controls the handler looks for.
  const WindowLayout options = GetWindowLayout(InterfaceLayout::OptionsMenu);
  CInterfaceWindow* w = ui.OpenWindow(options.table, options.length, true, true, true, true, false, 0.0f,
                                      false, false, 0.0f, 0.0f);
  std::vector<int> ids;
  for (const CInterfaceControl* c : w->controls)
    if (c->id != 0) ids.push_back(c->id);
  // Controls with id 0 are left out; the rest appear in table order.
  EXPECT_EQ(ids, (std::vector<int>{2, 3, 1, 20, 21, 18, 31}));
  // The eighth control, a check box, carries tooltip 16.
  EXPECT_EQ(w->controls[7]->tooltip, 16);
  EXPECT_EQ(ui.FindControl(18)->stringId, 82);
  // Count is past the last layout and has no table.
  EXPECT_EQ(GetWindowLayout(InterfaceLayout::Count).table, nullptr);
}

// Hint windows: rows of 100 ints padded with -1; each holds its text box, the confirmation image
// and its arrows.
TEST_F(InterfaceTest, HintWindowsHoldTextImageAndArrows) {
  // Arrow ids for each hint window that has arrows; the others have none.
  const std::map<int, std::vector<int>> arrows = {{54, {0}},  {55, {14}},   {56, {14}}, {57, {14}},
                                                  {58, {14}}, {59, {14}},   {60, {14}}, {61, {14}},
                                                  {62, {14}}, {63, {0, 0}}, {64, {0}},  {66, {0}}};
  // Hint windows 50 to 68 each come from a 100-int row.
  for (int id = 50; id <= 68; ++id) {
    SCOPED_TRACE(id);
    const WindowLayout layout = GetHintWindowLayout(id);
    ASSERT_EQ(layout.length, 100);
    CInterfaceWindow* w = ui.OpenWindow(layout.table, layout.length, true, true, true, true, false, 0.0f,
                                        false, false, 0.0f, 0.0f);
    EXPECT_EQ(w->id, id);
    ASSERT_GE(w->controls.size(), 2u);
    const CInterfaceControl& text = *w->controls[0];
    EXPECT_EQ(text.type, ControlType::TextBoxAlt);
    // Hint texts use strings 128 onward, one per window.
    EXPECT_EQ(text.stringId, 128 + id - 50);
    EXPECT_EQ(text.font, 2);
    // Only the text boxes of windows 56 to 61 have id 15.
    EXPECT_EQ(text.id, id >= 56 && id <= 61 ? 15 : 0);
    EXPECT_EQ(w->controls[1]->id, kConfirmImageId);
    std::vector<int> arrowIds;
    for (std::size_t i = 2; i < w->controls.size(); ++i) {
      EXPECT_EQ(w->controls[i]->type, ControlType::Arrow);
      arrowIds.push_back(w->controls[i]->id);
    }
    auto it = arrows.find(id);
    EXPECT_EQ(arrowIds, it == arrows.end() ? std::vector<int>{} : it->second);
  }
  // Ids just outside 50 to 68 have no row.
  EXPECT_EQ(GetHintWindowLayout(49).table, nullptr);
  EXPECT_EQ(GetHintWindowLayout(69).table, nullptr);
}

TEST_F(InterfaceTest, MissingOrShortStringTableBuildsEmptyTexts) {
  const WindowLayout list = GetWindowLayout(InterfaceLayout::ProfileList);
  const WindowLayout first = GetWindowLayout(InterfaceLayout::FirstProfile);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    if (round == 0) {
      // The first round builds with no string table at all.
      g_pStringTable = nullptr;
    } else {
      // The second round keeps only strings below 20.
      texts.resize(20);  // a string file cut short: ids 20 and above are missing
      ReloadStrings();
      g_pStringTable = &table;
    }
    CInterfaceWindow* w = ui.OpenWindow(list.table, list.length, true, true, false, false, false, 0.0f, false,
                                        false, 0.0f, 0.0f);
    for (const CInterfaceControl* c : w->controls) {
      if (c->type == ControlType::List) {
        // A list with no rows has no scroll range.
        EXPECT_EQ(c->maximum, 0);
      }
      if (c->stringId >= 20) {
        // Texts past the cut lay out no glyphs.
        EXPECT_EQ(c->glyphCount, 0);
      }
    }
    w = ui.OpenWindow(first.table, first.length, true, true, false, false, false, 0.0f, false, false, 0.0f,
                      0.0f);
    // The window still ends with its button when its texts are empty.
    EXPECT_EQ(w->controls.back()->type, ControlType::Button);
    // Drawing the windows must also cope with the empty texts.
    ui.Render(0.0);
  }
}

}  // namespace
