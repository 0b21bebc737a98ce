/*
 * Keeps the keyframe state of a comic and draws it: SetComicSlide copies the rows of one slide
 * from a ComicTable into the twenty tracks and sets the caption, and SetTrack turns each packed
 * ARGB colour into four 0..1 channels. DrawTracks reads the slide clock, interpolates position,
 * scale, rotation and colour for every track whose window holds it, and draws that track's frame
 * from the comic bank through the shared sprite's transform. DrawCaption fades the caption by its
 * own clock. The table set in use is a pointer registered with SetComicTables and read back with
 * GetComicTables.
 */
#include "scenes/comics.h"

#include "engine/bitmap_font.h"
#include "engine/device_callbacks.h"
#include "engine/shared_sprite.h"
#include "engine/sprite_instance.h"
#include "engine/string_table.h"
#include "platform/d3dx9.h"
#include "platform/d3dx9math.h"
#include "platform/d3dx9sprite.h"

namespace {

// Not owned here; stays null until SetComicTables is called.
const ComicTables* g_comicTables = nullptr;

// One two-hundred-fifty-fifth, so a byte of 255 becomes 1.0 and 0 stays 0.
constexpr float kByteToUnit = 0.003921569f;

// Reorders ARGB into red, green, blue, alpha; 0x80FF0000 gives red 1.0, green and blue 0, alpha
// about 0.502.
void ArgbToFloats(std::uint32_t argb, float out[4]) {
  out[0] = static_cast<float>((argb >> 16) & 0xFF) * kByteToUnit;
  out[1] = static_cast<float>((argb >> 8) & 0xFF) * kByteToUnit;
  out[2] = static_cast<float>(argb & 0xFF) * kByteToUnit;
  out[3] = static_cast<float>((argb >> 24) & 0xFF) * kByteToUnit;
}

float Lerp(float a, float b, float u) {
  return a + (b - a) * u;
}

}  // namespace

const ComicTables* GetComicTables() {
  return g_comicTables;
}

void SetComicTables(const ComicTables* tables) {
  g_comicTables = tables;
}

// t0 and t1 are not touched, and frame -1 makes DrawTracks skip the track.
void CComicTrack::Reset() {
  animation = 0;
  frame = -1;
  x0 = y0 = x1 = y1 = 0;
  scale0 = scale1 = 1;
  rotation0 = rotation1 = 0;
  for (int i = 0; i < 4; ++i) colour0[i] = colour1[i] = 1;
}

std::uint32_t ComicColourByte(float value) {
  if (value >= 1.0f) return 255;
  if (value <= 0.0f) return 0;
  // Rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128.
  return static_cast<std::uint32_t>(static_cast<int>(value * 255.0f + 0.5f)) & 0xFF;
}

std::uint32_t ComicColour(const float rgba[4]) {
  return (ComicColourByte(rgba[3]) << 24) | (ComicColourByte(rgba[0]) << 16) |
         (ComicColourByte(rgba[1]) << 8) | ComicColourByte(rgba[2]);
}

void CComic::SetTrack(int track, int animation, int frame, float t0, float t1, float x0, float y0, float x1,
                      float y1, float scale0, float scale1, float rotation0, float rotation1,
                      std::uint32_t colour0, std::uint32_t colour1) {
  // Out-of-range indices are dropped silently, so table rows with a bad track have no effect.
  if (track < 0 || track >= kComicTracks) return;
  CComicTrack& t = tracks[track];
  t.animation = animation;
  t.frame = frame;
  t.t0 = t0;
  t.t1 = t1;
  t.x0 = x0;
  t.y0 = y0;
  t.x1 = x1;
  t.y1 = y1;
  t.scale0 = scale0;
  t.scale1 = scale1;
  t.rotation0 = rotation0;
  t.rotation1 = rotation1;
  ArgbToFloats(colour0, t.colour0);
  ArgbToFloats(colour1, t.colour1);
}

void CComic::ResetTracks() {
  for (CComicTrack& t : tracks) t.Reset();
}

