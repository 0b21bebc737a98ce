// Game B's interface: its control numbering and animations, the second-style button, the counter
// button, 12-character names, the three-speaker dialogue, eight high-score rows, its tooltips and
// its window catalogue drawn from the content builder's banks.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/edition.h"
#include "engine/frame_move.h"
#include "engine/high_scores.h"
#include "engine/save_block.h"
#include "game_b/morpher.h"
#include "tests/interface_test_fixture.h"

namespace {

using interface_test::BankDraw;
using interface_test::Events;
using interface_test::FrameSpec;
using interface_test::InterfaceTest;
using Ev = std::vector<InterfaceEvent>;

// Game B's interface set: game A's test frames moved to game B's animation numbers, the
// second-style button, the back image and the counter button added.
std::map<int, std::vector<FrameSpec>> GameBAnimations() {
  const auto a = interface_test::TestAnimations();
  std::map<int, std::vector<FrameSpec>> b;
  b[0] = a.at(0);
  b[1] = a.at(0);
  for (auto& f : b[1]) f.w += 2;           // the second style's caps are 12 wide
  b[2] = a.at(16);                         // scroll bar
  b[3] = a.at(1);                          // slider
  b[4] = {{22, 22}, {22, 22}};             // check box
  b[5] = a.at(3);                          // bubble and tail
  b[6] = {{7, 26}, {8, 26}, {7, 26}};      // name box
  b[7] = a.at(5);                          // arrow
  b[10] = a.at(8);                         // list bar
  b[11] = a.at(9);                         // frames
  b[12] = {{385, 450}};                    // window background
  b[14] = {{44, 44}, {44, 44}, {44, 44}};  // confirm
  b[15] = {{46, 46}, {46, 46}, {46, 46}};  // back
  b[16] = a.at(14);
  b[17] = a.at(15);
  b[19] = {{120, 40}, {110, 36}, {110, 36}, {110, 36}, {110, 36}, {110, 36}, {12, 12}};  // counter
  return b;
}

class GameBInterfaceTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    SetEdition(kOltavaEdition);
    WritePack("media.sfp", {{"pic", d3dx_test::MakePngRgba(4, 4, std::vector<std::uint32_t>(16, 0xFFFFFFFF))},
                            {"ui", interface_test::TestInterfaceSet(GameBAnimations())},
                            {"font", interface_test::TestFontRecord()}});
    ui.OnDestroyDevice();
    ASSERT_EQ(ui.LoadInterfaceSprites(1), 0);
    ASSERT_EQ(ui.OnCreateDevice(dev), S_OK);
    // Game B's strings reach 351.
    for (int i = kTextCount; i < 360; ++i)
      texts.push_back(std::u16string(u"t").append(1, static_cast<char16_t>(u'0' + i % 10)));
    ReloadStrings();
  }
  void TearDown() override {
    SetEdition(kBrakmereEdition);
    InterfaceTest::TearDown();
  }
  std::vector<BankDraw> OfAnimation(int animation) const {
    std::vector<BankDraw> out;
    for (const BankDraw& d : BankDraws())
      if (d.animation == animation) out.push_back(d);
    return out;
  }
};

