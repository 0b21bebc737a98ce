// Where the built placeholder art of each game meets what the game draws on it, measured in the
// content's own pixels: the white texts the chapter map writes over its pictures stand on dark
// ground, every text that names a play mode names it by the mode's one name, the window picture
// ends under the controls the windows hold, and the chapter scene's buttons stand inside the
// screen on their click circles.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "engine/bitmap_font.h"
#include "engine/edition.h"
#include "engine/edition_roles.h"
#include "engine/frame_move.h"
#include "engine/globals.h"
#include "engine/interface_manager.h"
#include "engine/interface_tables.h"
#include "engine/sprite_bank.h"
#include "engine/sprite_instance.h"
#include "engine/string_table.h"
#include "platform/recording_device.h"
#include "platform/winfile.h"
#include "scenes/back.h"
#include "scenes/map_scene.h"
#include "tests/built_content.h"
#include "tests/gl_frame_fixture.h"

namespace {

namespace fs = std::filesystem;

struct FitGame {
  built_content::Game content;
  int ingameSet;
  // The chapter map's level bar (map set): with h the height of the fill (animation, frame 1) and
  // f the part of it filled, the marker (animation, frame) stands at (markerX, markerY + h - f)
  // and the level caption, centred, at (captionX, captionY + h - f) in font 2, flags 0xA.
  int fillAnimation, markerAnimation, markerFrame, markerX, markerY, captionX, captionY;
  // The texts written along the map's bottom edge in font 1, flags 0x12, over animation 0 of
  // these sets (the map's picture of each chapter), drawn at (0, 0).
  std::vector<int> footerStrings;
  int footerX, footerY;
  std::vector<int> footerGrounds;
  int menuSet;  // the main menu's sprite set (animation 1: the items, frames 0-3)
  // The texts the chapter map writes along its top bar in font 1: string, x, y, flags.
  std::vector<std::array<int, 4>> headerTexts;
  // Further texts the chapter map writes: font, string, x, y, flags.
  std::vector<std::array<int, 5>> mapTexts;
  // The map's chapter tokens (map set), their numbers in white, turned about their origins at
  // (x, y) by any angle and swaying up and down by `swing`: animation (-1 none), x, y, swing.
  std::array<int, 4> mapTokens;
  // The menu's greeting (font 1) and profile line (font 2), white, centred on greetingX at these
  // heights over the menu set's animation 0, drawn at (0, 0).
  int greetingX, greetingY, profileLineString, profileLineY;
};

void PrintTo(const FitGame& g, std::ostream* os) {
  *os << g.content.folder;
}

const FitGame kGames[] = {
    {.content = built_content::kBrakmere,
     .ingameSet = 49,
     .fillAnimation = 0,
     .markerAnimation = 0,
     .markerFrame = 3,
     .markerX = 5,
     .markerY = 72,
     .captionX = 120,
     .captionY = 72,
     .footerStrings = {206, 55},  // the map's bottom line, the picture view's prompt in its place
     .footerX = 400,
     .footerY = 595,
     .footerGrounds = {43, 44, 45, 46},
     .menuSet = 35,
     .headerTexts = {{56, 62, 19, 0x11}, {58, 195, 19, 0x14}, {207, 400, 19, 0x12}},
     .mapTexts = {},
     .mapTokens = {-1, 0, 0, 0},
     .greetingX = 250,
     .greetingY = 542,
     .profileLineString = 74,
     .profileLineY = 570},
    {.content = built_content::kOltava,
     .ingameSet = 25,
     .fillAnimation = 1,
     .markerAnimation = 8,
     .markerFrame = 0,
     .markerX = 35,
     .markerY = 58,
     .captionX = 140,
     .captionY = 48,
     .footerStrings = {193},
     .footerX = 382,
     .footerY = 595,
     .footerGrounds = {23},
     .menuSet = 21,
     .headerTexts = {{45, 10, 7, 9}, {47, 160, 5, 12}, {194, 382, 25, 0x12}},
     .mapTexts = {{3, 44, 400, 595, 0x12}},  // the open book's prompt
     .mapTokens = {10, 400, 290, 5},
     .greetingX = 250,
     .greetingY = 540,
     .profileLineString = 63,
     .profileLineY = 570},
};

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
  float Luminance() const { return 0.2126f * r + 0.7152f * g + 0.0722f * b; }
};

// a over b, both straight (not premultiplied) alpha.
Rgba Over(const Rgba& a, const Rgba& b) {
  Rgba o;
  o.a = a.a + b.a * (1 - a.a);
  if (o.a <= 0) return o;
  o.r = (a.r * a.a + b.r * b.a * (1 - a.a)) / o.a;
  o.g = (a.g * a.a + b.g * b.a * (1 - a.a)) / o.a;
  o.b = (a.b * a.a + b.b * b.a * (1 - a.a)) / o.a;
  return o;
}

// The texels of A8R8G8B8 textures, each locked once while the reader lives.
class Texels {
 public:
  ~Texels() {
    for (auto& entry : locks_) entry.first->UnlockRect(0);
  }
  Rgba At(IDirect3DTexture9* t, int x, int y) {
    auto it = locks_.find(t);
    if (it == locks_.end()) {
      Lock lock;
      D3DSURFACE_DESC desc{};
      D3DLOCKED_RECT locked{};
      if (!t || t->GetLevelDesc(0, &desc) != D3D_OK || desc.Format != D3DFMT_A8R8G8B8 ||
          t->LockRect(0, &locked, nullptr, D3DLOCK_READONLY) != D3D_OK) {
        ADD_FAILURE() << "a picture cannot be read";
        return {};
      }
      lock = {static_cast<const std::uint8_t*>(locked.pBits), locked.Pitch, static_cast<int>(desc.Width),
              static_cast<int>(desc.Height)};
      it = locks_.emplace(t, lock).first;
    }
    const Lock& l = it->second;
    if (x < 0 || y < 0 || x >= l.width || y >= l.height) return {};
    const std::uint8_t* p = l.bits + static_cast<std::ptrdiff_t>(y) * l.pitch + 4 * x;
    return {p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, p[3] / 255.0f};
  }