void CComic::SetCaption(int stringId, std::uint32_t colour, float seconds) {
  captionString = stringId;
  ArgbToFloats(colour, captionColour);
  captionDuration = seconds;
  captionClock = 0;
}

void CComic::UnloadBank() {
  bank.Unload();
  ResetTracks();
}

void CComic::DrawTracks(float /*time*/) {
  if (!g_pSprite) return;
  const float c = slideClock;
  CSpriteInstance sprite;
  for (const CComicTrack& t : tracks) {
    // A track that was reset, or never set, has frame -1 and is passed over here.
    if (t.animation < 0 || t.frame < 0) continue;
    // The window is inclusive at both ends, so a track is still drawn at exactly t1.
    if (c < t.t0 || c > t.t1) continue;
    const float span = t.t1 - t.t0;
    // A zero-length window uses the start values. With t0 2, t1 4 and a clock of 3, u is 0.5, so x
    // is halfway between x0 and x1.
    const float u = span > 0.0f ? (c - t.t0) / span : 0.0f;
    const float x = Lerp(t.x0, t.x1, u);
    const float y = Lerp(t.y0, t.y1, u);
    const float s = Lerp(t.scale0, t.scale1, u);
    const float r = Lerp(t.rotation0, t.rotation1, u);
    float rgba[4];
    for (int i = 0; i < 4; ++i) rgba[i] = Lerp(t.colour0[i], t.colour1[i], u);

    D3DXMATRIX m;
    const D3DXVECTOR2 translation(x, y);
    // Scaling and rotation happen about the sprite's own origin, since no centre is passed, before
    // the translation moves it to (x, y).
    D3DXMatrixAffineTransformation2D(&m, s, nullptr, r, &translation);
    g_pSprite->SetTransform(&m);
    sprite.Set(t.animation, 0, 0);
    sprite.frame = t.frame;
    sprite.colour = ComicColour(rgba);
    sprite.Draw(bank);
  }
  // Restores the shared sprite's transform so that later draws are not moved by the last track.
  g_pSprite->SetTransform(&g_identityMatrix);
}

float CComic::CaptionAlpha() const {
  const float c = captionClock;
  const float d = captionDuration;
  float alpha = 1.0f;
  // With a duration of 10, a clock of 0.25 gives 0.5 and a clock of 9.8 gives 0.4. When the
  // duration is under one second, the fade-out test runs second and wins.
  if (c < 0.5f) alpha = 2.0f * c;
  if (c > d - 0.5f) alpha = 2.0f * (d - c);
  return alpha < 0.0f ? 0.0f : alpha;
}

void CComic::DrawCaption() {
  float rgba[4] = {captionColour[0], captionColour[1], captionColour[2], CaptionAlpha()};
  const GameString caption = GetGameString(captionString);
  CBitmapFont& font = g_fonts[1];
  font.DrawWrapped(400, 480, 500, font.lineHeight, caption.glyphs, caption.length, ComicColour(rgba), nullptr,
                   kFontCentre);
}

void SetComicSlide(CComic& comic, const ComicTable& table, int slide) {
  for (int i = 0; i < table.rowCount; ++i) {
    const ComicTrackRow& r = table.rows[i];
    // Tracks that no row of this slide names are not reset, so they keep whatever the previous
    // slide set.
    if (r.slide != slide) continue;
    comic.SetTrack(r.track, r.animation, r.frame, r.t0, r.t1, r.x0, r.y0, r.x1, r.y1, r.scale0, r.scale1,
                   r.rotation0, r.rotation1, r.colour0, r.colour1);
  }
  // A slide outside the table's slide list leaves the previous caption in place.
  if (slide >= 0 && slide < table.slideCount) {
    const ComicSlide& s = table.slides[slide];
    comic.SetCaption(s.captionString, 0xFFFFFFFFu, s.captionSeconds);
  }
}

const char* ComicBankFailMessage(const ComicTable& table, int bank) {
  for (int i = 0; i < table.failCount; ++i) {
    // The first matching entry wins.
    if (table.failBanks[i] == bank) return table.failMessages[i];
  }
  return "CBack::Could not load comic texture! Could not change state to COMICS\n";
}
