// Drawing the interface: window colours while fading, the button looks, the list's highlight
// bar, the dimmer, tooltips, the dialogue and the high-score list; and every window of game A's
// catalogue drawn from the content builder's interface banks.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "engine/frame_move.h"
#include "engine/save_block.h"
#include "tests/interface_test_fixture.h"

namespace {

using interface_test::BankDraw;
using interface_test::InterfaceTest;

std::vector<BankDraw> OfAnimation(const std::vector<BankDraw>& draws, int animation) {
  std::vector<BankDraw> out;
  for (const BankDraw& d : draws)
    if (d.animation == animation) out.push_back(d);
  return out;
}
std::set<int> Frames(const std::vector<BankDraw>& draws) {
  std::set<int> out;
  for (const BankDraw& d : draws) out.insert(d.frame);
  return out;
}

TEST_F(InterfaceTest, FadingWindowDrawsWithItsDrawAlphaAndOpaqueAtRest) {
  SetText(10, u"OK");
  const std::vector<int> t = {30, 0, 0, 0, 5, 100, 100, 100, -1, 10, -1, 4, 0, 10, 10, 0, 0, 10, 1, 0};
  Open(t, true);
  ui.Update(0.25f, 0.0);
  ui.Render(0.0);
  const auto button = OfAnimation(BankDraws(), 0);
  ASSERT_FALSE(button.empty());
  for (const BankDraw& d : button) {
    if (d.frame <= 2) {
      EXPECT_EQ(d.colour, 0x7FFFFFFFu);
    }
  }
  for (const auto& d : sprite.Draws()) {
    EXPECT_EQ(d.transform._11, 1.0f);  // drawn under the identity transform
    EXPECT_EQ(d.transform._41, 0.0f);
  }
  const auto text = GlyphDraws(1);
  ASSERT_EQ(text.size(), 2u * 2u + 2u);  // the caption twice, the label once
  EXPECT_EQ(text[0].color, 0x7FFFFFFFu);

  ui.Update(0.25f, 0.0);
  sprite.Clear();
  ui.Render(0.0);
  for (const BankDraw& d : OfAnimation(BankDraws(), 0)) {
    if (d.frame <= 2) {
      EXPECT_EQ(d.colour, 0xFFFFFFFFu);
    }
  }
  EXPECT_EQ(GlyphDraws(1)[0].color, 0xFFFFFFFFu);
  EXPECT_EQ(sprite.misuse, 0);
}

TEST_F(InterfaceTest, DisabledAndPressedButtonsDrawTheGreyedLook) {
  SetText(10, u"OK");
  CInterfaceWindow* w = Open({30, 0, 0, 0, 5, 100, 100, 100, -1, 10, -1});
  CInterfaceControl* b = w->controls[0];
  auto captionY = [this] { return GlyphDraws(1).at(0).position.y; };

  ui.Render(0.0);
  EXPECT_EQ(Frames(OfAnimation(BankDraws(), 0)), (std::set<int>{0, 1, 2, 3, 4, 5}));
  const float restingY = captionY();

  b->disabled = 1;
  sprite.Clear();
  ui.Render(0.0);
  EXPECT_EQ(Frames(OfAnimation(BankDraws(), 0)), (std::set<int>{6, 7, 8, 3, 4, 5}));
  ASSERT_EQ(GlyphDraws(1).size(), 2u);  // one caption, no glow pass
  EXPECT_EQ(GlyphDraws(1)[0].color, 0x88FFFFFFu);
  EXPECT_EQ(captionY(), restingY);

  b->disabled = 0;
  b->stateFlags = 0x00F0;
  sprite.Clear();
  ui.Render(0.0);
  EXPECT_EQ(Frames(OfAnimation(BankDraws(), 0)), (std::set<int>{6, 7, 8}));  // no hover overlay
  EXPECT_EQ(captionY(), restingY + 1);

  b->stateFlags = 0x000F;
  b->hoverGlow = 1.0f;
  sprite.Clear();
  ui.Render(0.0);
  EXPECT_EQ(captionY(), restingY - 1);
  EXPECT_EQ(GlyphDraws(1).back().color, 0xFFFFFFFFu);  // the glow pass in white
}

TEST_F(InterfaceTest, ListHighlightBarIsCutToTheListRectangle) {
  SetText(13, u"r0\nr1\nr2\nr3\nr4");
  CInterfaceWindow* w = Open({31, 0, 0, 11, 6, 10, 20, 100, 48, 13});
  CInterfaceControl* list = w->controls.back();
  ASSERT_EQ(list->width, 84);  // five lines in 48 pixels: a scroll bar took its place
  struct Case {
    int selected, value;
    int top, height;  // of the drawn bar; height 0: none
  };
  const std::vector<Case> cases = {
      {1, 0, 20 + 16 + 2, 21},  // whole
      {2, 0, 54, 68 - 54},      // cut at the bottom
      {3, 0, 0, 0},             // below the rectangle
      {0, 10, 20, 21 - 8},      // cut at the top
      {0, 30, 0, 0},            // above it
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.selected * 100 + k.value);
    list->selectedRow = k.selected;
    list->value = k.value;
    sprite.Clear();
    ui.Render(0.0);
    const auto bar = OfAnimation(BankDraws(), 8);
    if (k.height == 0) {
      EXPECT_TRUE(bar.empty());
      continue;
    }
    ASSERT_FALSE(bar.empty());
    // Tiles of 16 x 20 cover exactly 84 x height from the top.
    float top = 1e9f, bottom = -1e9f;
    int area = 0;
    for (const BankDraw& d : bar) {
      top = std::min(top, d.y);
      bottom = std::max(bottom, d.y + static_cast<float>(d.src.bottom - d.src.top));
      area += (d.src.right - d.src.left) * (d.src.bottom - d.src.top);
    }
    EXPECT_EQ(top, static_cast<float>(k.top));
    EXPECT_EQ(bottom, static_cast<float>(k.top + k.height));
    EXPECT_EQ(area, 84 * k.height);
  }
  // A scroll value past the maximum is clamped when drawn.
  list->value = 500;
  ui.Render(0.0);
  EXPECT_EQ(list->value, list->maximum);
}