 private:
  struct Lock {
    const std::uint8_t* bits = nullptr;
    int pitch = 0, width = 0, height = 0;
  };
  std::map<IDirect3DTexture9*, Lock> locks_;
};

// A sprite frame's colour where the game draws it, its pieces laid over each other in order, at a
// point relative to the sprite's position.
Rgba FramePixel(Texels& texels, const CSpriteBank& bank, int animation, int position, int x, int y) {
  Rgba out;
  const Composite* c = bank.GetAnimationComposite(animation, position);
  if (!c) return out;
  for (int p : c->pieces) {
    const SpritePiece* piece = bank.GetPiece(p);
    const ImageRect* r = piece ? bank.GetImageRect(piece->imageRect) : nullptr;
    if (!r) continue;
    const int u = x - piece->dx, v = y - piece->dy;
    if (u < 0 || v < 0 || u >= r->source.right - r->source.left || v >= r->source.bottom - r->source.top)
      continue;
    out = Over(texels.At(bank.Textures().GetTexture(r->textureIndex), r->source.left + u, r->source.top + v),
               out);
  }
  return out;
}

// The box of a frame's pixels of at least `minAlpha`, relative to the sprite's position.
SpriteBox FrameInk(Texels& texels, const CSpriteBank& bank, int animation, int position, float minAlpha) {
  const Composite* c = bank.GetAnimationComposite(animation, position);
  int l = 1 << 20, t = 1 << 20, r = -(1 << 20), b = -(1 << 20);
  if (c) {
    for (int y = c->box.y; y < c->box.y + c->box.height; ++y)
      for (int x = c->box.x; x < c->box.x + c->box.width; ++x)
        if (FramePixel(texels, bank, animation, position, x, y).a >= minAlpha) {
          l = std::min(l, x), t = std::min(t, y), r = std::max(r, x + 1), b = std::max(b, y + 1);
        }
  }
  if (r < l) return {0, 0, 0, 0};
  return {l, t, r - l, b - t};
}

struct Point {
  int x, y;
};

// The screen pixels a string drawn with the font's DrawString at (x, y) with `flags` covers with
// ink of at least `minAlpha`, each glyph's own pixels where the font lays it.
std::vector<Point> TextInk(Texels& texels, const CBitmapFont& f, int id, int x, int y, int flags,
                           float minAlpha) {
  const GameString s = GetGameString(id);
  std::vector<Point> out;
  int pen = x;
  if (flags & kFontRight)
    pen = x - f.RunWidth(s.glyphs, s.length);
  else if (flags & kFontCentre)
    pen = x - f.RunWidth(s.glyphs, s.length) / 2;
  const int topBase = (flags & kFontTopNone) ? 0 : (flags & kFontTopHalf) ? f.lineHeight / 2 : f.lineHeight;
  for (int i = 0; i < s.length; ++i) {
    const WORD g = s.glyphs[i];
    const RECT* r = f.GlyphRect(g);
    if (g != kGlyphSpace && g != kGlyphLineBreak && r) {
      const int top = y + topBase + f.GlyphOffset(g);
      for (int v = r->top; v < r->bottom; ++v)
        for (int u = r->left; u < r->right; ++u)
          if (texels.At(f.Texture(), u, v).a >= minAlpha)
            out.push_back({pen + u - r->left, top + v - r->top});
    }
    pen += f.DrawAdvance(g);
  }
  return out;
}

std::string Utf8(int id) {
  const GameString s = GetGameString(id);
  return ToUtf8(
      std::u16string_view(reinterpret_cast<const char16_t*>(s.text), static_cast<size_t>(s.length)));
}

class ContentFit : public built_content::Test<FitGame> {
 protected:
  void SetUp() override {
    built_content::Test<FitGame>::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(0, ui_.LoadIngameSprites(GetParam().ingameSet));
  }
  void TearDown() override {
    for (CSpriteBank* b : banks_) {
      b->OnDestroyDevice();
      delete b;
    }
    banks_.clear();
    built_content::Test<FitGame>::TearDown();
  }
  const CSpriteBank& Bank(int set) {
    banks_.push_back(new CSpriteBank);
    CSpriteBank& b = *banks_.back();
    b.OnCreateDevice(device_);
    EXPECT_EQ(0, b.Load(set)) << "sprite set " << set;
    return b;
  }

  // Every ink pixel of the text stands on ground that is opaque and dark, so that the game's white
  // text reads on it; `ground` gives the ground's colour at a screen point. False, with a failure
  // naming the first such pixel, when some do not.
  template <typename Ground>
  static bool OnDarkGround(const std::vector<Point>& ink, Ground ground, const std::string& what) {
    EXPECT_FALSE(ink.empty()) << what;
    int bad = 0;
    Point first{0, 0};
    for (const Point& p : ink) {
      const Rgba c = ground(p.x, p.y);
      if (c.a < 0.9f || c.Luminance() > 0.3f) {
        if (bad++ == 0) first = p;
      }
    }
    EXPECT_EQ(0, bad) << what << ": " << bad << " of " << ink.size()
                      << " ink pixels on pale or open ground, the first at (" << first.x << ", " << first.y
                      << ")";
    return !ink.empty() && bad == 0;
  }

