/*
 * Loads a bitmap font's picture and glyph table from media.sfp and draws glyph-index text through
 * the shared sprite. Load sets up the picture first, then parses the record into a ParsedFont, and
 * moves its vectors into the font only when parsing succeeds. Every draw path ends in DrawGlyphs:
 * DrawString looks up a game string, DrawScaled wraps the call in a sprite transform, and
 * DrawWrapped splits text with NextWrappedLine. WrappedHeight measures with that same splitter.
 * Load creates the picture on the device that OnCreateDevice stored, and OnDestroyDevice drops the
 * texture and tables.
 */
#include "engine/bitmap_font.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "engine/formats/byte_io.h"
#include "engine/formats/sprite_set_format.h"
#include "engine/log.h"
#include "engine/pack_file.h"
#include "engine/shared_sprite.h"
#include "engine/string_table.h"
#include "platform/d3dx9.h"

CBitmapFont g_fonts[4];

namespace {

constexpr const WCHAR* kMediaPack = u"media.sfp";
// Glyph sizes and positions beyond this are not a picture's.
constexpr std::int32_t kMaxGlyphCoordinate = 0xFFFF;

// The glyph table of a record, parsed before it replaces the font's.
struct ParsedFont {
  // Each vector here has one entry per glyph, except offsets, which has max(glyphs, pieces)
  // entries, zero wherever no piece set one.
  std::vector<int> x, y, width, height, offsets;
  std::vector<RECT> rects;
  int tallest = 0;
};

// Load also reports a record it could not read at all as kBadVersion, so the version message is
// logged for a missing entry too.
enum class ParseResult { kOk, kBadVersion, kBadRecord };

// Reads, in order: a version byte, flags, the word and byte masks that size the variable fields, a
// name-count byte and the glyph count. Then come four variable fields per glyph, a piece count,
// and per piece a rect field, two offsets and, when the flags ask, one extra field. On failure out
// may be half filled; Load discards it.
ParseResult ParseFontRecord(const BYTE* data, std::size_t size, ParsedFont& out) {
  formats::ByteReader r(data, size);
  std::uint8_t version = 0;
  if (!r.U8(version) || version != formats::kSpriteSetVersion) return ParseResult::kBadVersion;

  std::uint16_t flags = 0, wordMask = 0, byteMask = 0, glyphCount = 0;
  std::uint8_t nameCount = 0;
  if (!r.U16(flags) || !r.U16(wordMask) || !r.U16(byteMask) || !r.U8(nameCount) || !r.U16(glyphCount))
    return ParseResult::kBadRecord;
  // An empty table is refused because Load reads m_width[0] to derive the space width.
  if (glyphCount == 0) return ParseResult::kBadRecord;

  // A selector in neither mask is logged once per record: such a field takes no bytes, so a short
  // damaged record could otherwise ask for hundreds of thousands of log lines.
  bool invalidLogged = false;
  // Returns false only when the reader runs out of bytes. A selector in neither mask still counts
  // as read and only raises the log flag.
  auto field = [&](std::uint16_t selector, bool isSigned, std::int32_t& value) {
    bool invalid = false;
    if (!r.Variable(wordMask, byteMask, selector, isSigned, value, &invalid)) return false;
    if (invalid && !invalidLogged) LogMessage("ReadVariableFormat -> invalid params");
    invalidLogged = invalidLogged || invalid;
    return true;
  };

  const std::size_t g = glyphCount;
  out.x.resize(g);
  out.y.resize(g);
  out.width.resize(g);
  out.height.resize(g);
  out.rects.resize(g);
  out.tallest = 0;
  for (std::size_t i = 0; i < g; ++i) {
    std::int32_t x, y, w, h;
    if (!field(formats::kSfRect, true, x) || !field(formats::kSfRect, true, y) ||
        !field(formats::kSfRect, false, w) || !field(formats::kSfRect, false, h))
      return ParseResult::kBadRecord;
    // The bounds keep x + w and y + h inside int: at worst 65535 + 65535 = 131070.
    if (w < 0 || h < 0 || w > kMaxGlyphCoordinate || h > kMaxGlyphCoordinate || x < -kMaxGlyphCoordinate ||
        x > kMaxGlyphCoordinate || y < -kMaxGlyphCoordinate || y > kMaxGlyphCoordinate)
      return ParseResult::kBadRecord;
    out.x[i] = x;
    out.y[i] = y;
    out.width[i] = w;
    out.height[i] = h;
    out.rects[i] = RECT{x, y, x + w, y + h};
    if (h > out.tallest) out.tallest = h;
  }

  std::uint16_t pieceCount = 0;
  if (!r.U16(pieceCount)) return ParseResult::kBadRecord;
  // Sizing by the larger count keeps both slot i of every piece and every glyph's lookup in range.
  // For example, 96 glyphs and 40 pieces give 96 entries, and glyphs 40 to 95 get offset 0.
  out.offsets.assign(std::max<std::size_t>(g, pieceCount), 0);
  for (std::size_t i = 0; i < pieceCount; ++i) {
    std::int32_t rect, dx, dy, extra;
    if (!field(formats::kSfPieceRect, false, rect) || !field(formats::kSfPieceOffset, true, dx) ||
        !field(formats::kSfPieceOffset, true, dy))
      return ParseResult::kBadRecord;
    // The extra field is read only to step past it.
    if ((flags & formats::kSsPieceExtra) && !field(formats::kSfPieceExtra, false, extra))
      return ParseResult::kBadRecord;
    if (dy < -kMaxGlyphCoordinate || dy > kMaxGlyphCoordinate) return ParseResult::kBadRecord;
    // The rect and dx fields are read but not kept; piece i's dy always lands in slot i.
    out.offsets[i] = dy;
  }
  return ParseResult::kOk;
}

bool IsBlank(WORD glyph) {
  return glyph == kGlyphSpace || glyph == kGlyphLineBreak;
}

}  // namespace