TEST_F(InterfaceTest, DimmerDarkensTheWholeScreenUntextured) {
  CInterfaceWindow* w = Open({32, 100, 100, 17, 0, 0, 0, 10, 10, -1}, true);
  ui.Update(0.25f, 0.0);
  dev->ClearRecord();
  ui.Render(0.0);
  ASSERT_EQ(dev->draws.size(), 1u);
  const auto& d = dev->draws[0];
  EXPECT_EQ(d.fvf, 0x144u);
  EXPECT_EQ(d.type, D3DPT_TRIANGLESTRIP);
  EXPECT_EQ(d.primitiveCount, 2u);
  EXPECT_EQ(d.texture0, nullptr);
  EXPECT_EQ(d.DwordAt(0, 16), static_cast<DWORD>(static_cast<int>(0.5f * 0.5f * 255.0f)) << 24);
  EXPECT_EQ(d.FloatAt(3, 0), 800.0f);
  EXPECT_EQ(d.FloatAt(3, 4), 600.0f);
  EXPECT_EQ(w->drawAlpha, 0.5f);
  // Point filters while the windows draw, linear again afterwards.
  EXPECT_EQ(d.minFilter, static_cast<DWORD>(D3DTEXF_POINT));
  DWORD filter = 0;
  dev->GetSamplerState(0, D3DSAMP_MAGFILTER, &filter);
  EXPECT_EQ(filter, static_cast<DWORD>(D3DTEXF_LINEAR));
}