  // The frame of a tooltip as the game draws it round its box while it is shown: the box grown by
  // the first wobble, and the frame's four corners at its corners, which the art may let stand out
  // of it.
  RECT TooltipFrame(int tooltip) {
    ui_.ShowTooltip(-1);
    ui_.ShowTooltip(tooltip);
    const RECT box = ui_.tooltipBox;
    ui_.ShowTooltip(-1);
    EXPECT_GT(box.right - box.left, 0) << "tooltip " << tooltip;
    constexpr LONG kWobble = 5;
    const LONG left = box.left - kWobble, top = box.top - kWobble, right = box.right + kWobble,
               bottom = box.bottom + kWobble;
    RECT reach{left, top, right, bottom};
    const struct {
      int frame;
      LONG x, y;
    } corners[] = {{0, left, top}, {2, right, top}, {6, left, bottom}, {8, right, bottom}};
    for (const auto& c : corners) {
      CSpriteInstance part;
      part.Set(GetInterfaceArt().frame, 0, 0);
      part.frame = c.frame;
      RECT b{};
      part.Bounds(&b, ui_.interfaceBank);
      reach = {std::min(reach.left, c.x + b.left), std::min(reach.top, c.y + b.top),
               std::max(reach.right, c.x + b.right), std::max(reach.bottom, c.y + b.bottom)};
    }
    return reach;
  }

  // Every tooltip's drawn frame lies clear of every text: a failure for each that does not.
  static void ExpectTooltipsClearOfTexts(const std::vector<std::pair<int, RECT>>& tooltips,
                                         const std::vector<std::pair<std::string, RECT>>& texts) {
    for (const auto& [tooltip, t] : tooltips)
      for (const auto& [what, l] : texts) {
        const bool apart = l.right <= t.left || l.left >= t.right || l.bottom <= t.top || l.top >= t.bottom;
        EXPECT_TRUE(apart) << "tooltip " << tooltip << " (" << t.left << ", " << t.top << ")-(" << t.right
                           << ", " << t.bottom << ") over " << what << " (" << l.left << ", " << l.top
                           << ")-(" << l.right << ", " << l.bottom << ")";
      }
  }

  std::vector<CSpriteBank*> banks_;
};

