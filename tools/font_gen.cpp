#include "tools/font_gen.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>

#include "engine/formats/sprite_set_format.h"

namespace content {

namespace {

constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";
constexpr int kGap = 2;  // empty texels between glyphs, so that filtered draws do not bleed

// One rasterised glyph: its coverage (0..255) over the font's full line height.
struct GlyphImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> alpha;
  int inkTop = -1, inkBottom = -1;  // rows holding ink, [top, bottom); -1 without ink
};

bool RenderGlyph(TTF_Font* font, char16_t c, GlyphImage& out) {
  SDL_Surface* rendered =
      TTF_RenderGlyph_Blended(font, static_cast<Uint16>(c), SDL_Color{255, 255, 255, 255});
  if (!rendered) return false;
  SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(rendered);
  if (!surface) return false;
  out.width = surface->w;
  out.height = surface->h;
  out.alpha.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0);
  SDL_LockSurface(surface);
  for (int y = 0; y < out.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        static_cast<const std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch);
    for (int x = 0; x < out.width; ++x) {
      const std::uint8_t a = static_cast<std::uint8_t>(row[x] >> 24);
      out.alpha[static_cast<std::size_t>(y * out.width + x)] = a;
      if (a != 0) {
        if (out.inkTop < 0) out.inkTop = y;
        out.inkBottom = y + 1;
      }
    }
  }
  SDL_UnlockSurface(surface);
  SDL_FreeSurface(surface);
  return true;
}

// Squeezes a glyph to `width` columns: each new column takes the coverage of the stretch of old
// columns it stands for, part columns weighted by how much of them it holds.
void Condense(GlyphImage& g, int width) {
  const float step = static_cast<float>(g.width) / static_cast<float>(width);
  std::vector<std::uint8_t> alpha(static_cast<std::size_t>(width) * static_cast<std::size_t>(g.height), 0);
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < width; ++x) {
      const float from = static_cast<float>(x) * step, to = from + step;
      float sum = 0.0f;
      for (int sx = static_cast<int>(from); sx < g.width && static_cast<float>(sx) < to; ++sx) {
        const float part = std::min(to, static_cast<float>(sx + 1)) - std::max(from, static_cast<float>(sx));
        sum += part * static_cast<float>(g.alpha[static_cast<std::size_t>(y * g.width + sx)]);
      }
      alpha[static_cast<std::size_t>(y * width + x)] =
          static_cast<std::uint8_t>(std::min(255.0f, sum / step + 0.5f));
    }
  g.width = width;
  g.alpha = std::move(alpha);
}

// The caret: an upright bar over most of the band, with a texel of room on either side.
GlyphImage CaretGlyph(int pixelSize, int lineHeight, int bandTop, int bandBottom) {
  GlyphImage g;
  const int bar = std::max(2, pixelSize / 10);
  g.width = bar + 2;
  g.height = lineHeight;
  g.alpha.assign(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height), 0);
  const int band = bandBottom - bandTop;
  const int top = bandTop + band / 10, bottom = bandBottom - band / 10;
  for (int y = top; y < bottom; ++y)
    for (int x = 1; x <= bar; ++x) g.alpha[static_cast<std::size_t>(y * g.width + x)] = 255;
  g.inkTop = top;
  g.inkBottom = bottom;
  return g;
}

int NextPowerOfTwo(int v) {
  int p = 1;
  while (p < v) p <<= 1;
  return p;
}

// Where each cell goes in rows of a picture `width` texels wide; returns the height used.
int Pack(const std::vector<int>& widths, int cellHeight, int width,
         std::vector<std::pair<int, int>>* places) {
  int x = kGap, y = kGap;
  if (places) places->clear();
  for (int w : widths) {
    if (x + w + kGap > width) {
      x = kGap;
      y += cellHeight + kGap;
    }
    if (places) places->push_back({x, y});
    x += w + kGap;
  }
  return y + cellHeight + kGap;
}

}  // namespace