CBitmapFont::~CBitmapFont() {
  SafeRelease(m_texture);
}

HRESULT CBitmapFont::OnCreateDevice(IDirect3DDevice9* device) {
  m_device = device;
  return 0;
}

HRESULT CBitmapFont::OnDestroyDevice() {
  SafeRelease(m_texture);
  m_device = nullptr;
  FreeTables();
  return 0;
}

void CBitmapFont::FreeTables() {
  m_x.clear();
  m_y.clear();
  m_width.clear();
  m_height.clear();
  m_offsets.clear();
  m_rects.clear();
}

// lineHeight is zeroed and the texture swapped before parsing, so after a failed parse the old
// glyph tables remain with a line height of 0.
int CBitmapFont::Load(int recordEntry, int pictureEntry, IDirect3DTexture9* texture) {
  lineHeight = 0;

  IDirect3DTexture9* picture = texture;
  if (!picture) {
    int size = 0;
    std::unique_ptr<BYTE[]> bytes = g_packFile.ReadEntry(kMediaPack, pictureEntry, size);
    if (bytes) {
      // A failure leaves the font without a picture; its glyphs then draw nothing.
      D3DXCreateTextureFromFileInMemoryEx(m_device, bytes.get(), static_cast<UINT>(size), D3DX_DEFAULT,
                                          D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                          D3DX_FILTER_NONE, D3DX_DEFAULT, 0, nullptr, nullptr, &picture);
    }
  }
  // Passing the font's current texture again must not release it, or m_texture would be left
  // pointing at a freed texture.
  if (picture != m_texture) {
    SafeRelease(m_texture);
    m_texture = picture;
  }

  int size = 0;
  std::unique_ptr<BYTE[]> record = g_packFile.ReadEntry(kMediaPack, recordEntry, size);
  ParsedFont parsed;
  const ParseResult result = record ? ParseFontRecord(record.get(), static_cast<std::size_t>(size), parsed)
                                    : ParseResult::kBadVersion;
  if (result == ParseResult::kBadVersion) {
    LogMessage("CBitmapFont::Wrong font .spr file version!");
    return 1;
  }
  if (result == ParseResult::kBadRecord) {
    LogMessage("CBitmapFont::Bad font .spr file!\n");
    return 1;
  }

  m_x = std::move(parsed.x);
  m_y = std::move(parsed.y);
  m_width = std::move(parsed.width);
  m_height = std::move(parsed.height);
  m_offsets = std::move(parsed.offsets);
  m_rects = std::move(parsed.rects);
  lineHeight = parsed.tallest;
  // A preset space width survives reloads. For example, glyph 0 with a width of 20 gives 20 / 3 =
  // 6.
  if (spaceWidth == 0) spaceWidth = m_width[0] / 3;
  return 0;
}

