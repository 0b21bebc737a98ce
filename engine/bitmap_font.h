// Bitmap fonts: one picture holding the glyphs and a glyph table read from a sprite-set record
// (engine/formats/sprite_set_format.h) used as a font record: glyph i is image rectangle i, and
// piece i's vertical offset is glyph i's offset from the top line.
//
// Text is glyph-index text: 16-bit positions in the string file's alphabet, 0xFFFF for a space
// and 0xFFFE for a line break. Every draw goes through the shared sprite g_pSprite.
//
// The record comes from outside: a glyph index the font does not hold is skipped (it draws
// nothing and takes no room), and every table look-up is bounds-checked.
#pragma once

#include <vector>

#include "platform/d3d9.h"
#include "platform/wintypes.h"

// Draw flags, combinable.
constexpr int kFontReturnAdvance = 0x01;  // return the pen advance instead of the run width
constexpr int kFontCentre = 0x02;         // start at the reference point minus half the run width
constexpr int kFontRight = 0x04;          // start at the reference point minus the run width
constexpr int kFontTopNone = 0x10;        // glyph tops at y + glyph offset
constexpr int kFontTopHalf = 0x20;        // glyph tops at y + line height / 2 + glyph offset

constexpr WORD kGlyphSpace = 0xFFFF;
constexpr WORD kGlyphLineBreak = 0xFFFE;

class CBitmapFont {
 public:
  CBitmapFont() = default;
  ~CBitmapFont();
  CBitmapFont(const CBitmapFont&) = delete;
  CBitmapFont& operator=(const CBitmapFont&) = delete;

  // Stores the device (device-created and device-reset hook). Returns 0.
  HRESULT OnCreateDevice(IDirect3DDevice9* device);
  // Nothing to do: the picture lives in the managed pool.
  HRESULT OnLostDevice() { return 0; }
  // Releases the texture, forgets the device and frees every table. Returns 0.
  HRESULT OnDestroyDevice();

  // Loads the glyph table from media.sfp entry `recordEntry` and the picture from entry
  // `pictureEntry`, or takes `texture` (the font then owns it) instead of the picture entry.
  // 0, or 1 when the record is missing, has a bad version byte, is cut short or holds no glyph;
  // the tables are then unchanged.
  int Load(int recordEntry, int pictureEntry, IDirect3DTexture9* texture);

  // Width of a run: the glyphs' widths plus the letter spacing after each, spaces taking the
  // space width and line breaks nothing.
  int RunWidth(const WORD* glyphs, int count) const;
  // Lines the greedy wrap makes at maxWidth, times lineHeight (0 for empty text). x and y are not
  // used.
  int WrappedHeight(int x, int y, int maxWidth, int lineHeight, const WORD* glyphs, int count) const;

  // One line of glyphs at (x, y) with the alignment flags, cut vertically to clip when given.
  // Returns the pen advance with kFontReturnAdvance, else the run width when centred or
  // right-aligned, else 0.
  int DrawGlyphs(int x, int y, const WORD* glyphs, int count, D3DCOLOR colour, int flags, const RECT* clip);
  // DrawGlyphs on string id of the string table; 0 and nothing drawn for an id the table does not
  // hold (negative ones included) or an empty string.
  int DrawString(int x, int y, int stringId, D3DCOLOR colour, int flags, const RECT* clip);
  // DrawGlyphs under a sprite transform of uniform scale, laid out in unscaled space. A scale that
  // is zero or not finite draws nothing and returns 0.
  int DrawScaled(int x, int y, const WORD* glyphs, int count, D3DCOLOR colour, int flags, float scale,
                 const RECT* clip);
  // Greedy word wrap at maxWidth: each line drawn with DrawGlyphs at (x, current y), y stepping by
  // lineHeight. Returns the height drawn.
  int DrawWrapped(int x, int y, int maxWidth, int lineHeight, const WORD* glyphs, int count, D3DCOLOR colour,
                  const RECT* clip, int flags);

  // Layout settings. Letter spacing is added after every glyph except spaces; the line height is
  // the tallest glyph once loaded; a space width still 0 after loading becomes glyph 0's width / 3.
  int letterSpacing = 0;
  int lineHeight = 15;
  int spaceWidth = 0;

  // Bounds-checked views of the glyph table (0 / null for a glyph the font does not hold).
  int GlyphCount() const { return static_cast<int>(m_rects.size()); }
  bool HasGlyph(int glyph) const { return glyph >= 0 && glyph < GlyphCount(); }
  int GlyphX(int glyph) const { return HasGlyph(glyph) ? m_x[glyph] : 0; }
  int GlyphY(int glyph) const { return HasGlyph(glyph) ? m_y[glyph] : 0; }
  int GlyphWidth(int glyph) const { return HasGlyph(glyph) ? m_width[glyph] : 0; }
  int GlyphHeight(int glyph) const { return HasGlyph(glyph) ? m_height[glyph] : 0; }
  // The vertical offset of a glyph (0 beyond the record's pieces).
  int GlyphOffset(int glyph) const {
    return glyph >= 0 && glyph < static_cast<int>(m_offsets.size()) ? m_offsets[glyph] : 0;
  }
  const RECT* GlyphRect(int glyph) const { return HasGlyph(glyph) ? &m_rects[glyph] : nullptr; }
  IDirect3DTexture9* Texture() const { return m_texture; }
  IDirect3DDevice9* Device() const { return m_device; }

  // Advance of one glyph in the draws: spaces and line breaks take the space width, a glyph its
  // width plus the letter spacing, a glyph the font does not hold nothing.
  int DrawAdvance(WORD glyph) const;

 private:
  // Where the next wrapped line of glyphs[0..count) starting at `start` ends: the line holds
  // [start, *end) to draw and the following line starts at *next.
  void NextWrappedLine(const WORD* glyphs, int count, int start, int maxWidth, int* end, int* next) const;
  void FreeTables();

  IDirect3DDevice9* m_device = nullptr;
  IDirect3DTexture9* m_texture = nullptr;
  std::vector<int> m_x, m_y, m_width, m_height;
  std::vector<int> m_offsets;  // max(glyphs, pieces) entries
  std::vector<RECT> m_rects;
};

// The four fonts of the game: 0 titles, 1 normal text, 2 small text, 3 frame captions and
// prompts.
extern CBitmapFont g_fonts[4];
