// The interface's per-frame update: fades, input to the top window, events, drags and repeats,
// timed windows, typed names, the tutorial dialogue, the tooltip timing, and windows closed by the
// handler while the update runs.
#include "engine/save_block.h"
#include "tests/interface_test_fixture.h"

void PrintTo(const InterfaceEvent& e, std::ostream* os) {
  *os << "{" << e.kind << ", " << e.controlId << ", " << e.windowId << ", " << e.value << "}";
}

namespace {

using interface_test::Events;
using interface_test::InterfaceTest;
using interface_test::OnEvent;
using Ev = std::vector<InterfaceEvent>;

// Two buttons: 5 at (100, 100) and 6 at (100, 200), 100 x 30, tooltips 3 and 4; a check box 9.
const std::vector<int> kButtons = {20,  0,   0,  0,  5, 100, 100, 100, -1,  10, 3, 0,  6, 100,
                                   200, 100, -1, 10, 4, 9,   9,   300, 100, 0,  0, -1, 1};

TEST_F(InterfaceTest, NoInputWhileTheTopWindowFadesInOrCloses) {
  CInterfaceWindow* w = Open(kButtons, true);
  CInterfaceControl* b = w->controls[0];
  for (int i = 0; i < 3; ++i) {
    Frame(150, 115, i == 0 ? 1 : 3, 0.125f);
    EXPECT_EQ(b->stateFlags, 0);
  }
  EXPECT_TRUE(Events().empty());
  Frame(150, 115, 0, 0.125f);  // the fade-in ends in this frame and input runs at once
  EXPECT_EQ(w->drawAlpha, 1.0f);
  EXPECT_EQ(b->stateFlags, 0x000F);

  ui.CloseTop();
  Frame(150, 115, 1, 0.125f);
  Frame(150, 115, 3, 0.125f);
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(ui.TopInputWindow(), w);

  // Without any input window only the timers run; a transition blocks input too.
  ui.CloseAll(true);
  ui.Update(0.0f, 0.0);
  Open(kButtons);
  g_transitionRunning = 1;
  Frame(150, 115, 0);
  EXPECT_EQ(ui.windows[0]->controls[0]->stateFlags, 0);
}

TEST_F(InterfaceTest, PressBesideAButtonAndReleaseOverItClicks) {
  Open(kButtons);
  Frame(50, 50, 1);
  Frame(150, 115, 2);
  EXPECT_EQ(ui.windows[0]->controls[0]->stateFlags, 0x00F0);
  ui.tooltipAlpha = 0.5f;
  Frame(150, 115, 3);
  EXPECT_EQ(Events(), (Ev{{0, 5, 20, 0}}));
  EXPECT_EQ(ui.tooltipAlpha, 0.0f);
  EXPECT_EQ(ui.requestedTooltip, -1);

  // A check box toggles on the release and reports it.
  Frame(305, 105, 1);
  Frame(305, 105, 3);
  EXPECT_EQ(ui.FindControl(9)->checked, 1);
  EXPECT_EQ(Events().back(), (InterfaceEvent{4, 9, 20, 0}));
}

TEST_F(InterfaceTest, LeavingAHoveredButtonReportsBeforeTheNextIsHovered) {
  Open(kButtons);
  Frame(150, 115, 0);
  CInterfaceControl* first = ui.FindControl(5);
  CInterfaceControl* second = ui.FindControl(6);
  EXPECT_EQ(first->stateFlags, 0x000F);
  EXPECT_EQ(ui.requestedTooltip, 3);
  Frame(150, 115, 0, 0.1f);
  EXPECT_FLOAT_EQ(first->hoverGlow, 0.4f);

  Frame(150, 215, 0);
  EXPECT_EQ(Events(), (Ev{{6, 5, 20, 0}}));
  EXPECT_EQ(first->stateFlags, 0);
  EXPECT_EQ(second->stateFlags, 0);  // the update ended with the report
  EXPECT_EQ(ui.requestedTooltip, -1);
  Frame(150, 215, 0);
  EXPECT_EQ(second->stateFlags, 0x000F);
  EXPECT_EQ(ui.requestedTooltip, 4);
  EXPECT_EQ(Events().size(), 1u);
}

TEST_F(InterfaceTest, SliderEndPiecesStepAtThePressAndThenEveryHundredthOfASecond) {
  // Slider 2 from (100, 100), 100 wide: left piece 100..110, right piece 190..200, maximum 68.
  Open({21, 0, 0, 5, 2, 100, 100, 100, -1, -1});
  CInterfaceControl* s = ui.FindControl(2);
  Frame(105, 110, 1);
  Frame(105, 110, 2, 0.05f);
  EXPECT_EQ(s->value, 0);
  EXPECT_EQ(s->stateFlags, 0x10);
  EXPECT_TRUE(Events().empty());
  Frame(105, 110, 3);

  Frame(195, 110, 1);
  EXPECT_EQ(s->value, 1);
  EXPECT_EQ(Events(), (Ev{{3, 2, 21, 0}}));
  for (int i = 0; i < 5; ++i) Frame(195, 110, 2, 0.011f);
  EXPECT_EQ(s->value, 6);
  EXPECT_EQ(s->stateFlags, 0x30);
  EXPECT_EQ(Events().size(), 6u);
  for (int i = 0; i < 100; ++i) Frame(195, 110, 2, 0.001f);  // 0.1 s: about ten more steps
  EXPECT_NEAR(s->value, 16, 1);
  EXPECT_EQ(Events().size(), static_cast<std::size_t>(s->value));
  EXPECT_FLOAT_EQ(s->normalisedValue, static_cast<float>(s->value) / 68.0f);
  for (int i = 0; i < 100; ++i) Frame(195, 110, 2, 0.02f);
  EXPECT_EQ(s->value, 68);
  EXPECT_EQ(Events().size(), 68u);
}

TEST_F(InterfaceTest, DraggedThumbFollowsOnlyPastItsCentreLine) {
  SetText(12, u"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj");
  // Text box 8 at (10, 20), 60 x 100: its scroll bar at x 54, thumb from y 36 + value, 30 high,
  // maximum 38; the text's maximum is 60.
  Open({22, 0, 0, 6, 8, 10, 20, 60, 100, 12, 1});
  CInterfaceControl* bar = ui.windows[0]->controls[0];
  CInterfaceControl* text = ui.FindControl(8);
  ASSERT_EQ(bar->maximum, 38);
  ASSERT_EQ(text->maximum, 60);

  Frame(60, 40, 1);
  Frame(60, 45, 2);  // moving down above the centre line (51): the thumb stays
  EXPECT_EQ(bar->value, 0);
  EXPECT_EQ(bar->stateFlags, 0x20);
  Frame(60, 55, 2);  // down past it
  EXPECT_EQ(bar->value, 10);
  EXPECT_EQ(text->value, 60 * 10 / 38);
  Frame(60, 50, 2);  // up, above the centre (61)
  EXPECT_EQ(bar->value, 5);
  EXPECT_EQ(text->value, 60 * 5 / 38);
  Frame(300, 58, 2);  // off the bar: the dragged control still counts as hit
  EXPECT_EQ(bar->value, 13);
  EXPECT_EQ(text->value, 60 * 13 / 38);
  Frame(300, 58, 3);
  EXPECT_EQ(ui.dragId, -1);
  EXPECT_EQ(ui.dragging, 0);

  // The top piece steps up by one; the text follows in floating point.
  Frame(60, 25, 1);
  EXPECT_EQ(bar->value, 12);
  EXPECT_EQ(text->value, static_cast<int>(12.0f * 60.0f / 38.0f));
  EXPECT_TRUE(Events().empty());  // a linked scroll bar reports nothing
}

TEST_F(InterfaceTest, TimedWindowReportsOnceWhenItsTimeRunsOut) {
  const std::vector<int> t = {23, 0, 0, -1};
  CInterfaceWindow* w =
      ui.OpenWindow(t.data(), 4, false, false, false, false, true, 3.0f, false, false, 0, 0);
  for (int i = 0; i < 11; ++i) ui.Update(0.25f, 0.0);
  EXPECT_TRUE(Events().empty());
  ui.Update(0.25f, 0.0);
  EXPECT_EQ(Events(), (Ev{{1, -1, 23, 0}}));
  for (int i = 0; i < 10; ++i) ui.Update(0.25f, 0.0);
  EXPECT_EQ(Events().size(), 1u);
  ASSERT_EQ(ui.windows.size(), 1u);
  EXPECT_EQ(ui.windows[0], w);
}

TEST_F(InterfaceTest, NameBoxesTakeLettersAndDigitsOfTheAlphabetUpToTheLimit) {
  Open({24, 0, 0, 8, 32, 10, 10, -1, -1, -1});
  Open({25, 0, 0, 8, 33, 10, 10, -1, -1, -1});
  CInterfaceControl* box = ui.FindControl(32);
  CInterfaceControl* other = ui.FindControl(33);
  ui.OnKey(8);  // Backspace on an empty box
  EXPECT_EQ(box->glyphCount, 0);
  for (char16_t refused : {u' ', u'!', u'#', u'\n', u'\x7F', u'\u00DF' /* not in the alphabet */,
                           u'\xD83D' /* half a surrogate pair */}) {
    ui.OnChar(refused);
  }
  EXPECT_EQ(box->glyphCount, 0);
  ui.OnChar(u'a');
  ui.OnChar(u'\u00E9');  // a letter beyond ASCII that the alphabet holds
  ui.OnChar(u'7');
  EXPECT_EQ(box->glyphCount, 3);
  EXPECT_EQ(other->glyphCount, 3);  // every name box of every window
  EXPECT_EQ(box->textBuffer[1], u'\u00E9');
  EXPECT_EQ(box->glyphBuffer[1], table.CharToGlyph(u'\u00E9'));
  for (int i = 0; i < 10; ++i) ui.OnChar(u'Z');
  EXPECT_EQ(box->glyphCount, 10);
  EXPECT_EQ(box->textBuffer[9], u'Z');
  EXPECT_EQ(box->textBuffer[10], 0);
  ui.OnKey(8);
  EXPECT_EQ(box->glyphCount, 9);
  EXPECT_EQ(box->textBuffer[9], 0);
  EXPECT_EQ(box->glyphBuffer[9], 0xFFFF);
  ui.OnKey(65);  // other keys do nothing
  EXPECT_TRUE(Events().empty());
  ui.OnKey(13);
  EXPECT_EQ(Events(), (Ev{{0, 23, 24, 0}, {0, 23, 25, 0}}));

  // Without a string table nothing can be typed.
  g_pStringTable = nullptr;
  ui.OnChar(u'a');
  EXPECT_EQ(other->glyphCount, 9);
}

TEST_F(InterfaceTest, DialogueShowsALinePerPressAndClosesAfterTheLast) {
  const std::int32_t saved = g_saveBlock[71];
  g_saveBlock[71] = 0;
  CInterfaceWindow* w = ui.OpenDialogueOnce(71);  // 0: 232, 1: 233, 0: 234
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->id, 26);
  EXPECT_EQ(g_saveBlock[71], 1);
  EXPECT_EQ(ui.currentSpeaker, 0);
  EXPECT_EQ(ui.speakers[0].stringId, 232);
  EXPECT_EQ(ui.speakers[1].stringId, -1);
  for (int i = 0; i < 4; ++i) Frame(400, 300, 0, 0.125f);
  EXPECT_FLOAT_EQ(ui.speakers[0].portraitSlide, 0.375f);
  Frame(400, 300, 1);
  EXPECT_EQ(ui.currentSpeaker, 1);
  EXPECT_EQ(ui.speakers[1].stringId, 233);
  Frame(400, 300, 3);
  Frame(400, 300, 1);
  EXPECT_EQ(ui.currentSpeaker, 0);
  EXPECT_EQ(ui.speakers[0].stringId, 234);
  EXPECT_EQ(ui.speakers[1].active, 1);  // both stay once they have spoken
  Frame(400, 300, 3);
  Frame(400, 300, 1);
  EXPECT_EQ(ui.currentSpeaker, -1);
  EXPECT_EQ(ui.speakers[0].active, 0);
  EXPECT_EQ(ui.speakers[1].active, 0);
  for (int i = 0; i < 60 && !ui.windows.empty(); ++i) Frame(400, 300, 0, 0.05f);
  EXPECT_TRUE(ui.windows.empty());