TEST_F(GameBInterfaceTest, TablesNumberTheControlsTheirOwnWay) {
  EXPECT_EQ(GetInterfaceTables(), &kOltavaInterfaceTables);
  struct Case {
    std::vector<int> record;  // a control record with game B's type number
    int type, animation, width, height;
  };
  const Case cases[] = {
      {{3, 5, 0, 0, -1, -1, -1, -1}, ControlType::ScrollBar, 2, 16, 200},
      {{5, 5, 0, 0, 100, -1, -1}, ControlType::Slider, 3, 100, 20},
      {{8, 5, 0, 0, 90, -1, -1}, ControlType::NameBox, 6, 90, 26},
      {{9, 5, 0, 0, 20, 20, -1, -1}, ControlType::CheckBox, 0, 22, 22},
      {{12, 5, 0, 0, 0, 0, -1, 15, -1}, ControlType::Image, 15, 46, 46},
      {{16, 5, 0, 0, 280, -1, -1}, ControlType::HighScoreList, 0, 280, -1},
      {{17, 5, 0, 0, 385, -1, -1}, ControlType::WindowBackground, 0, 385, 450},
      {{18, 5, 0, 0, 800, 600, -1}, ControlType::Dimmer, 0, 800, 600},
      {{19, 5, 700, 330, 0, 0, -1}, ControlType::MorpherView, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record[0]);
    std::vector<int> table = {40, 0, 0};
    table.insert(table.end(), c.record.begin(), c.record.end());
    CInterfaceWindow* w = Open(table);
    ASSERT_EQ(w->controls.size(), 1u);
    const CInterfaceControl* built = w->controls[0];
    EXPECT_EQ(built->type, c.type);
    EXPECT_EQ(built->animation, c.animation);
    EXPECT_EQ(built->width, c.width);
    EXPECT_EQ(built->height, c.height);
    // Name boxes hold 12 characters and their terminating zero.
    if (c.type == ControlType::NameBox) {
      EXPECT_EQ(built->textBuffer.size(), 13u);
    }
  }
  // A number the tables do not know ends the table.
  CInterfaceWindow* w =
      Open({41, 0, 0, 18, 0, 0, 0, 800, 600, -1, 20, 0, 0, 0, 0, 0, -1, 18, 0, 0, 0, 1, 1, -1});
  EXPECT_EQ(w->controls.size(), 1u);
}

TEST_F(GameBInterfaceTest, SecondStyleButtonIsAButtonWithItsCaptionInFontTwo) {
  SetText(30, u"abcd");  // 32 pixels in font 1
  Open({40, 100, 50, 1, 7, 200, 0, -1, -1, 30, -1, 0, 8, 100, 100, 60, -1, 30, -1});
  CInterfaceControl* second = ui.FindControl(7);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->type, ControlType::Button);
  EXPECT_EQ(second->animation, 1);
  // Width -1 is still measured in font 1: caption + caps (12 each) + 30, centred on x.
  EXPECT_EQ(second->width, 32 + 24 + 30);
  EXPECT_EQ(second->x, 300 - 43);
  CInterfaceControl* first = ui.FindControl(8);
  EXPECT_EQ(first->animation, 0);

  ui.Render(0.0);
  // The second style draws its frames from animation 1 and its caption in font 2; the first
  // style's caption is in font 1.
  EXPECT_FALSE(OfAnimation(1).empty());
  EXPECT_EQ(GlyphDraws(2).size(), 8u);  // caption once in the window colour, once as the glow
  EXPECT_EQ(GlyphDraws(1).size(), 8u);

  // It reports like a button.
  Frame(second->x + 5, second->y + 5, 0);
  Frame(second->x + 5, second->y + 5, 1);
  Frame(second->x + 5, second->y + 5, 3);
  EXPECT_EQ(Events(), (Ev{{0, 7, 40, 0}}));
}

TEST_F(GameBInterfaceTest, CounterButtonCountsUpToFourWhileTheHandlerAgrees) {
  // Type 14, id 9, start count 2 in the width field, tooltip 3.
  Open({40, 100, 100, 14, 9, 10, 20, 2, -1, -1, 3});
  CInterfaceControl* c = ui.FindControl(9);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->type, ControlType::CounterButton);
  EXPECT_EQ(c->value, 2);
  EXPECT_EQ(c->tooltip, 3);
  EXPECT_EQ(c->width, 110);  // frame 1 of animation 19
  EXPECT_EQ(c->height, 36);
  EXPECT_EQ(c->disabled, 0);

  g_interfaceEventHandler = [](InterfaceEvent e) {
    interface_test::Events().push_back(e);
    return e.value == 2 ? 1 : 0;  // a handler that refuses to count on from 2
  };
  auto click = [&] {
    Frame(c->x + 3, c->y + 3, 0);
    Frame(c->x + 3, c->y + 3, 1);
    Frame(c->x + 3, c->y + 3, 3);
  };
  ui.tooltipAlpha = 0.5f;
  click();
  EXPECT_EQ(Events(), (Ev{{8, 9, 40, 2}}));
  EXPECT_EQ(c->value, 2);  // the handler said no
  EXPECT_EQ(ui.tooltipAlpha, 0.0f);
  EXPECT_EQ(ui.requestedTooltip, -1);
  c->value = 3;
  click();
  EXPECT_EQ(c->value, 4);
  EXPECT_EQ(c->disabled, 1);
  click();  // disabled: no more events
  ASSERT_EQ(Events().size(), 2u);
  EXPECT_EQ(Events().back(), (InterfaceEvent{8, 9, 40, 3}));

  // A start count of 4 or more is disabled from the start.
  Open({41, 0, 0, 14, 10, 0, 0, 4, -1, -1, -1});
  EXPECT_EQ(ui.FindControl(10)->disabled, 1);
}