std::vector<std::uint8_t> EncodePngArgb(int width, int height, const std::vector<std::uint32_t>& pixels) {
  std::vector<std::uint8_t> out;
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return out;
  IMG_Init(IMG_INIT_PNG);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels.data()), width,
                                                            height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return out;
  // Room for the pixels stored without compression, the row filters and the chunks.
  std::vector<std::uint8_t> buffer(pixels.size() * 4 + static_cast<std::size_t>(height) * 8 + 65536);
  SDL_RWops* rw = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
  if (rw && IMG_SavePNG_RW(surface, rw, 0) == 0) {
    const Sint64 size = SDL_RWtell(rw);
    if (size > 0) out.assign(buffer.begin(), buffer.begin() + size);
  }
  if (rw) SDL_RWclose(rw);
  SDL_FreeSurface(surface);
  return out;
}

bool MakeFont(const std::u16string& alphabet, const FontSpec& style, std::vector<std::uint8_t>& record,
              std::vector<std::uint8_t>& picture, std::string& error, std::vector<int>* glyphWidths) {
  if (alphabet.empty()) {
    error = "the alphabet is empty";
    return false;
  }
  const bool started = TTF_WasInit() == 0;
  if (started && TTF_Init() != 0) {
    error = std::string("TTF_Init failed: ") + TTF_GetError();
    return false;
  }
  const std::string path = std::string(kFontFolder) + style.file;
  TTF_Font* font = TTF_OpenFont(path.c_str(), style.pixelSize);
  if (!font) {
    error = "cannot open " + path + ": " + TTF_GetError();
    if (started) TTF_Quit();
    return false;
  }
  TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
  const int ascent = TTF_FontAscent(font);  // the baseline's row in a rendered glyph

  std::vector<GlyphImage> glyphs(alphabet.size());
  bool ok = true;
  for (std::size_t i = 0; i < alphabet.size() && ok; ++i) {
    if (static_cast<int>(i) == kFontCaretGlyph) continue;
    ok = RenderGlyph(font, alphabet[i], glyphs[i]);
    if (!ok) error = std::string("cannot render glyph ") + std::to_string(i) + " of " + style.file;
  }
  TTF_CloseFont(font);
  if (started) TTF_Quit();
  if (!ok) return false;

  // A letter wider than the widest ASCII sign (the ligatures Æ and Œ) is drawn condensed to that
  // width, so that a name box wide enough for a longest name of W holds any name.
  int widestAscii = 0;
  for (std::size_t i = 0; i < glyphs.size(); ++i)
    if (alphabet[i] < 0x80 && static_cast<int>(i) != kFontCaretGlyph)
      widestAscii = std::max(widestAscii, glyphs[i].width);
  for (std::size_t i = 0; i < glyphs.size(); ++i)
    if (alphabet[i] >= 0x80 && widestAscii > 0 && glyphs[i].width > widestAscii)
      Condense(glyphs[i], widestAscii);

  // The band of rows that holds the ink of every ASCII glyph. The accented capitals reach above
  // it: their window of band height is moved up to their ink (below).
  int bandTop = 1 << 30, bandBottom = -1, fullHeight = 0;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const GlyphImage& g = glyphs[i];
    fullHeight = std::max(fullHeight, g.height);
    if (g.inkTop < 0 || alphabet[i] >= 0x80) continue;
    bandTop = std::min(bandTop, g.inkTop);
    bandBottom = std::max(bandBottom, g.inkBottom);
  }
  if (bandBottom <= bandTop) {
    error = std::string("no glyph of ") + style.file + " has ink";
    return false;
  }
  const int lineHeight = bandBottom - bandTop + 2 * style.padding;
  // Every glyph's offset is minus the baseline's row in the band: drawn with the top flag "none"
  // the text stands on y; without top flags the band lies below y by the depth under the baseline.
  const int baseline = ascent - bandTop + style.padding;
  if (baseline <= 0 || baseline > lineHeight) {
    error = std::string("the baseline of ") + style.file + " lies outside its band";
    return false;
  }
  if (lineHeight > 127) {
    error = "the font is too tall for its offsets";
    return false;
  }
  if (static_cast<int>(alphabet.size()) > kFontCaretGlyph)
    glyphs[kFontCaretGlyph] = CaretGlyph(style.pixelSize, fullHeight, bandTop, bandBottom);

  // A power-of-two picture, as square as the glyphs allow.
  std::vector<int> widths;
  for (const GlyphImage& g : glyphs) widths.push_back(std::max(g.width, 1));
  if (glyphWidths) *glyphWidths = widths;
  int width = 64, height = 0;
  for (;; width *= 2) {
    height = NextPowerOfTwo(Pack(widths, lineHeight, width, nullptr));
    if (height <= width) break;
  }
  std::vector<std::pair<int, int>> places;
  Pack(widths, lineHeight, width, &places);

  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  formats::SpriteSetSource src;
  src.flags = formats::kSsImageRects | formats::kSsPieces;
  src.wordMask = formats::kSfRect | formats::kSfPieceRect;
  src.byteMask = formats::kSfPieceOffset;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const GlyphImage& g = glyphs[i];
    const auto [px, py] = places[i];
    // A glyph whose ink starts above the band has its window moved up by `lift` rows, as far as
    // its ink below allows, and its offset with it: its baseline stays where the others' is, and
    // every font keeps its line height.
    int lift = 0;
    if (g.inkTop >= 0 && g.inkTop < bandTop)
      lift = std::max(0, std::min(bandTop - g.inkTop, bandBottom - g.inkBottom + style.padding));
    // Source row r of the glyph's window is row (bandTop - padding - lift + r) of the rendered glyph.
    for (int r = 0; r < lineHeight; ++r) {
      const int sy = bandTop - style.padding - lift + r;
      if (sy < 0 || sy >= g.height) continue;
      for (int x = 0; x < g.width; ++x) {
        const std::uint32_t a = g.alpha[static_cast<std::size_t>(sy * g.width + x)];
        pixels[static_cast<std::size_t>((py + r) * width + px + x)] = (a << 24) | 0x00FFFFFFu;
      }
    }
    src.rects.push_back({0, px, py, widths[i], lineHeight});
    src.pieces.push_back({static_cast<std::int32_t>(i), 0, -(baseline + lift), 0});
  }
  if (!formats::WriteSpriteSet(src, record)) {
    error = "the font record does not fit its fields";
    return false;
  }
  picture = EncodePngArgb(width, height, pixels);
  if (picture.empty()) {
    error = std::string("cannot encode the picture: ") + SDL_GetError();
    return false;
  }
  return true;
}