  EXPECT_EQ(ui.OpenDialogueOnce(71), nullptr);  // shown once per profile
  EXPECT_EQ(ui.OpenDialogueOnce(70), nullptr);
  EXPECT_EQ(ui.OpenDialogueOnce(79), nullptr);
  EXPECT_TRUE(ui.windows.empty());
  g_saveBlock[71] = saved;
}

TEST_F(InterfaceTest, ListPressChoosesARowAndALineHeightOfZeroChoosesNone) {
  SetText(13, u"r0\nr1\nr2\nr3\nr4");
  Open({26, 0, 0, 11, 6, 10, 20, 100, 100, 13});
  CInterfaceControl* list = ui.FindControl(6);
  list->rowCount = 4;
  Frame(50, 20 + 2 * 16 + 3, 1);
  EXPECT_EQ(list->selectedRow, 2);
  EXPECT_EQ(Events(), (Ev{{7, 6, 26, 2}}));
  Frame(50, 20 + 2 * 16 + 3, 3);
  Frame(50, 20 + 2 * 16 + 3, 1);  // the selected row again
  Frame(50, 20 + 2 * 16 + 3, 3);
  Frame(50, 20 + 4 * 16 + 3, 1);  // beyond the row count
  Frame(50, 20 + 4 * 16 + 3, 3);
  EXPECT_EQ(Events().size(), 1u);
  EXPECT_EQ(list->selectedRow, 2);
  g_fonts[1].lineHeight = 0;
  Frame(50, 20 + 3, 1);
  EXPECT_EQ(list->selectedRow, 2);
  EXPECT_EQ(Events().size(), 1u);
}