TEST_F(GameBInterfaceTest, CounterButtonDrawsItsCountPipsAndFace) {
  Open({40, 100, 100, 14, 9, 10, 20, 1, -1, -1, -1});
  g_tick500msClock = 0.1f;
  ui.Render(0.0);
  auto draws = OfAnimation(19);
  // The count (frame 2), the three slots still to count (pips of frame 6), the face.
  ASSERT_EQ(draws.size(), 5u);
  EXPECT_EQ(draws[0].frame, 2);
  EXPECT_EQ(draws[0].x, 110.0f);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(draws[static_cast<std::size_t>(i)].frame, 6);
    EXPECT_EQ(draws[static_cast<std::size_t>(i)].x, 110.0f + 8 + 19 * (i + 1));
    EXPECT_EQ(draws[static_cast<std::size_t>(i)].y, 132.0f);
  }
  EXPECT_EQ(draws[4].frame, 0);
  EXPECT_EQ(draws[4].y, 120.0f);
  // The pips blink off; disabled, everything is grey.
  g_tick500msClock = 0.4f;
  ui.FindControl(9)->disabled = 1;
  sprite.Clear();
  ui.Render(0.0);
  draws = OfAnimation(19);
  ASSERT_EQ(draws.size(), 2u);
  for (const BankDraw& d : draws) EXPECT_EQ(d.colour, 0xFFB2B2B2u);
  g_tick500msClock = 0.0f;
}

TEST_F(GameBInterfaceTest, NamesTakeTwelveCharacters) {
  Open({24, 0, 0, 8, 32, 10, 10, -1, -1, -1});
  CInterfaceControl* box = ui.FindControl(32);
  for (int i = 0; i < 13; ++i) ui.OnChar(u'a' + static_cast<char16_t>(i));
  EXPECT_EQ(box->glyphCount, 12);
  EXPECT_EQ(box->textBuffer[11], u'l');
  EXPECT_EQ(box->textBuffer[12], 0);
}

TEST_F(GameBInterfaceTest, TextBoxConfirmationImageAndScrollBarUseGameBNumbers) {
  SetText(40, u"a\na\na\na\na\na\na\na");  // 8 lines, 128 pixels
  CInterfaceWindow* w = Open({50, 0, 0, 7, 0, 100, 100, 200, 50, 40, 2, -1});
  ASSERT_EQ(w->controls.size(), 2u);
  EXPECT_EQ(w->controls[0]->type, ControlType::ScrollBar);
  EXPECT_EQ(w->controls[0]->animation, 2);
  w = Open({51, 0, 0, 7, 0, 100, 100, 200, -2, 40, 2, -1});
  ASSERT_EQ(w->controls.size(), 2u);
  const CInterfaceControl* image = w->controls[1];
  EXPECT_EQ(image->id, 37);
  EXPECT_EQ(image->animation, 14);
  EXPECT_EQ(image->width, 44);
  // The frame of a text box and the window background's inner frame are animation 11.
  Open({52, 20, 30, 17, 0, 0, 0, 385, -1, -1});
  sprite.Clear();
  ui.Render(0.0);
  const auto background = OfAnimation(12);
  ASSERT_EQ(background.size(), 1u);
  float innerLeft = 1e9f, innerTop = 1e9f;
  for (const BankDraw& d : OfAnimation(11)) {
    if (d.x >= 20.0f + 50.0f) innerLeft = std::min(innerLeft, d.x);
    if (d.y >= 30.0f + 75.0f) innerTop = std::min(innerTop, d.y);
  }
  EXPECT_EQ(innerLeft, 70.0f);
  EXPECT_EQ(innerTop, 105.0f);
  EXPECT_TRUE(OfAnimation(9).empty());
}

