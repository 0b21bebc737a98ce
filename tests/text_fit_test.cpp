// Every text of both games measured with the built fonts where the game draws it: each string a
// control of a catalogue window shows (titles, labels, buttons, name boxes, lists, the high-score
// rows with the widest score), the hint windows' texts, the tooltips, the speech bubbles and the
// comic captions. Lines are laid out by the fonts' own wrapping rule (a line runs on to the next
// space once it reaches the width, so a text fits only when its breaks come before the width),
// and each must lie inside the box the game gives it and inside the window's panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/bitmap_font.h"
#include "engine/edition.h"
#include "engine/edition_roles.h"
#include "engine/frame_move.h"
#include "engine/globals.h"
#include "engine/interface_manager.h"
#include "engine/interface_tables.h"
#include "engine/string_table.h"
#include "platform/recording_device.h"
#include "platform/winfile.h"
#include "tests/built_content.h"
#include "tests/gl_frame_fixture.h"

namespace {

namespace fs = std::filesystem;

struct Game {
  built_content::Game content;
  // Comic captions: strings drawn wrapped at (x, width), centred on x when centred.
  struct Caption {
    int first, last, x, width;
    bool centred;
  };
  std::vector<Caption> captions;
  int firstDialogueString, lastDialogueString;  // speech-bubble texts
  // The menu's greeting: drawn by font 1 centred on greetingX; its ink must stay
  // between greetingLeft and greetingRight (the face of the plate under it).
  int greetingX, greetingLeft, greetingRight;
};

const Game kGames[] = {
    {built_content::kBrakmere, {{208, 230, 400, 500, true}}, 232, 259, 250, 28, 472},
    {built_content::kOltava,
     {{195, 195, 150, 500, false},
      {196, 196, 430, 340, false},
      {197, 197, 350, 400, false},
      {198, 198, 265, 400, false},
      {199, 199, 200, 500, false},
      {200, 200, 495, 295, false},
      {201, 201, 400, 390, false},
      {202, 203, 320, 450, false},
      {204, 204, 415, 350, false},
      {205, 205, 410, 350, false},
      {206, 206, 25, 375, false},
      {207, 208, 410, 380, false}},
     243,
     351,
     250,
     10,
     490},
};

// One drawn line: its ink from x0 to x1.
struct Line {
  int x0, x1;
  std::u16string text;
};

class TextFit : public built_content::Test<Game> {
 protected:
  static int Advance(const CBitmapFont& f, WORD g) { return f.RunWidth(&g, 1); }
  static bool IsBreak(WORD g) { return g == kGlyphSpace || g == kGlyphLineBreak; }

  // The lines the font's wrapping makes of the glyphs at maxWidth, placed at x (left, or centred
  // on x), with their ink extents (a trailing space counts in the centring, not in the ink).
  static std::vector<Line> Wrap(const CBitmapFont& f, const WORD* glyphs, int count, int maxWidth, int x,
                                bool centred) {
    std::vector<Line> lines;
    int start = 0;
    while (start < count) {
      int width = 0, lastBreak = -1, end = count - 1;
      for (int j = start; j < count; ++j) {
        width += Advance(f, glyphs[j]);
        if (IsBreak(glyphs[j]) || j == count - 1) lastBreak = j;
        if (glyphs[j] == kGlyphLineBreak || (width >= maxWidth && lastBreak >= 0) || j == count - 1) {
          end = lastBreak;
          break;
        }
      }
      // The drawn run: start..end without a closing line break.
      int drawnEnd = end;
      if (glyphs[drawnEnd] == kGlyphLineBreak) --drawnEnd;
      const int run = drawnEnd >= start ? f.RunWidth(glyphs + start, drawnEnd - start + 1) : 0;
      int ink = run;
      for (int k = drawnEnd; k >= start && IsBreak(glyphs[k]); --k) ink -= Advance(f, glyphs[k]);
      const int pen = centred ? x - run / 2 : x;
      Line line{pen, pen + ink, {}};
      for (int k = start; k <= drawnEnd; ++k) line.text += static_cast<char16_t>(glyphs[k]);
      lines.push_back(line);
      start = end + 1;
    }
    return lines;
  }
  static std::vector<Line> WrapString(int font, int id, int maxWidth, int x, bool centred) {
    const GameString s = GetGameString(id);
    return Wrap(g_fonts[font], s.glyphs, s.length, maxWidth, x, centred);
  }
  static std::string Text(int id) {
    const GameString s = GetGameString(id);
    std::string out;
    for (int i = 0; i < s.length; ++i) out += static_cast<char>(s.text[i] < 128 ? s.text[i] : '?');
    return out;
  }
  static int Width(int font, int id) {
    const GameString s = GetGameString(id);
    return g_fonts[font].RunWidth(s.glyphs, s.length);
  }