int CBitmapFont::DrawAdvance(WORD glyph) const {
  if (IsBlank(glyph)) return spaceWidth;
  return HasGlyph(glyph) ? m_width[glyph] + letterSpacing : 0;
}

// Line breaks add nothing here, although DrawGlyphs still moves the pen by the space width on one.
int CBitmapFont::RunWidth(const WORD* glyphs, int count) const {
  if (!glyphs) return 0;
  int width = 0;
  for (int i = 0; i < count; ++i)
    if (glyphs[i] != kGlyphLineBreak) width += DrawAdvance(glyphs[i]);
  return width;
}

int CBitmapFont::DrawGlyphs(int x, int y, const WORD* glyphs, int count, D3DCOLOR colour, int flags,
                            const RECT* clip) {
  if (!glyphs || count <= 0) return 0;

  const bool aligned = (flags & (kFontCentre | kFontRight)) != 0;
  // The run width is measured only when aligning; left-aligned text returns 0 unless
  // kFontReturnAdvance is set.
  const int width = aligned ? RunWidth(glyphs, count) : 0;

  int reference = x;
  // With a clip, centring ignores x. For example, a clip from 100 to 500 gives a reference of 300,
  // and a run 120 wide then starts at 240.
  if (clip) {
    if (flags & kFontCentre)
      reference = (clip->left + clip->right) / 2;
    else if (flags & kFontRight)
      reference = clip->right / 2;
  }
  int pen = reference;
  if (flags & kFontRight)
    pen = reference - width;
  else if (flags & kFontCentre)
    pen = reference - width / 2;

  // With a line height of 20, glyph tops sit at y + 20 + offset by default, y + 10 + offset with
  // kFontTopHalf and y + offset with kFontTopNone.
  int topBase = lineHeight;
  if (flags & kFontTopNone)
    topBase = 0;
  else if (flags & kFontTopHalf)
    topBase = lineHeight / 2;

  for (int i = 0; i < count; ++i) {
    const WORD g = glyphs[i];
    if (IsBlank(g)) {
      pen += spaceWidth;
      continue;
    }
    if (!HasGlyph(g)) continue;

    const int top = y + topBase + GlyphOffset(g);
    const int height = m_height[g];
    RECT source = m_rects[g];
    int cut = 0;
    bool visible = true;
    // Clipping is vertical only. For example, a glyph with top 90 and height 30 against a clip
    // from 100 to 110 has 10 rows cut from the top (drawn at 100) and 10 from the bottom. A glyph
    // wholly outside still advances the pen.
    if (clip) {
      if (top > clip->bottom || top + height < clip->top) {
        visible = false;
      } else {
        if (top < clip->top) {
          cut = clip->top - top;
          source.top += cut;
        }
        if (top + height > clip->bottom) source.bottom -= top + height - clip->bottom;
      }
    }
    // Without the shared sprite nothing is drawn, yet the advance and return value are computed as
    // usual.
    if (visible && g_pSprite) {
      const D3DXVECTOR3 position(static_cast<float>(pen), static_cast<float>(top + cut), 0.0f);
      g_pSprite->Draw(m_texture, &source, nullptr, &position, colour);
    }
    pen += m_width[g] + letterSpacing;
  }

  if (flags & kFontReturnAdvance) return pen - x;
  return width;
}