TEST_F(InterfaceTest, TooltipDrawsItsFrameAndClippedScrolledText) {
  SetText(98, u"a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\nm\nn\no\np\nq\nr\ns\nt\nu\nv\nw\nx\ny");
  ui.ShowTooltip(3);  // string 98 at (70, 300), 400 wide, fitted: 25 lines
  for (int i = 0; i < 6; ++i) ui.Update(0.25f, 0.0);
  ui.tooltipScroll = 7.0f;
  ui.Render(0.0);
  EXPECT_EQ(Frames(OfAnimation(BankDraws(), 9)), (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  const auto text = GlyphDraws(2);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text[0].color, 0xFFFFFFFFu);
  EXPECT_EQ(text[0].position.x, 66.0f);
  for (const auto& g : text) EXPECT_LE(g.position.y + (g.src.bottom - g.src.top), ui.tooltipBox.bottom);
}

TEST_F(InterfaceTest, DialogueDrawsDarkeningPortraitsBubblesBarsAndPrompt) {
  const std::int32_t saved = g_saveBlock[72];
  g_saveBlock[72] = 0;
  ASSERT_NE(ui.OpenDialogueOnce(72), nullptr);  // speaker 1 speaks first
  for (int i = 0; i < 8; ++i) Frame(400, 300, 0, 0.125f);
  dev->ClearRecord();
  ui.Render(0.0);
  ASSERT_EQ(dev->draws.size(), 3u);  // the darkening and the two bars
  EXPECT_EQ(dev->draws[0].DwordAt(0, 16), static_cast<DWORD>(static_cast<int>(0.7f * 255.0f)) << 24);
  EXPECT_EQ(dev->draws[1].FloatAt(2, 4), 60.0f);
  EXPECT_EQ(dev->draws[2].FloatAt(0, 4), 540.0f);
  const auto draws = BankDraws();
  EXPECT_TRUE(OfAnimation(draws, 14).empty());  // speaker 0 has not spoken yet
  const auto portrait = OfAnimation(draws, 15);
  ASSERT_EQ(portrait.size(), 1u);
  EXPECT_EQ(portrait[0].x, 700.0f - 50.0f);
  // The tail points right from (605, 300).
  bool tail = false;
  for (const auto& d : sprite.Draws())
    if (d.src.left == 3000 + 900) {
      tail = true;
      EXPECT_FLOAT_EQ(d.transform._41, 605.0f);
      EXPECT_FLOAT_EQ(d.transform._11, 1.0f);
    }
  EXPECT_TRUE(tail);
  EXPECT_FALSE(GlyphDraws(3).empty());  // bubble text and prompt
  EXPECT_EQ(sprite.misuse, 0);
  g_saveBlock[72] = saved;
}

TEST_F(InterfaceTest, HighScoreRowsFadeInWhileShrinking) {
  g_tick1sClock = 0.5f;
  ui.DrawHighScoreList(10, 300, 50, 1.0f, 2.5f, 1);
  std::map<float, std::vector<platform::RecordedSpriteCall>> byScale;
  for (const auto& d : GlyphDraws(1)) byScale[d.transform._11].push_back(d);
  ASSERT_EQ(byScale.size(), 2u);
  // Rows 0 and 1 whole (row 1 highlighted), row 2 at half alpha and 1.5 times the size.
  std::set<DWORD> colours;
  for (const auto& d : byScale[1.0f]) colours.insert(d.color);
  EXPECT_EQ(colours, (std::set<DWORD>{0xFFFFFFFFu, 0xFFCCCCFFu}));
  for (const auto& d : byScale[1.5f]) EXPECT_EQ(d.color, 0x7FFFFFFFu);

  // The highlight blinks white for the last fifth of a second; more than ten rows show ten.
  g_tick1sClock = 0.9f;
  sprite.Clear();
  ui.DrawHighScoreList(10, 300, 50, 1.0f, 12.0f, 1);
  std::set<float> rows;
  for (const auto& d : GlyphDraws(1)) {
    EXPECT_EQ(d.color, 0xFFFFFFFFu);
    EXPECT_EQ(d.transform._11, 1.0f);
    rows.insert(d.position.y);
  }
  EXPECT_EQ(rows.size(), 10u);
  g_tick1sClock = 0.0f;
}

// The content builder's interface banks: every window of the catalogue opens and draws.
class BuiltInterfaceTest : public interface_test::BuiltInterfaceFixture {
 protected:
  BuiltInterfaceTest() : BuiltInterfaceFixture("brakmere", nullptr, {59, 60, 62, 64}, {58, 61, 63, 65}) {}
};

TEST_F(BuiltInterfaceTest, BanksHoldEveryFrameTheInterfaceDraws) {
  ASSERT_EQ(ui.LoadInterfaceSprites(54), 0);
  ASSERT_EQ(ui.LoadIngameSprites(49), 0);
  ASSERT_EQ(ui.OnCreateDevice(dev), S_OK);
  const std::map<int, int> frames = {{0, 9}, {1, 10}, {2, 2},  {3, 10}, {4, 3},  {5, 1},  {7, 3},
                                     {8, 1}, {9, 9},  {10, 1}, {12, 3}, {14, 1}, {15, 1}, {16, 10}};
  for (const auto& [animation, count] : frames) {
    SCOPED_TRACE(animation);
    const Animation* a = ui.interfaceBank.GetAnimation(animation);
    ASSERT_NE(a, nullptr);
    ASSERT_GE(static_cast<int>(a->frames.size()), count);
    for (int f = 0; f < count; ++f) {
      const Composite* c = ui.interfaceBank.GetAnimationComposite(animation, f);
      ASSERT_NE(c, nullptr);
      EXPECT_GT(c->box.width, 0);
      EXPECT_GT(c->box.height, 0);
    }
  }
  // The window picture holds the menu windows' controls: its inner frame (40 in, 110 narrower, 70
  // down, 165 shorter) is centred on their middle (x 190) and reaches below the lowest button
  // (y 370 + 40); its title ribbon starts above the window's origin. The portraits stand on
  // their origin.
  const Composite* picture = ui.interfaceBank.GetAnimationComposite(10, 0);
  EXPECT_EQ(190, 40 + (picture->box.width - 110) / 2);
  EXPECT_GE(70 + picture->box.height - 165, 410);
  EXPECT_LT(picture->box.y, -15);
  for (int portrait : {14, 15}) {
    const Composite* c = ui.interfaceBank.GetAnimationComposite(portrait, 0);
    EXPECT_EQ(c->box.y + c->box.height, 0);
  }
  EXPECT_GT(ui.ingameBank.AnimationCount(), 0);
}

TEST_F(BuiltInterfaceTest, EveryCatalogueWindowOpensAndDraws) {
  ASSERT_EQ(ui.LoadInterfaceSprites(54), 0);
  ASSERT_EQ(ui.LoadIngameSprites(49), 0);
  ASSERT_EQ(ui.OnCreateDevice(dev), S_OK);
  std::vector<WindowLayout> layouts;
  for (int i = 0; i < static_cast<int>(InterfaceLayout::Count); ++i)
    layouts.push_back(GetWindowLayout(static_cast<InterfaceLayout>(i)));
  for (int id = 50; id <= 68; ++id) layouts.push_back(GetHintWindowLayout(id));
  for (const WindowLayout& l : layouts) {
    ASSERT_NE(l.table, nullptr);
    SCOPED_TRACE(l.table[0]);
    ASSERT_NE(ui.OpenWindow(l.table, l.length, true, true, true, true, false, 0.0f, true, true, 0.0f, 200.0f),
              nullptr);
    DrawOpenWindow("window");
  }
  std::int32_t saved[8];
  for (int id = 71; id <= 78; ++id) {
    SCOPED_TRACE(id);
    saved[id - 71] = g_saveBlock[id];
    g_saveBlock[id] = 0;
    ASSERT_NE(ui.OpenDialogueOnce(id), nullptr);
    DrawOpenWindow("dialogue");
    g_saveBlock[id] = saved[id - 71];
  }
  g_mouseX = g_mouseY = 0;
}

}  // namespace