  // Every line of the string lies within [left, right].
  static void ExpectInside(const std::vector<Line>& lines, int left, int right, const std::string& what) {
    for (const Line& l : lines) {
      EXPECT_GE(l.x0, left) << what;
      EXPECT_LE(l.x1, right) << what;
    }
  }
};

TEST_P(TextFit, EveryCatalogueWindowsTextsFitTheirControlsAndPanels) {
  const InterfaceArt& art = GetInterfaceArt();
  const int maxName = Edition().maxNameLength;
  // The widest character a player can type, for name boxes and lists of names.
  int widestGlyph = 0, widestDigit = 0;
  for (int g = 0; g < g_fonts[1].GlyphCount(); ++g)
    widestGlyph = std::max(widestGlyph, g_fonts[1].GlyphWidth(g));
  for (char16_t c = u'0'; c <= u'9'; ++c)
    widestDigit = std::max(widestDigit, g_fonts[1].GlyphWidth(g_pStringTable->CharToGlyph(c)));
  for (int layout = 0; layout < static_cast<int>(InterfaceLayout::Count); ++layout) {
    const WindowLayout wl = GetWindowLayout(static_cast<InterfaceLayout>(layout));
    CInterfaceWindow* w =
        ui_.OpenWindow(wl.table, wl.length, true, true, false, false, false, 0, false, false, 0, 0);
    ASSERT_NE(nullptr, w);
    // The window's panel: the inner frame of its background, or its framed box.
    int panelL = 0, panelR = 800, panelT = 0, panelB = 600, backL = 0, backR = 800;
    for (const CInterfaceControl* c : w->controls) {
      if (c->type == ControlType::WindowBackground) {
        backL = c->x;
        backR = c->x + c->width;
        panelL = c->x + art.innerLeft;
        panelT = c->y + art.innerTop;
        panelR = panelL + c->width - art.innerWidthLess;
        panelB = panelT + c->height - art.innerHeightLess;
      } else if (c->type == ControlType::FramedBox) {
        panelL = c->x, panelR = c->x + c->width, panelT = c->y, panelB = c->y + c->height;
        backL = panelL, backR = panelR;
      }
    }
    for (const CInterfaceControl* c : w->controls) {
      std::ostringstream what;
      what << "window " << w->id << " (layout " << layout << "), control type " << c->type << " id " << c->id
           << " string " << c->stringId << " \"" << (c->stringId >= 0 ? Text(c->stringId) : "") << "\"";
      switch (c->type) {
        case ControlType::Label: {
          const CBitmapFont& f = g_fonts[c->font];
          if (c->width > 0 && c->height > 0) {
            const bool centred = (c->flags & kFontCentre) != 0;
            const auto lines =
                WrapString(c->font, c->stringId, c->width, centred ? c->x + c->width / 2 : c->x, centred);
            ExpectInside(lines, c->x, c->x + c->width, what.str() + " in its box");
            ExpectInside(lines, panelL, panelR, what.str() + " in the panel");
            EXPECT_LE(static_cast<int>(lines.size()) * f.lineHeight, c->height) << what.str();
          } else {
            const int width = Width(c->font, c->stringId);
            const int x0 = (c->flags & kFontRight)    ? c->x - width
                           : (c->flags & kFontCentre) ? c->x - width / 2
                                                      : c->x;
            // Titles sit on the window's header above the panel; the other labels in the panel.
            const bool title = c->y < panelT;
            EXPECT_GE(x0, title ? backL : panelL) << what.str();
            EXPECT_LE(x0 + width, title ? backR : panelR) << what.str();
          }
          break;
        }
        case ControlType::Button:
          // The caption, centred on the button, clear of its rounded ends.
          if (c->stringId >= 0) {
            EXPECT_LE(Width(c->animation == 1 ? 2 : 1, c->stringId), c->width - 16) << what.str();
          }
          EXPECT_GE(c->x, backL) << what.str();
          EXPECT_LE(c->x + c->width, backR) << what.str();
          EXPECT_LE(c->y + c->height, w->y + 600) << what.str();
          break;
        case ControlType::NameBox:
          // The longest name of the widest letters and the caret after it.
          EXPECT_LE(maxName * widestGlyph + 4, c->width - c->leftWidth - c->rightWidth) << what.str();
          break;
        case ControlType::List: {
          const int rowWidth = maxName * widestGlyph;
          EXPECT_LE(rowWidth, c->textRect.right - c->textRect.left) << what.str();
          break;
        }
        case ControlType::HighScoreList: {
          // Rows: the name at left - 5, the score right-aligned at right + 5; the widest name
          // and the widest score must not meet, and both stay on the window.
          const int left = c->x - 5, right = c->x + c->width + 5;
          const int rows = Edition().highScoreRows;
          const int names = GetInterfaceTables()->firstHighScoreName;
          int widestName = 0;
          for (int r = 0; r < rows; ++r) widestName = std::max(widestName, Width(1, names + r));
          const int score = 7 * widestDigit;  // seven digits: a score of millions
          EXPECT_LE(widestName + 12 + score, right - left) << what.str();
          EXPECT_GE(left, backL) << what.str();
          EXPECT_LE(right, backR) << what.str();
          EXPECT_LE(c->y + rows * g_fonts[1].lineHeight, panelB + 12) << what.str();
          break;
        }
        default:
          break;
      }
    }
    ui_.CloseAll(true);
    ui_.Update(0.0f, 0.0);
  }
}

TEST_P(TextFit, HintTextsTooltipsBubblesAndCaptionsFitTheirBoxes) {
  const InterfaceTables* t = GetInterfaceTables();
  // Hint windows: the text box's lines in its width.
  for (int r = 0; r < t->hintWindowCount; ++r) {
    const WindowLayout wl = GetHintWindowLayout(t->firstHintId + r);
    CInterfaceWindow* w =
        ui_.OpenWindow(wl.table, wl.length, true, true, false, false, false, 0, false, false, 0, 0);
    ASSERT_NE(nullptr, w);
    for (const CInterfaceControl* c : w->controls) {
      if (c->type != ControlType::TextBox && c->type != ControlType::TextBoxAlt) continue;
      if (c->stringId < 0) continue;
      const auto lines = WrapString(c->font, c->stringId, c->width, c->x, false);
      ExpectInside(lines, c->x, c->x + c->width,
                   "hint " + std::to_string(w->id) + " \"" + Text(c->stringId) + "\"");
      ExpectInside(lines, 0, 800, "hint on the screen");
    }
    ui_.CloseAll(true);
    ui_.Update(0.0f, 0.0);
  }
  // Tooltips: font 2 in the box (x - 4 .. x + w + 4), x -1 centring it.
  for (int n = 0; n < t->tooltipCount; ++n) {
    const TooltipRow* row = GetTooltipRow(n);
    ASSERT_NE(nullptr, row);
    const int x = row->x < 0 ? (800 - row->width) / 2 : row->x;
    const auto lines = WrapString(2, row->stringId, row->width + 8, x - 4, false);
    ExpectInside(lines, x - 4, x + row->width + 4,
                 "tooltip " + std::to_string(n) + " \"" + Text(row->stringId) + "\"");
  }
  // Speech bubbles: font 3, 410 wide from x 195.
  for (int id = GetParam().firstDialogueString; id <= GetParam().lastDialogueString; ++id) {
    const auto lines = WrapString(3, id, 410, 195, false);
    ExpectInside(lines, 195, 605, "bubble " + std::to_string(id) + " \"" + Text(id) + "\"");
  }
  // Comic captions.
  for (const Game::Caption& cap : GetParam().captions)
    for (int id = cap.first; id <= cap.last; ++id) {
      const int font = GetParam().content.edition->isGameB ? 3 : 1;
      const auto lines = WrapString(font, id, cap.width, cap.x, cap.centred);
      const int left = cap.centred ? cap.x - cap.width / 2 : cap.x;
      ExpectInside(lines, left, left + cap.width, "caption " + std::to_string(id) + " \"" + Text(id) + "\"");
      ExpectInside(lines, 0, 800, "caption on the screen");
    }
}

// "<greeting> <name> !" under the menu: a new player's name of the most letters, each the widest
// one the name box takes, still stands inside the greeting's place.
TEST_P(TextFit, TheMenuGreetingHoldsTheLongestNameOfTheWidestLetters) {
  const Game& g = GetParam();
  const CBitmapFont& f = g_fonts[1];
  char16_t widest = u'W';
  for (char16_t c = u'!'; c <= u'\u017F'; ++c) {
    const WORD glyph = g_pStringTable->CharToGlyph(c);
    if (glyph != kGlyphSpace && Advance(f, glyph) > Advance(f, g_pStringTable->CharToGlyph(widest)))
      widest = c;
  }
  const std::u16string name(static_cast<size_t>(Edition().maxNameLength), widest);
  const StateSwitchRoles& r = Roles().stateSwitch;
  SetRunTimeString(r.greetingLineString,
                   FormatWide(u"%s %s !", GetGameString(r.greetingString).text, name.c_str()));
  const GameString line = GetGameString(r.greetingLineString);
  ASSERT_EQ(GetGameString(r.greetingString).length + 1 + name.size() + 2, static_cast<size_t>(line.length));
  const auto lines = Wrap(f, line.glyphs, line.length, 100000, g.greetingX, true);
  ASSERT_EQ(1u, lines.size());
  ExpectInside(
      lines, g.greetingLeft, g.greetingRight,
      "greeting with a name of " + std::to_string(name.size()) + " of glyph " + std::to_string(widest));
}

INSTANTIATE_TEST_SUITE_P(BothGames, TextFit, ::testing::ValuesIn(kGames),
                         [](const ::testing::TestParamInfo<Game>& info) {
                           return std::string(info.param.content.folder);
                         });

}  // namespace