// The box round a set of screen pixels (empty when there are none).
RECT BoxOf(const std::vector<Point>& ink) {
  RECT r{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
  for (const Point& p : ink)
    r = {std::min<LONG>(r.left, p.x), std::min<LONG>(r.top, p.y), std::max<LONG>(r.right, p.x + 1),
         std::max<LONG>(r.bottom, p.y + 1)};
  if (r.right < r.left) return RECT{0, 0, 0, 0};
  return r;
}

RECT Union(const RECT& a, const RECT& b) {
  if (a.right <= a.left) return b;
  if (b.right <= b.left) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

// The level caption moves up the bar with the level: it is written on the plate the bar's marker
// carries, whatever the caption ("Level n" or the chapter and scene due) and wherever the marker is.
TEST_P(ContentFit, TheMapsLevelCaptionStandsOnTheMarkersPlate) {
  const FitGame& g = GetParam();
  const CSpriteBank& map = Bank(Roles().stateSwitch.mapBank);
  Texels texels;
  const Composite* fill = map.GetAnimationComposite(g.fillAnimation, 1);
  ASSERT_NE(nullptr, fill);
  const int h = fill->box.height;
  const MapRoles& roles = Roles().map;
  const std::u16string level = GetGameString(Roles().stateSwitch.levelWordString).text;
  const std::u16string scene = GetGameString(roles.sceneWordString).text;
  std::vector<std::u16string> captions;
  for (int n = 1; n <= 96; ++n) captions.push_back(FormatWide(u"%s %d", level.c_str(), n));
  for (int c = 1; c <= 4; ++c)
    for (int k = 1; k <= 3; ++k) captions.push_back(FormatWide(u"%s %d - %d", scene.c_str(), c, k));
  for (const int filled : {0, h / 2, h}) {
    const int markerY = g.markerY + h - filled, captionY = g.captionY + h - filled;
    for (const std::u16string& caption : captions) {
      SetRunTimeString(roles.positionString, caption);
      const bool ok = OnDarkGround(
          TextInk(texels, g_fonts[2], roles.positionString, g.captionX, captionY, 0xA, 0.25f),
          [&](int x, int y) {
            return FramePixel(texels, map, g.markerAnimation, g.markerFrame, x - g.markerX, y - markerY);
          },
          "\"" + ToUtf8(caption) + "\" with the bar filled " + std::to_string(filled) + " of " +
              std::to_string(h));
      if (!ok) break;  // one caption that leaves the plate is enough at this height
    }
  }
}

// The menu's greeting, with a name of the most letters, and the profile line under it are written
// in white on the calm face of a plate that the menu's picture carries for them: no line of the
// landscape below (the water's ripples, a shore) runs through their letters, and the face is dark
// enough for white.
TEST_P(ContentFit, TheMenusGreetingAndProfileLineStandOnTheirPlate) {
  const FitGame& g = GetParam();
  const CSpriteBank& menu = Bank(g.menuSet);
  Texels texels;
  const StateSwitchRoles& r = Roles().stateSwitch;
  const std::u16string name(static_cast<size_t>(Edition().maxNameLength), u'W');
  SetRunTimeString(r.greetingLineString,
                   FormatWide(u"%s %s !", GetGameString(r.greetingString).text, name.c_str()));
  const struct {
    const char* what;
    int font, id, y;
  } texts[] = {{"the greeting", 1, r.greetingLineString, g.greetingY},
               {"the profile line", 2, g.profileLineString, g.profileLineY}};
  for (const auto& t : texts) {
    const std::vector<Point> ink = TextInk(texels, g_fonts[t.font], t.id, g.greetingX, t.y, 2, 0.25f);
    ASSERT_FALSE(ink.empty()) << t.what;
    float low = 1.0f, high = 0.0f, open = 1.0f;
    for (const Point& p : ink) {
      const Rgba c = FramePixel(texels, menu, 0, 0, p.x, p.y);
      open = std::min(open, c.a);
      low = std::min(low, c.Luminance());
      high = std::max(high, c.Luminance());
    }
    EXPECT_GE(open, 0.9f) << t.what << " over open ground";
    EXPECT_LE(high, 0.45f) << t.what << " over pale ground";
    EXPECT_LE(high - low, 0.12f) << t.what << " over ground that changes under it (from " << low << " to "
                                 << high << ")";
  }
}

// The texts along the map's bottom edge are written in white over the map's picture of every
// chapter.
TEST_P(ContentFit, TheMapsBottomLineStandsOnDarkGround) {
  const FitGame& g = GetParam();
  Texels texels;
  for (const int set : g.footerGrounds) {
    const CSpriteBank& picture = Bank(set);
    for (const int id : g.footerStrings)
      OnDarkGround(
          TextInk(texels, g_fonts[1], id, g.footerX, g.footerY, 0x12, 0.25f),
          [&](int x, int y) { return FramePixel(texels, picture, 0, 0, x, y); },
          "\"" + Utf8(id) + "\" over sprite set " + std::to_string(set));
  }
}

// A mode has one name: the mode-name string gives it ("<name> Mode"), the mode button's tooltip and
// the mode's first hint open with it ("<name> mode: ..."), and every text of the game that names a
// mode in either form names one of the modes by its name.
TEST_P(ContentFit, EveryTextNamesEachModeByItsOneName) {
  const int modes = Roles().boardRules.modeCount;
  const MapRoles& map = Roles().map;
  const InterfaceTables* t = GetInterfaceTables();
  std::vector<std::string> names;
  for (int m = 0; m < modes; ++m) {
    const std::string full = Utf8(Roles().stateSwitch.modeNameString + m);
    ASSERT_GT(full.size(), 5u);
    ASSERT_EQ(" Mode", full.substr(full.size() - 5)) << full;
    names.push_back(full.substr(0, full.size() - 5));
  }
  for (int m = 0; m < modes; ++m) {
    const std::string opening = names[static_cast<size_t>(m)] + " mode: ";
    const TooltipRow* tip = GetTooltipRow(map.buttonTooltips[map.firstModeButton + m]);
    ASSERT_NE(nullptr, tip);
    EXPECT_EQ(opening, Utf8(tip->stringId).substr(0, opening.size())) << "the map's button of mode " << m;
    const WindowLayout hint = GetHintWindowLayout(t->firstHintId + m);
    CInterfaceWindow* w =
        ui_.OpenWindow(hint.table, hint.length, true, true, false, false, false, 0, false, false, 0, 0);
    ASSERT_NE(nullptr, w);
    for (const CInterfaceControl* c : w->controls)
      if ((c->type == ControlType::TextBox || c->type == ControlType::TextBoxAlt) && c->stringId >= 0) {
        EXPECT_EQ(opening, Utf8(c->stringId).substr(0, opening.size())) << "hint " << t->firstHintId + m;
      }
    ui_.CloseAll(true);
    ui_.Update(0.0f, 0.0);
  }
  const std::regex naming("([A-Z][a-z]+) (Mode\\b|mode:)");
  for (int id = 0; id < g_pStringTable->Count(); ++id) {
    const std::string text = Utf8(id);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), naming); it != std::sregex_iterator(); ++it)
      EXPECT_NE(names.end(), std::find(names.begin(), names.end(), (*it)[1].str()))
          << "string " << id << " \"" << text << "\" names a mode \"" << (*it)[1] << "\"";
  }
}

// Every window takes the background picture's own height, and the game lays the inner frame on it
// that much shorter: the inner frame holds the lowest control of every window, the picture holds
// the inner frame and ends a margin under it, and the height is no more than the tallest window
// needs, so no window has an empty band of leather under its controls beyond what its place
// among the others gives it.
TEST_P(ContentFit, TheWindowPictureEndsUnderTheControlsTheWindowsHold) {
  const InterfaceArt& art = GetInterfaceArt();
  Texels texels;
  const SpriteBox picture = FrameInk(texels, ui_.interfaceBank, art.windowBackground, 0, 0.5f);
  const int pictureBottom = picture.y + picture.height;
  // The inner frame's border below the box it frames: its bottom edge piece.
  const SpriteBox border = FrameInk(texels, ui_.interfaceBank, art.innerFrame, 7, 0.5f);
  int tallest = 0, innerFace = 0, windows = 0;
  for (int layout = 0; layout < static_cast<int>(InterfaceLayout::Count); ++layout) {
    const WindowLayout wl = GetWindowLayout(static_cast<InterfaceLayout>(layout));
    CInterfaceWindow* w =
        ui_.OpenWindow(wl.table, wl.length, true, true, false, false, false, 0, false, false, 0, 0);
    ASSERT_NE(nullptr, w);
    const CInterfaceControl* back = nullptr;
    int lowest = -1;
    for (const CInterfaceControl* c : w->controls) {
      switch (c->type) {
        case ControlType::WindowBackground:
          back = c;
          break;
        case ControlType::Button:
        case ControlType::Image:
        case ControlType::NameBox:
        case ControlType::Slider:
        case ControlType::CheckBox:
        case ControlType::List:
        case ControlType::TextBox:
        case ControlType::TextBoxAlt:
          lowest = std::max(lowest, c->y + c->height);
          break;
        case ControlType::HighScoreList:
          lowest = std::max(lowest, c->y + Edition().highScoreRows * g_fonts[1].lineHeight);
          break;
        default:  // labels stand above the controls, the dimmer over the whole screen
          break;
      }
    }
    const std::string what = "window " + std::to_string(w->id) + " (layout " + std::to_string(layout) + ")";
    const int backY = back ? back->y : 0, backHeight = back ? back->height : 0;
    ui_.CloseAll(true);
    ui_.Update(0.0f, 0.0);
    if (!back || lowest < 0) continue;
    ++windows;
    const int bottom = lowest - backY;  // below the background's origin
    innerFace = art.innerTop + backHeight - art.innerHeightLess;
    const int innerBottom = innerFace + border.y + border.height;
    EXPECT_GE(innerFace, bottom + 4) << what << ": its lowest control reaches the inner frame's border";
    EXPECT_GE(pictureBottom, innerBottom) << what << ": the inner frame hangs below the picture";
    EXPECT_LE(pictureBottom, innerBottom + 24) << what << ": the picture runs on under the inner frame";
    tallest = std::max(tallest, bottom);
  }
  EXPECT_GE(windows, 8);
  EXPECT_LE(innerFace, tallest + 16) << "the inner frame runs on under the tallest window's controls";
}