int CBitmapFont::DrawString(int x, int y, int stringId, D3DCOLOR colour, int flags, const RECT* clip) {
  const GameString s = GetGameString(stringId);
  if (s.length <= 0) return 0;
  return DrawGlyphs(x, y, s.glyphs, s.length, colour, flags, clip);
}

int CBitmapFont::DrawScaled(int x, int y, const WORD* glyphs, int count, D3DCOLOR colour, int flags,
                            float scale, const RECT* clip) {
  // Positions are divided by the scale because the transform multiplies them back; x 200 at scale
  // 2 is laid out at 100. The limit keeps the int casts from overflowing.
  if (!std::isfinite(scale) || scale == 0.0f) return 0;
  const float sx = static_cast<float>(x) / scale;
  const float sy = static_cast<float>(y) / scale;
  constexpr float kLimit = static_cast<float>(std::numeric_limits<int>::max() / 2);
  if (std::fabs(sx) > kLimit || std::fabs(sy) > kLimit) return 0;

  D3DXMATRIX transform;
  D3DXMatrixAffineTransformation2D(&transform, scale, nullptr, 0.0f, nullptr);
  if (g_pSprite) g_pSprite->SetTransform(&transform);
  const int result =
      DrawGlyphs(static_cast<int>(sx), static_cast<int>(sy), glyphs, count, colour, flags, clip);
  // The transform is reset to identity afterwards, not to whatever it was before the call.
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  if (g_pSprite) g_pSprite->SetTransform(&identity);
  return result;
}

// A line may end at maxWidth only once a blank lies at or after start, so a word wider than
// maxWidth runs on to the next blank or the end. For example, with glyphs 10 wide, a space of 5
// and maxWidth 20, "a bcd" reaches 25 at b, breaks after the space at index 1, and gives end 2 and
// next 2.
void CBitmapFont::NextWrappedLine(const WORD* glyphs, int count, int start, int maxWidth, int* end,
                                  int* next) const {
  int width = 0;
  int lastBreak = -1;
  for (int i = start; i < count; ++i) {
    const WORD g = glyphs[i];
    width += DrawAdvance(g);
    const bool last = i == count - 1;
    if (IsBlank(g) || last) lastBreak = i;
    if (g == kGlyphLineBreak || last || (width >= maxWidth && lastBreak >= start)) break;
  }
  // lastBreak is set: the last glyph is always a break candidate.
  *next = lastBreak + 1;
  *end = glyphs[lastBreak] == kGlyphLineBreak ? lastBreak : lastBreak + 1;
}

// Uses the same splitter as DrawWrapped, so the measured height equals the height drawn.
int CBitmapFont::WrappedHeight(int /*x*/, int /*y*/, int maxWidth, int lineHeightStep, const WORD* glyphs,
                               int count) const {
  if (!glyphs || count <= 0) return 0;
  int lines = 0;
  for (int start = 0; start < count;) {
    int end = 0, next = 0;
    NextWrappedLine(glyphs, count, start, maxWidth, &end, &next);
    ++lines;
    start = next;
  }
  return lines * lineHeightStep;
}

int CBitmapFont::DrawWrapped(int x, int y, int maxWidth, int lineHeightStep, const WORD* glyphs, int count,
                             D3DCOLOR colour, const RECT* clip, int flags) {
  if (!glyphs || count <= 0) return 0;
  int height = 0;
  for (int start = 0; start < count;) {
    int end = 0, next = 0;
    NextWrappedLine(glyphs, count, start, maxWidth, &end, &next);
    // The flags apply to each line on its own, so centring centres every wrapped line separately.
    DrawGlyphs(x, y + height, glyphs + start, end - start, colour, flags, clip);
    height += lineHeightStep;
    start = next;
  }
  return height;
}