TEST_F(GameBInterfaceTest, DialogueHasThreeSpeakersAndTheFigureStaysOnceItSpoke) {
  const std::int32_t saved = g_saveBlock[88];
  g_saveBlock[88] = 0;
  // 88: 0: 302, 2: 303, 1: 304, 2: 305.
  CInterfaceWindow* w = ui.OpenDialogueOnce(88);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->id, 26);
  ASSERT_EQ(w->controls.size(), 1u);
  EXPECT_EQ(w->controls[0]->type, ControlType::Dialogue);
  EXPECT_EQ(ui.currentSpeaker, 0);
  for (int i = 0; i < 8; ++i) Frame(400, 300, 0, 0.125f);  // fade in, then the first line
  Frame(400, 300, 1);
  EXPECT_EQ(ui.currentSpeaker, 2);
  EXPECT_EQ(ui.speakers[2].stringId, 303);
  Frame(400, 300, 3);
  for (int i = 0; i < 4; ++i) Frame(400, 300, 0, 0.125f);
  EXPECT_FLOAT_EQ(ui.speakers[2].bubbleAlpha, 1.0f);
  EXPECT_FLOAT_EQ(ui.speakers[2].portraitSlide, 1.0f);

  // The figure's bubble: tail at (400, 300) turned by -pi/2, frame at (195, 300) in animation 5.
  sprite.Clear();
  ui.Render(0.0);
  bool tail = false;
  for (const auto& d : sprite.Draws())
    if (d.src.left == 5000 + 900 && std::fabs(d.transform._41 - 400.0f) < 1e-3f) {
      tail = true;
      EXPECT_NEAR(d.transform._11, 0.0f, 1e-5f);
      EXPECT_FLOAT_EQ(d.transform._42, 300.0f);
    }
  EXPECT_TRUE(tail);
  EXPECT_FALSE(OfAnimation(16).empty());  // speaker 0's portrait
  EXPECT_TRUE(OfAnimation(17).empty());   // speaker 1 has not spoken
  EXPECT_TRUE(OfAnimation(14).empty());   // no game A portraits

  // A line of speaker 1 fades the figure's bubble out; the figure stays.
  Frame(400, 300, 1);
  EXPECT_EQ(ui.currentSpeaker, 1);
  Frame(400, 300, 3);
  for (int i = 0; i < 4; ++i) Frame(400, 300, 0, 0.125f);
  EXPECT_FLOAT_EQ(ui.speakers[2].bubbleAlpha, 0.0f);
  EXPECT_FLOAT_EQ(ui.speakers[2].portraitSlide, 1.0f);
  EXPECT_EQ(ui.speakers[2].active, 1);
  Frame(400, 300, 1);
  Frame(400, 300, 3);
  Frame(400, 300, 1);  // past the last line: everyone leaves
  EXPECT_EQ(ui.currentSpeaker, -1);
  for (int i = 0; i < 60 && !ui.windows.empty(); ++i) Frame(400, 300, 0, 0.05f);
  EXPECT_TRUE(ui.windows.empty());
  g_saveBlock[88] = saved;

  // Game B's dialogues are 71 to 99.
  const std::int32_t saved99 = g_saveBlock[99];
  g_saveBlock[99] = 0;
  EXPECT_NE(ui.OpenDialogueOnce(99), nullptr);
  EXPECT_EQ(ui.OpenDialogueOnce(100), nullptr);
  g_saveBlock[99] = saved99;
}

TEST_F(GameBInterfaceTest, DialoguePromptIsString44) {
  SetText(44, u"zz");
  SetText(54, u"yyyyyy");
  const std::int32_t saved = g_saveBlock[80];
  g_saveBlock[80] = 0;
  ASSERT_NE(ui.OpenDialogueOnce(80), nullptr);  // 2: 283
  for (int i = 0; i < 8; ++i) Frame(400, 300, 0, 0.125f);
  sprite.Clear();
  ui.Render(0.0);
  // Font 3 draws the bubble text (t283, four glyphs) and the prompt (two glyphs).
  EXPECT_EQ(GlyphDraws(3).size(), 6u);
  g_saveBlock[80] = saved;
}