// The chapter scene's panel buttons, at rest once the panel has slid in, lie inside the screen
// with room above them and round the circles the game takes their clicks in, and the panel the
// game draws over them is open there; the panel's own top rows are its plain face, so that no rim
// round a button or a slot is cut by the screen's edge.
TEST_P(ContentFit, TheChapterScenesButtonsStandInsideTheScreenOnTheirCircles) {
  const ChapterPanelRoles& L = Roles().chapterPanel;
  const CSpriteBank& hud = ui_.ingameBank;
  Texels texels;
  struct Part {
    const char* what;
    int frame, x, y;
    float cx, cy;
  };
  const Part parts[] = {
      {"hint button", L.hintFrame, L.hintX, L.hintY, L.hintClickX, L.hintClickY},
      {"hint charge", L.fillFrame, L.hintX, L.hintY, L.hintClickX, L.hintClickY},
      {"pause button", L.pauseFrame, L.pauseX, L.pauseY, L.pauseCircleX, L.pauseCircleY},
      {"pause pressed", L.pauseFrame + 1, L.pauseX, L.pauseY, L.pauseCircleX, L.pauseCircleY},
  };
  for (const Part& p : parts) {
    const SpriteBox ink = FrameInk(texels, hud, L.animation, p.frame, 0.1f);
    ASSERT_GT(ink.width, 0) << p.what;
    EXPECT_GE(p.y + ink.y, 3) << p.what;
    EXPECT_NEAR(p.x + ink.x + ink.width / 2.0f, p.cx, 4.0f) << p.what;
    EXPECT_NEAR(p.y + ink.y + ink.height / 2.0f, p.cy, 4.0f) << p.what;
    // The panel, drawn over the buttons, is open over their click circles.
    int covered = 0;
    for (int y = static_cast<int>(p.cy) - 20; y <= static_cast<int>(p.cy) + 20; ++y)
      for (int x = static_cast<int>(p.cx) - 20; x <= static_cast<int>(p.cx) + 20; ++x) {
        const float dx = static_cast<float>(x) - p.cx, dy = static_cast<float>(y) - p.cy;
        if (dx * dx + dy * dy <= 400 && FramePixel(texels, hud, L.animation, 0, x - L.panelX, y).a > 0)
          ++covered;
      }
    EXPECT_EQ(0, covered) << p.what << ": pixels of its click circle under the panel";
  }
  const SpriteBox panel = FrameInk(texels, hud, L.animation, 0, 0.1f);
  ASSERT_GT(panel.width, 0);
  for (int y = 0; y < 3; ++y) {
    const Rgba face = FramePixel(texels, hud, L.animation, 0, 0, y);
    int off = 0;
    for (int x = panel.x; x < panel.x + panel.width; ++x) {
      const Rgba c = FramePixel(texels, hud, L.animation, 0, x, y);
      if (c.r != face.r || c.g != face.g || c.b != face.b || c.a != face.a) ++off;
    }
    EXPECT_EQ(0, off) << "row " << y << " of the panel";
  }
}