namespace {

struct BrakmereFont {
  int record, picture;
  FontSpec style;
};
const BrakmereFont kBrakmereFonts[4] = {
    {59, 58, {"DejaVuSans-Bold.ttf", 30, 2}},  // titles, menu items, big board texts
    {60, 61, {"DejaVuSans-Bold.ttf", 19, 1}},  // buttons, labels, lists, the HUD
    {62, 63, {"DejaVuSans.ttf", 15, 1}},       // tooltips, hints, small captions
    {64, 65, {"DejaVuSans.ttf", 16, 1}},       // frame captions and prompts
};

}  // namespace

bool BrakmereFontEntries(const std::u16string& alphabet, std::vector<GeneratedEntry>& out,
                         std::string& error) {
  for (int n = 0; n < 4; ++n) {
    std::vector<std::uint8_t> record, picture;
    if (!MakeFont(alphabet, kBrakmereFonts[n].style, record, picture, error)) return false;
    const std::string base = "font" + std::to_string(n);
    out.push_back({kBrakmereFonts[n].record, base + ".fnt", std::move(record)});
    out.push_back({kBrakmereFonts[n].picture, base + ".png", std::move(picture)});
  }
  return true;
}

bool BrakmereFontGlyphWidths(const std::u16string& alphabet, std::vector<int> (&widths)[4],
                             std::string& error) {
  for (int n = 0; n < 4; ++n) {
    std::vector<std::uint8_t> record, picture;
    if (!MakeFont(alphabet, kBrakmereFonts[n].style, record, picture, error, &widths[n])) return false;
  }
  return true;
}

}  // namespace content