TEST_F(GameBInterfaceTest, HighScoreListShowsEightRows) {
  CInterfaceWindow* w = Open({7, 0, 0, 16, 36, 50, 70, 280, -1, -1});
  for (int i = 0; i < 40; ++i) Frame(0, 0, 0, 0.1f);
  EXPECT_FLOAT_EQ(w->controls[0]->normalisedValue, 8.0f);
  g_tick1sClock = 0.5f;
  sprite.Clear();
  ui.DrawHighScoreList(10, 300, 50, 1.0f, 7.5f, 2);
  std::set<float> rows;
  std::set<DWORD> colours;
  for (const auto& d : GlyphDraws(1)) {
    rows.insert(d.position.y);
    colours.insert(d.color);
    EXPECT_EQ(d.transform._11, 1.0f);  // more than 7 rows shown count as 8 full rows
  }
  EXPECT_EQ(rows.size(), 8u);
  EXPECT_EQ(colours, (std::set<DWORD>{0xFFFFFFFFu, 0xFFFFCCCCu}));
  g_tick1sClock = 0.0f;
}

TEST_F(GameBInterfaceTest, TooltipsAreGameBs) {
  SetText(100, u"tip");
  ui.ShowTooltip(18);  // string 100, centred
  EXPECT_EQ(ui.tooltipStringId, 100);
  EXPECT_EQ(ui.tooltipBox.left, (800 - 400) / 2 - 4);
  ui.ShowTooltip(30);
  EXPECT_EQ(ui.tooltipStringId, 112);
  ui.ShowTooltip(31);  // beyond the table: hidden
  EXPECT_EQ(ui.requestedTooltip, -1);
}

TEST_F(GameBInterfaceTest, WindowCatalogue) {
  // No timed-play question in game B.
  EXPECT_EQ(GetWindowLayout(InterfaceLayout::TimedPlayQuestion).table, nullptr);
  // Confirmation and back actions are images at the window's foot.
  const WindowLayout quit = GetWindowLayout(InterfaceLayout::QuitQuestion);
  ui.OpenWindow(quit.table, quit.length, true, true, false, false, false, 0.0f, false, false, 0.0f, 0.0f);
  const CInterfaceControl* yes = ui.FindControl(35);
  const CInterfaceControl* back = ui.FindControl(31);
  ASSERT_NE(yes, nullptr);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(yes->type, ControlType::Image);
  EXPECT_EQ(yes->animation, 14);
  EXPECT_EQ(yes->x, 220 + 45);
  EXPECT_EQ(yes->y, 80 + 335);
  EXPECT_EQ(back->animation, 15);
  EXPECT_EQ(back->x, 220 + 260);
  // The options window from the pause window has no credits button.
  const WindowLayout pause = GetWindowLayout(InterfaceLayout::OptionsPause);
  ui.OpenWindow(pause.table, pause.length, true, true, false, false, false, 0.0f, false, false, 0.0f, 0.0f);
  EXPECT_EQ(ui.FindControl(18), nullptr);
  EXPECT_EQ(ui.FindControl(1)->tooltip, 15);
  // Hint 50: the text of string 113, the confirmation image and the figure at (700, 330).
  const WindowLayout hint = GetHintWindowLayout(50);
  CInterfaceWindow* w =
      ui.OpenWindow(hint.table, hint.length, true, true, false, false, false, 0.0f, false, false, 0.0f, 0.0f);
  ASSERT_EQ(w->controls.size(), 3u);
  EXPECT_EQ(w->controls[0]->stringId, 113);
  EXPECT_EQ(w->controls[1]->id, 37);
  EXPECT_EQ(w->controls[2]->type, ControlType::MorpherView);
  EXPECT_EQ(w->controls[2]->x, 700);
  EXPECT_EQ(w->controls[2]->y, 330);
  EXPECT_EQ(GetHintWindowLayout(67).table[0], 67);
  EXPECT_EQ(GetHintWindowLayout(68).table, nullptr);
}