// The main menu's tooltips stand where the game's table puts them, over the menu: each one's frame,
// as drawn while its item or the profile line is hovered, lies clear of every item's label at its
// largest, of every item's medallion (a pixel either way as its glow moves it) and of the greeting
// and profile lines, so that no tooltip is drawn over a label or a medallion's rim.
TEST_P(ContentFit, TheMenusTooltipsLieClearOfTheItemsAndTheirLabels) {
  const FitGame& g = GetParam();
  const CSpriteBank& menu = Bank(g.menuSet);
  Texels texels;
  std::vector<std::pair<std::string, RECT>> texts;
  for (int i = 0; i < 4; ++i) {
    CSpriteInstance item;
    item.Set(1, 0, 0);
    item.frame = i;
    SpriteBox box{0, 0, 0, 0};
    item.FrameBox(&box, menu);
    ASSERT_GT(box.width, 0) << "item " << i;
    RECT reach = PlaceMenuLabel(i, box, -1.0f, 1.0f).extent;
    for (const float sway : {-1.0f, 1.0f})
      for (const float glow : {0.0f, 1.0f}) reach = Union(reach, PlaceMenuLabel(i, box, sway, glow).extent);
    ASSERT_GT(reach.right - reach.left, 10) << "item " << i;
    texts.push_back({"the label of item " + std::to_string(i), reach});
    const SpriteBox ink = FrameInk(texels, menu, 1, i, 0.1f);
    ASSERT_GT(ink.width, 0) << "item " << i;
    texts.push_back({"the medallion of item " + std::to_string(i),
                     RECT{ink.x - 1, ink.y - 1, ink.x + ink.width + 1, ink.y + ink.height + 1}});
  }
  // The greeting with a name of the most letters.
  const StateSwitchRoles& s = Roles().stateSwitch;
  SetRunTimeString(s.greetingLineString,
                   FormatWide(u"%s %s !", GetGameString(s.greetingString).text,
                              std::u16string(static_cast<size_t>(Edition().maxNameLength), u'W').c_str()));
  texts.push_back({"the greeting", BoxOf(TextInk(texels, g_fonts[1], s.greetingLineString, g.greetingX,
                                                 g.greetingY, kFontCentre, 0.1f))});
  texts.push_back({"the profile line", BoxOf(TextInk(texels, g_fonts[2], g.profileLineString, g.greetingX,
                                                     g.profileLineY, kFontCentre, 0.1f))});
  const BackRoles& r = Roles().back;
  std::vector<std::pair<int, RECT>> tooltips;
  for (const int t :
       {r.itemTooltips[0], r.itemTooltips[1], r.itemTooltips[2], r.itemTooltips[3], r.profileTooltip})
    tooltips.push_back({t, TooltipFrame(t)});
  ExpectTooltipsClearOfTexts(tooltips, texts);
}

// The chapter map's tooltips, each shown while its button or hot spot is hovered, lie clear of the
// buttons' labels (the white core of each button's picture, a pixel either way as its glow moves
// it), of the level caption wherever the bar puts it, of the texts along the top and bottom
// edges, of the prompts the map writes over them and of the chapter tokens' numbers.
TEST_P(ContentFit, TheMapsTooltipsLieClearOfItsTexts) {
  const FitGame& g = GetParam();
  const CSpriteBank& map = Bank(Roles().stateSwitch.mapBank);
  Texels texels;
  const MapRoles& roles = Roles().map;
  std::vector<std::pair<std::string, RECT>> texts;
  for (int b = 0; b < roles.buttonCount; ++b) {
    const Composite* c = map.GetAnimationComposite(roles.buttonAnimation, b);
    ASSERT_NE(nullptr, c) << "button " << b;
    std::vector<Point> white;
    for (int y = c->box.y; y < c->box.y + c->box.height; ++y)
      for (int x = c->box.x; x < c->box.x + c->box.width; ++x) {
        const Rgba p = FramePixel(texels, map, roles.buttonAnimation, b, x, y);
        if (p.a >= 0.9f && p.r >= 0.9f && p.g >= 0.9f && p.b >= 0.9f) white.push_back({x, y});
      }
    ASSERT_GE(white.size(), 10u) << "button " << b << " shows no label";
    const RECT l = BoxOf(white);
    texts.push_back(
        {"the label of button " + std::to_string(b), RECT{l.left - 1, l.top - 1, l.right + 1, l.bottom + 1}});
  }
  const Composite* fill = map.GetAnimationComposite(g.fillAnimation, 1);
  ASSERT_NE(nullptr, fill);
  const int h = fill->box.height;
  const std::u16string level = GetGameString(Roles().stateSwitch.levelWordString).text;
  const std::u16string scene = GetGameString(roles.sceneWordString).text;
  // The caption runs up the bar with the level: whatever it says, it reaches a column from its
  // place under an empty bar to its place at the top of a full one, the whole of which a tooltip
  // must stay clear of.
  RECT caption{0, 0, 0, 0};
  std::vector<std::u16string> captions;
  for (int n = 1; n <= 96; ++n) captions.push_back(FormatWide(u"%s %d", level.c_str(), n));
  for (int c = 1; c <= 4; ++c)
    for (int k = 1; k <= 3; ++k) captions.push_back(FormatWide(u"%s %d - %d", scene.c_str(), c, k));
  for (const std::u16string& text : captions) {
    SetRunTimeString(roles.positionString, text);
    for (const int filled : {0, h})
      caption = Union(caption, BoxOf(TextInk(texels, g_fonts[2], roles.positionString, g.captionX,
                                             g.captionY + h - filled, 0xA, 0.1f)));
  }
  texts.push_back({"the level caption", caption});
  for (const auto& text : g.headerTexts)
    texts.push_back({"string " + std::to_string(text[0]) + " along the top",
                     BoxOf(TextInk(texels, g_fonts[1], text[0], text[1], text[2], text[3], 0.1f))});
  for (const int id : g.footerStrings)
    texts.push_back({"string " + std::to_string(id) + " along the bottom",
                     BoxOf(TextInk(texels, g_fonts[1], id, g.footerX, g.footerY, 0x12, 0.1f))});
  for (const auto& [font, id, x, y, flags] : g.mapTexts)
    texts.push_back(
        {"string " + std::to_string(id), BoxOf(TextInk(texels, g_fonts[font], id, x, y, flags, 0.1f))});
  if (const auto [animation, x, y, swing] = g.mapTokens; animation >= 0) {
    const int tokens = static_cast<int>(map.GetAnimation(animation)->frames.size());
    for (int t = 0; t < tokens; ++t) {
      // The farthest white pixel from the origin, whichever way the token is turned.
      const Composite* c = map.GetAnimationComposite(animation, t);
      ASSERT_NE(nullptr, c) << "token " << t;
      float reach = 0;
      for (int v = c->box.y; v < c->box.y + c->box.height; ++v)
        for (int u = c->box.x; u < c->box.x + c->box.width; ++u) {
          const Rgba p = FramePixel(texels, map, animation, t, u, v);
          if (p.a >= 0.9f && p.r >= 0.9f && p.g >= 0.9f && p.b >= 0.9f)
            for (const int du : {u, u + 1})
              for (const int dv : {v, v + 1})
                reach = std::max(reach, std::hypot(static_cast<float>(du), static_cast<float>(dv)));
        }
      ASSERT_GT(reach, 3.0f) << "token " << t << " shows no number";
      const LONG r = static_cast<LONG>(std::ceil(reach));
      texts.push_back({"the number of chapter token " + std::to_string(t),
                       RECT{x - r, y - swing - r, x + r, y + swing + r}});
    }
  }
  std::vector<std::pair<int, RECT>> tooltips;
  for (int b = 0; b < roles.buttonCount; ++b)
    tooltips.push_back({roles.buttonTooltips[b], TooltipFrame(roles.buttonTooltips[b])});
  for (int i = 0; i < roles.hotspotCount; ++i)
    tooltips.push_back({roles.hotspots[i].tooltip, TooltipFrame(roles.hotspots[i].tooltip)});
  ExpectTooltipsClearOfTexts(tooltips, texts);
}

