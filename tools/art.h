// Shared drawing helpers for the placeholder art: the house palette, the ten piece designs
// (each colour has its own shape too), panels, buttons and labelled frames.
#pragma once

#include <string>

#include "tools/canvas.h"

namespace content {

// House palette.
inline constexpr std::uint32_t kInk = 0xFF1A1008;   // outlines and dark text
inline constexpr std::uint32_t kGold = 0xFFE0B050;  // trims
inline constexpr std::uint32_t kGoldDark = 0xFF8A6420;
inline constexpr std::uint32_t kParchment = 0xFFF2E2B8;  // panel faces
inline constexpr std::uint32_t kParchmentDark = 0xFFD2B57E;
inline constexpr std::uint32_t kNight = 0xFF142238;  // deep backgrounds
inline constexpr std::uint32_t kTeal = 0xFF1F5F6B;

// The ten piece colours and their shapes: circle, square, triangle, diamond, hexagon, star,
// pentagon, heart, cross, octagon.
std::uint32_t PieceColour(int type);
const char* PieceShapeName(int type);
// A piece of colour type 0..9 in a size x size image, centred. `highlight` draws the glow version.
Canvas PieceImage(int type, int size, bool highlight = false);
// Adds the shape of piece type t (filled with paint) centred at (cx, cy) with radius r.
void DrawPieceShape(Canvas& c, int type, float cx, float cy, float r, const Canvas::Paint& paint);

// A rounded panel with a gold rim and a parchment face.
void DrawPanel(Canvas& c, float x, float y, float w, float h, float radius, std::uint32_t face = kParchment);
// A dark plate with a gold rim under white text that the game draws over a pale picture.
void DrawTextPlate(Canvas& c, float x, float y, float w, float h, float radius);
// The light a game adds over a chosen round button of radius r centred at (cx, cy), which it
// draws greyed and pressed: a gold glow round the rim, a bright rim and a face lit gold, so that
// the choice reads as lit, brighter than a hovered button, even at the pulse's dimmest. The face's
// light goes from faceMiddle, a little above the centre, to faceEdge at the rim.
void DrawChosenLight(Canvas& c, float cx, float cy, float r, std::uint32_t faceMiddle = 0xFFFFE070,
                     std::uint32_t faceEdge = 0xFFFFB010);
// A small caption drawn centred at (cx, cy).
void Caption(Canvas& c, const std::string& text, float cx, float cy, int size,
             std::uint32_t colour = 0xFFFFFFFF, bool outline = true);
// The largest size up to `size` at which Caption draws `text` (outlined) no wider than `width`.
int CaptionSizeToFit(const std::string& text, int size, float width);
// A picture of a labelled placeholder: a framed, tinted area with a title (for art that only
// needs to be recognisable).
Canvas LabelledPicture(int w, int h, std::uint32_t top, std::uint32_t bottom, const std::string& title,
                       const std::string& subtitle = "");
// A landscape scene: sky gradient, hills, water, a few houses or trees; `seed` varies the layout.
Canvas Landscape(int w, int h, std::uint32_t sky0, std::uint32_t sky1, std::uint32_t land, unsigned seed,
                 bool houses, bool trees, bool water);

}  // namespace content