// The figure (the shared morpher) loaded with six square key frames.
class GameBFigureTest : public GameBInterfaceTest {
 protected:
  void SetUp() override {
    GameBInterfaceTest::SetUp();
    ASSERT_EQ(g_morpher.OnCreateDevice(dev), 0);
    ASSERT_EQ(g_morpher.OnResetDevice(dev), 0);
    ASSERT_EQ(g_morpher.LoadBaseMesh(MeshFile("base.msh", 0).c_str()), 0);
    for (int f = 1; f < 6; ++f) {
      int index = -1;
      ASSERT_EQ(g_morpher.AddKeyFrame(MeshFile("key.msh", 10 * f).c_str(), index), 0);
    }
  }
  void TearDown() override {
    g_morpher.OnLostDevice();
    g_morpher.OnDestroyDevice();
    GameBInterfaceTest::TearDown();
  }
  // A square of two triangles moved by dx.
  std::u16string MeshFile(const std::string& name, int dx) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "Faces:2\nIndexes:6\n0 1 2\n2 1 3\nVerts:4\np[%d 0 0] n[0 0 -1] t[0 0]\n"
                  "p[%d 0 0] n[0 0 -1] t[1 0]\np[%d 10 0] n[0 0 -1] t[0 1]\np[%d 10 0] n[0 0 -1] t[1 1]\n",
                  dx, dx + 10, dx, dx + 10);
    std::ofstream(root_ / name) << text;
    std::u16string wide;
    for (char ch : (root_ / name).string())
      wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(ch)));
    return wide;
  }
  // Where a draw's world transform puts the middle of the key frames' squares (x 0 to 60, y 0 to
  // 10) on the 800x600 picture, seen by the page camera (eye 2500 in front of the plane z = 0,
  // vertical field of view 0.785375).
  static D3DXVECTOR2 MiddleOnScreen(const D3DXMATRIX& world) {
    const float x = 30.0f * world._11 + 5.0f * world._21 + world._41;
    const float y = 30.0f * world._12 + 5.0f * world._22 + world._42;
    const float z = 30.0f * world._13 + 5.0f * world._23 + world._43;
    EXPECT_NEAR(z, 0.0f, 1e-3f);
    const float halfHeight = 2500.0f * std::tan(0.785375f / 2.0f);
    return {400.0f + x / (halfHeight * 4.0f / 3.0f) * 400.0f, 300.0f - y / halfHeight * 300.0f};
  }
  std::vector<platform::RecordingDevice::DrawCall> FigureDraws() const {
    std::vector<platform::RecordingDevice::DrawCall> out;
    for (const auto& d : dev->draws)
      if (d.method == "DrawIndexedPrimitive" && d.tween) out.push_back(d);
    return out;
  }
};

TEST_F(GameBFigureTest, HintWithAFigureKeepsItMovingWhileOnTop) {
  const WindowLayout hint = GetHintWindowLayout(51);
  ui.OpenWindow(hint.table, hint.length, true, true, false, false, false, 0.0f, false, false, 0.0f, 0.0f);
  // Building the view starts the tween from frame 0 to frame 5.
  EXPECT_TRUE(g_morpher.IsPlaying());
  EXPECT_EQ(g_morpher.FromFrame(), 0);
  EXPECT_EQ(g_morpher.ToFrame(), 5);
  Frame(10, 10, 0, 0.25f);
  Frame(10, 10, 0, 0.25f);
  EXPECT_FLOAT_EQ(g_morpher.TweenTime(), 0.5f);
  dev->ClearRecord();
  ui.Render(0.0);
  const auto draws = FigureDraws();
  ASSERT_EQ(draws.size(), 1u);
  // Scaled by 0.8, turned by 2 x 700 / 800 - 1 about the vertical axis, with the middle of its
  // key frames on the view's place (700, 350), where its glow is.
  const float turn = 2.0f * 700.0f / 800.0f - 1.0f;
  EXPECT_NEAR(draws[0].world._11, 0.8f * std::cos(turn), 1e-5f);
  EXPECT_NEAR(draws[0].world._22, 0.8f, 1e-5f);
  const D3DXVECTOR2 middle = MiddleOnScreen(draws[0].world);
  EXPECT_NEAR(middle.x, 700.0f, 1e-2f);
  EXPECT_NEAR(middle.y, 350.0f, 1e-2f);
  EXPECT_EQ(draws[0].texture0, g_morpher.GetTexture());
  EXPECT_EQ(sprite.misuse, 0);

  // Under another input window the figure stands still.
  Open({60, 0, 0, 18, 0, 0, 0, 800, 600, -1});
  Frame(10, 10, 0, 0.25f);
  EXPECT_FLOAT_EQ(g_morpher.TweenTime(), 0.5f);
}