// The screen pixels sprites cover with ink, each pixel naming the last sprite that covered it.
class Coverage {
 public:
  // Marks the pixels of the frame drawn at (x, y), scaled about that point, where its ink has at
  // least `minAlpha`.
  void Add(Texels& texels, const CSpriteBank& bank, int animation, int position, float x, float y,
           float scale, float minAlpha, const std::string& what) {
    const Composite* c = bank.GetAnimationComposite(animation, position);
    ASSERT_NE(nullptr, c) << what;
    names_.push_back(what);
    const int id = static_cast<int>(names_.size());
    const int x0 = std::max(0, static_cast<int>(std::floor(x + scale * c->box.x)));
    const int y0 = std::max(0, static_cast<int>(std::floor(y + scale * c->box.y)));
    const int x1 = std::min(800, static_cast<int>(std::ceil(x + scale * (c->box.x + c->box.width))));
    const int y1 = std::min(600, static_cast<int>(std::ceil(y + scale * (c->box.y + c->box.height))));
    for (int sy = y0; sy < y1; ++sy)
      for (int sx = x0; sx < x1; ++sx) {
        const int u = static_cast<int>(std::floor((static_cast<float>(sx) + 0.5f - x) / scale));
        const int v = static_cast<int>(std::floor((static_cast<float>(sy) + 0.5f - y) / scale));
        if (FramePixel(texels, bank, animation, position, u, v).a >= minAlpha) at_[sy * 800 + sx] = id;
      }
  }
  // Where the two coverages meet: a failure naming the first pixel and what lies there in each,
  // and the number of pixels.
  int Meets(const Coverage& other, const std::string& what) const {
    int count = 0, first = -1;
    for (int i = 0; i < 800 * 600; ++i)
      if (at_[i] && other.at_[i] && count++ == 0) first = i;
    EXPECT_EQ(0, count) << what << ": " << count << " pixels, the first at (" << first % 800 << ", "
                        << first / 800 << ") where " << (first < 0 ? "" : Name(first)) << " meets "
                        << (first < 0 ? "" : other.Name(first));
    return count;
  }
  bool At(int x, int y) const { return at_[y * 800 + x] != 0; }
  std::string Name(int i) const { return at_[i] ? names_[static_cast<size_t>(at_[i] - 1)] : "nothing"; }

 private:
  std::vector<int> at_ = std::vector<int>(800 * 600, 0);
  std::vector<std::string> names_;
};

INSTANTIATE_TEST_SUITE_P(BothGames, ContentFit, ::testing::ValuesIn(kGames),
                         [](const ::testing::TestParamInfo<FitGame>& info) {
                           return std::string(info.param.content.folder);
                         });

}  // namespace

namespace {

// Game A's chapter map: the interface laid over the chapter's map picture, with the column of
// stations on the right.
class BrakmereMapFit : public ContentFit {
 protected:
  static constexpr float kStationScale = 0.55f;  // the station pictures and their marks
  static constexpr float kInk = 0.3f;

  // Everything a station may show: its picture of every chapter (drawn scaled), the glow behind a
  // lit station (unscaled, from 20 pixels above and left of it), the seal of a scene not yet open,
  // the closed station and the mark of a scene done.
  void AddStations(Texels& texels, const CSpriteBank& map, Coverage& items) {
    const int mapBank = Roles().stateSwitch.mapBank;
    for (int chapter = 1; chapter <= 4; ++chapter) {
      const int set = 4 * chapter + Roles().back.chapterBankBase;
      const CSpriteBank& pictures = Bank(set);
      for (int i = 0; i < 12; ++i) {
        const POINT p = StationPosition(i);
        const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
        items.Add(texels, pictures, 3 + i / 4, i % 4, x, y, kStationScale, kInk,
                  "station " + std::to_string(i) + " of sprite set " + std::to_string(set));
      }
    }
    for (int i = 0; i < 12; ++i) {
      const POINT p = StationPosition(i);
      const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
      const std::string at = " of station " + std::to_string(i) + " (set " + std::to_string(mapBank) + ")";
      items.Add(texels, map, 3, 1, x - 20, y - 20, 1.0f, kInk, "glow" + at);
      items.Add(texels, map, 5, i % 4, x, y, kStationScale, kInk, "seal" + at);
      items.Add(texels, map, 8, i % 4, x, y, kStationScale, kInk, "closed mark" + at);
      items.Add(texels, map, 7, 0, x, y, kStationScale, kInk, "scene mark" + at);
    }
  }
};

// Each station, whatever it shows, stands on the dark face of the station column, inside its gold
// rim, clear of the cap at its foot and of the top bar.
TEST_P(BrakmereMapFit, TheStationsStandOnTheColumnsFace) {
  const CSpriteBank& map = Bank(Roles().stateSwitch.mapBank);
  Texels texels;
  Coverage items, bars;
  AddStations(texels, map, items);
  bars.Add(texels, map, 1, 0, 0, 0, 1.0f, 0.1f, "the top bar");
  bars.Add(texels, map, 3, 0, 0, 0, 1.0f, 0.1f, "the column's cap");
  items.Meets(bars, "stations on the bars");
  int off = 0, first = -1;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      if (!items.At(x, y)) continue;
      const Rgba c = FramePixel(texels, map, 2, 0, x, y);
      if ((c.a < 0.5f || c.Luminance() > 0.3f) && off++ == 0) first = y * 800 + x;
    }
  EXPECT_EQ(0, off) << off << " pixels of the stations off the column's face, the first at (" << first % 800
                    << ", " << first / 800 << "): " << (first < 0 ? "" : items.Name(first));
}