TEST_F(InterfaceTest, StepValueClampsAndNeverDividesByZero) {
  CInterfaceControl c;
  c.maximum = 0;
  EXPECT_FALSE(c.StepValue(5));
  EXPECT_FALSE(c.StepValue(-5));
  c.maximum = 10;
  EXPECT_FALSE(c.StepValue(0));
  EXPECT_TRUE(c.StepValue(25));
  EXPECT_EQ(c.value, 10);
  EXPECT_FLOAT_EQ(c.normalisedValue, 1.0f);
  EXPECT_FALSE(c.StepValue(1));
  EXPECT_TRUE(c.StepValue(-4));
  EXPECT_FLOAT_EQ(c.normalisedValue, 0.6f);
}

// The handler may close every window and run the update from inside the update (leaving a level
// does so); nothing of the closed windows is touched afterwards.
TEST_F(InterfaceTest, HandlerThatClosesEverythingInsideTheUpdate) {
  OnEvent() = [this](const InterfaceEvent&) {
    ui.CloseAll(true);
    ui.Update(0.0f, 0.0);
  };
  struct Case {
    const char* name;
    std::function<void()> open, act;
  };
  const std::vector<Case> cases = {
      {"button released", [this] { Open(kButtons); },
       [this] {
         Frame(150, 115, 1);
         Frame(150, 115, 3);
       }},
      {"slider moved",
       [this] {
         Open({21, 0, 0, 5, 2, 100, 100, 100, -1, -1, 0, 7, 100, 150, 100, -1, 10, -1});
       },
       [this] { Frame(195, 110, 1); }},
      {"slider held",
       [this] {
         Open({21, 0, 0, 5, 2, 100, 100, 100, -1, -1});
       },
       [this] {
         OnEvent() = nullptr;
         Frame(195, 110, 1);
         Events().clear();
         OnEvent() = [this](const InterfaceEvent&) {
           ui.CloseAll(true);
           ui.Update(0.0f, 0.0);
         };
         Frame(195, 110, 2, 0.05f);
       }},
      {"hover left", [this] { Open(kButtons); },
       [this] {
         Frame(150, 115, 0);
         Frame(500, 500, 0);
       }},
      {"two timed windows",
       [this] {
         const std::vector<int> t = {23, 0, 0, -1};
         for (int i = 0; i < 2; ++i)
           ui.OpenWindow(t.data(), 4, false, true, false, false, true, 0.1f, false, false, 0, 0);
       },
       [this] { ui.Update(0.2f, 0.0); }},
      {"enter in two name boxes",
       [this] {
         Open({24, 0, 0, 8, 32, 10, 10, -1, -1, -1, 8, 33, 10, 50, -1, -1, -1});
         Open({25, 0, 0, 8, 34, 10, 10, -1, -1, -1});
       },
       [this] { ui.OnKey(13); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Events().clear();
    k.open();
    k.act();
    EXPECT_EQ(Events().size(), 1u);
    EXPECT_TRUE(ui.windows.empty());
    EXPECT_EQ(ui.TopInputWindow(), nullptr);
    Frame(0, 0, 0);
  }
}

// Tooltip rows of the tests: 0 fits its two lines, 1 overflows its 88 pixels by 40.
const TooltipRow kTooltips[] = {{40, 100, 100, 400, -1}, {41, -1, 100, 400, 88}};
InterfaceTables TestTables() {
  InterfaceTables t = kBrakmereInterfaceTables;
  t.tooltips = kTooltips;
  t.tooltipCount = 2;
  return t;
}

TEST_F(InterfaceTest, TooltipWaitsAppearsWobblesAndScrollsItsOverflow) {
  const InterfaceTables tables = TestTables();
  SetInterfaceTables(&tables);
  SetText(40, u"aaaa\nbbbb");
  SetText(41, u"a\nb\nc\nd\ne\nf\ng\nh");  // 128 pixels

  ui.ShowTooltip(0);
  EXPECT_EQ(ui.shownTooltip, 0);
  // Fitted to its text: 32 + 10 high, then centred on the 32 pixels of text.
  EXPECT_EQ(ui.tooltipBox.left, 96);
  EXPECT_EQ(ui.tooltipBox.top, 100 + 5 - 4);
  EXPECT_EQ(ui.tooltipBox.right, 508);
  EXPECT_EQ(ui.tooltipBox.bottom, 105 + 32 + 8);
  EXPECT_EQ(ui.tooltipOverflows, 0);
  for (int i = 0; i < 4; ++i) ui.Update(0.25f, 0.0);  // the 1 s delay
  EXPECT_EQ(ui.tooltipAlpha, 0.0f);
  ui.Update(0.125f, 0.0);
  EXPECT_EQ(ui.tooltipAlpha, 0.5f);
  EXPECT_FLOAT_EQ(ui.tooltipWobble, 2.5f);
  ui.Update(0.125f, 0.0);
  EXPECT_EQ(ui.tooltipAlpha, 1.0f);
  EXPECT_EQ(ui.tooltipWobble, 0.0f);

  // Another tooltip while one is visible shows without the delay.
  ui.ShowTooltip(1);
  EXPECT_EQ(ui.tooltipBox.left, 200 - 4);
  EXPECT_EQ(ui.tooltipBox.bottom - ui.tooltipBox.top, 88 + 12);
  EXPECT_EQ(ui.tooltipOverflows, 1);
  EXPECT_EQ(ui.tooltipOverflow, 40.0f);
  ui.Update(0.25f, 0.0);
  EXPECT_EQ(ui.tooltipWobble, 0.0f);
  for (int i = 0; i < 7; ++i) ui.Update(0.25f, 0.0);  // 2 s wait at the top
  EXPECT_EQ(ui.tooltipScroll, 0.0f);
  for (int i = 0; i < 12; ++i) ui.Update(0.25f, 0.0);  // 3 s at 6 pixels per second
  EXPECT_FLOAT_EQ(ui.tooltipScroll, 18.0f);
  for (int i = 0; i < 15; ++i) ui.Update(0.25f, 0.0);
  EXPECT_EQ(ui.tooltipScroll, 40.0f);
  EXPECT_EQ(ui.tooltipScrollWait, 2.0f);
  for (int i = 0; i < 7; ++i) ui.Update(0.25f, 0.0);
  EXPECT_EQ(ui.tooltipScroll, 40.0f);  // waits at the end
  ui.Update(0.25f, 0.0);
  EXPECT_EQ(ui.tooltipScroll, 0.0f);  // and jumps back
  ui.Update(0.25f, 0.0);
  EXPECT_FLOAT_EQ(ui.tooltipScroll, 1.5f);

  // Hiding fades it out; a number outside the table hides too.
  ui.ShowTooltip(7);
  EXPECT_EQ(ui.requestedTooltip, -1);
  ui.Update(0.125f, 0.0);
  EXPECT_EQ(ui.tooltipAlpha, 0.5f);
  ui.Update(0.25f, 0.0);
  EXPECT_EQ(ui.tooltipAlpha, 0.0f);
  EXPECT_EQ(ui.shownTooltip, -1);
  ui.ShowTooltip(0);
  EXPECT_EQ(ui.tooltipDelay, 1.0f);
  ui.ClearTooltip();
  EXPECT_EQ(ui.requestedTooltip, -1);
}

}  // namespace

namespace {

using interface_test::Events;
using interface_test::InterfaceTest;

TEST_F(InterfaceTest, DraggedSliderKnobReportsEveryChange) {
  // Knob of slider 2 from x 110 + value, 12 wide: centre 116 at value 0.
  Open({21, 0, 0, 5, 2, 100, 100, 100, -1, -1});
  CInterfaceControl* s = ui.FindControl(2);
  Frame(112, 110, 1);
  Frame(114, 110, 2);  // right, but before the centre
  EXPECT_EQ(s->value, 0);
  EXPECT_EQ(s->stateFlags, 0x20);
  Frame(120, 110, 2);
  EXPECT_EQ(s->value, 6);
  Frame(121, 110, 2);  // the centre moved to 122
  EXPECT_EQ(s->value, 6);
  Frame(100, 110, 2);
  EXPECT_EQ(s->value, 0);
  EXPECT_EQ(Events(), (std::vector<InterfaceEvent>{{3, 2, 21, 0}, {3, 2, 21, 0}}));
}

TEST_F(InterfaceTest, FailedSpriteLoadsAreLoggedAndReturned) {
  CInterfaceManager other;
  EXPECT_EQ(other.LoadInterfaceSprites(77), 1);
  EXPECT_EQ(other.LoadIngameSprites(78), 1);
  const std::string log = LogText();
  EXPECT_NE(log.find("CInterfaceManager::Failed load interface sprites"), std::string::npos);
  EXPECT_NE(log.find("CInterfaceManager::Failed loading ingame interface sprites"), std::string::npos);
  EXPECT_EQ(other.LoadIngameSprites(1), 0);
}

}  // namespace