TEST_F(GameBFigureTest, FigureSpeaksInTheDialogueScaledByItsSlide) {
  const std::int32_t saved = g_saveBlock[73];
  g_saveBlock[73] = 0;
  ASSERT_NE(ui.OpenDialogueOnce(73), nullptr);  // 2: 254 first
  EXPECT_EQ(g_morpher.ToFrame(), 5);
  for (int i = 0; i < 3; ++i) Frame(400, 300, 0, 0.125f);  // fading in: nobody moves yet
  EXPECT_FLOAT_EQ(ui.speakers[2].portraitSlide, 0.0f);
  dev->ClearRecord();
  ui.Render(0.0);
  EXPECT_TRUE(FigureDraws().empty());
  Frame(400, 300, 0, 0.125f);
  EXPECT_FLOAT_EQ(ui.speakers[2].portraitSlide, 0.375f);
  const float before = g_morpher.TweenTime();
  Frame(400, 300, 0, 0.125f);
  EXPECT_FLOAT_EQ(g_morpher.TweenTime(), before + 0.125f);  // moving while in view
  dev->ClearRecord();
  ui.Render(0.0);
  const auto draws = FigureDraws();
  ASSERT_EQ(draws.size(), 1u);
  // Scaled by its slide, with the middle of its key frames in its glow at (400, 160).
  EXPECT_FLOAT_EQ(draws[0].world._11, 0.75f);
  const D3DXVECTOR2 middle = MiddleOnScreen(draws[0].world);
  EXPECT_NEAR(middle.x, 400.0f, 1e-2f);
  EXPECT_NEAR(middle.y, 160.0f, 1e-2f);
  g_saveBlock[73] = saved;
}

// Game B's catalogue drawn from the content builder's interface banks, with game B's font
// records and pictures.
class BuiltGameBInterfaceTest : public interface_test::BuiltInterfaceFixture {
 protected:
  BuiltGameBInterfaceTest()
      : BuiltInterfaceFixture("oltava", &kOltavaEdition, {35, 36, 38, 40}, {34, 37, 39, 41}) {}
};

TEST_F(BuiltGameBInterfaceTest, EveryCatalogueWindowOpensAndDraws) {
  ASSERT_EQ(ui.LoadInterfaceSprites(30), 0);
  ASSERT_EQ(ui.LoadIngameSprites(25), 0);
  ASSERT_EQ(ui.OnCreateDevice(dev), S_OK);
  // Every frame game B's controls draw exists.
  const std::map<int, int> frames = {{0, 9},  {1, 9},  {2, 10}, {3, 10}, {4, 2},  {5, 10}, {6, 3},  {7, 1},
                                     {10, 1}, {11, 9}, {12, 1}, {14, 3}, {15, 3}, {16, 1}, {17, 1}, {19, 7}};
  for (const auto& [animation, count] : frames) {
    SCOPED_TRACE(animation);
    const Animation* a = ui.interfaceBank.GetAnimation(animation);
    ASSERT_NE(a, nullptr);
    ASSERT_GE(static_cast<int>(a->frames.size()), count);
  }
  std::vector<WindowLayout> layouts;
  for (int i = 0; i < static_cast<int>(InterfaceLayout::Count); ++i) {
    const WindowLayout l = GetWindowLayout(static_cast<InterfaceLayout>(i));
    if (l.table) layouts.push_back(l);
  }
  EXPECT_EQ(layouts.size(), static_cast<std::size_t>(InterfaceLayout::Count) - 1);
  for (int id = 50; id <= 67; ++id) layouts.push_back(GetHintWindowLayout(id));
  for (const WindowLayout& l : layouts) {
    ASSERT_NE(l.table, nullptr);
    SCOPED_TRACE(l.table[0]);
    ASSERT_NE(ui.OpenWindow(l.table, l.length, true, true, true, true, false, 0.0f, true, true, 0.0f, 200.0f),
              nullptr);
    DrawOpenWindow("window");
  }
  for (int id = 71; id <= 99; ++id) {
    SCOPED_TRACE(id);
    const std::int32_t saved = g_saveBlock[id];
    g_saveBlock[id] = 0;
    ASSERT_NE(ui.OpenDialogueOnce(id), nullptr);
    DrawOpenWindow("dialogue");
    g_saveBlock[id] = saved;
  }
  g_mouseX = g_mouseY = 0;
}

}  // namespace