// The ornaments of every chapter's map picture (the corner rings and the compass) stand clear of
// what the map draws over them: the bars, the station column and its stations, the level bar with
// its marker wherever the level puts it, the buttons (also selected), the picture view's eye and
// the medallions of finished chapters.
TEST_P(BrakmereMapFit, TheMapsOrnamentsStandClearOfItsInterface) {
  const CSpriteBank& map = Bank(Roles().stateSwitch.mapBank);
  Texels texels;
  Coverage ui;
  AddStations(texels, map, ui);
  for (int a = 1; a <= 3; ++a)
    ui.Add(texels, map, a, 0, 0, 0, 1.0f, kInk, "map animation " + std::to_string(a));
  ui.Add(texels, map, 0, 0, 0, 0, 1.0f, kInk, "the level bar");
  ui.Add(texels, map, 0, 2, 6, 7, 1.0f, kInk, "the picture view's eye");
  const FitGame& g = GetParam();
  const int h = map.GetAnimationComposite(g.fillAnimation, 1)->box.height;
  for (int filled = 0; filled <= h; filled += 4)
    ui.Add(texels, map, g.markerAnimation, g.markerFrame, static_cast<float>(g.markerX),
           static_cast<float>(g.markerY + h - filled), 1.0f, kInk,
           "the level marker filled " + std::to_string(filled));
  const MapRoles& roles = Roles().map;
  const int buttons = static_cast<int>(map.GetAnimation(roles.buttonAnimation)->frames.size());
  for (int b = 0; b < buttons; ++b)
    for (const float shift : {0.0f, 1.0f})  // a selected button is drawn a pixel right and down
      ui.Add(texels, map, roles.buttonAnimation, b, shift, shift, 1.0f, kInk,
             "button frame " + std::to_string(b));
  for (const int pictureSet : g.footerGrounds) {  // the map's picture of each chapter
    const CSpriteBank& picture = Bank(pictureSet);
    const std::string set = "sprite set " + std::to_string(pictureSet);
    Coverage ornaments;
    ornaments.Add(texels, picture, 1, 0, 0, 0, 1.0f, kInk, "the corner rings of " + set);
    ornaments.Add(texels, picture, 2, 0, 0, 0, 1.0f, kInk, "the compass of " + set);
    Coverage medallions;
    for (int i = 0; i < 4; ++i)
      medallions.Add(texels, picture, 3, i, 385.0f + 60.0f * static_cast<float>(i), 540.0f, 1.0f, kInk,
                     "medallion " + std::to_string(i + 1));
    ornaments.Meets(ui, set + "'s ornaments under the interface");
    ornaments.Meets(medallions, set + "'s ornaments under the medallions");
  }
}

INSTANTIATE_TEST_SUITE_P(GameA, BrakmereMapFit, ::testing::Values(kGames[0]),
                         [](const ::testing::TestParamInfo<FitGame>& info) {
                           return std::string(info.param.content.folder);
                         });

}  // namespace

namespace {

using OltavaMapFit = ContentFit;

// Once the chapter book lies open over the darkened map, the map's bottom line still shows through
// the darkening along the bottom edge, where the book asks for a click: the open book's still
// (frame 9, drawn at (402, 95)) covers that line whole, and the prompt (string 44 in font 3,
// centred at (400, 595)) is written on dark ground.
TEST_P(OltavaMapFit, TheOpenBooksPromptStandsAloneOverTheMapsBottomLine) {
  const FitGame& g = GetParam();
  const CSpriteBank& map = Bank(Roles().stateSwitch.mapBank);
  Texels texels;
  auto still = [&](int x, int y) { return FramePixel(texels, map, 9, 9, x - 402, y - 95); };
  for (const int id : g.footerStrings) {
    const std::vector<Point> ink = TextInk(texels, g_fonts[1], id, g.footerX, g.footerY, 0x12, 0.1f);
    ASSERT_FALSE(ink.empty());
    int shows = 0;
    for (const Point& p : ink)
      if (still(p.x, p.y).a < 1.0f) ++shows;
    EXPECT_EQ(0, shows) << shows << " of " << ink.size() << " ink pixels of \"" << Utf8(id)
                        << "\" not covered by the open book's still";
  }
  OnDarkGround(TextInk(texels, g_fonts[3], 44, 400, 595, 0x12, 0.25f), still, "the open book's prompt");
}

INSTANTIATE_TEST_SUITE_P(GameB, OltavaMapFit, ::testing::Values(kGames[1]),
                         [](const ::testing::TestParamInfo<FitGame>& info) {
                           return std::string(info.param.content.folder);
                         });

}  // namespace