namespace {

using interface_test::InterfaceTest;

TEST_F(InterfaceTest, ArrowSwingsBetweenItsStartAndTarget) {
  Open({33, 0, 0, 13, 0, 100, 520, 110, 510, -1, 0});
  auto arrowTransform = [this](double time) {
    sprite.Clear();
    ui.Render(time);
    for (const auto& d : sprite.Draws())
      if (d.src.left == 5000) return d.transform;
    ADD_FAILURE() << "no arrow drawn";
    return D3DXMATRIX{};
  };
  D3DXMATRIX m = arrowTransform(0.0);
  // The left-pointing picture turned by atan2(-10, 10) - pi = -5/4 pi points at the target.
  EXPECT_NEAR(m._11, -0.70710678f, 1e-5f);
  EXPECT_NEAR(m._12, 0.70710678f, 1e-5f);
  EXPECT_FLOAT_EQ(m._41, 100.0f);
  EXPECT_FLOAT_EQ(m._42, 520.0f);
  m = arrowTransform(3.14159265358979 / 8.0);
  EXPECT_NEAR(m._41, 110.0f, 1e-3f);
  EXPECT_NEAR(m._42, 510.0f, 1e-3f);
  EXPECT_EQ(sprite.transform._11, 1.0f);  // identity again afterwards
}

}  // namespace
