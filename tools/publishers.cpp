// The Publishers folder: publishers.dat names the splash pictures, one a line (plain LF line
// ends), shown in file order before the sepia intro.
// Pixel work: optimised in every build type (see canvas.cpp).
#pragma GCC optimize("O2")
#include <cmath>
#include <fstream>

#include "tools/art.h"
#include "tools/content.h"

namespace content {

namespace {

Canvas WorkshopSplash() {
  Canvas c(800, 600);
  c.FillRect(0, 0, 800, 600, Canvas::Radial(400, 280, 520, 0xFF2A3A58, 0xFF05070C));
  // A lantern emblem: a glowing flame inside a hexagonal frame.
  c.Glow(400, 250, 190, 0x70FFC860, 1.6f);
  // The 118 outer hexagon in dark gold under a 104 inner one leaves a 14-pixel rim; the ring at
  // radius 130 stands 12 pixels outside it.
  c.FillPolygon(Canvas::RegularPolygon(400, 250, 118, 6, 0), Canvas::Solid(kGoldDark));
  c.FillPolygon(Canvas::RegularPolygon(400, 250, 104, 6, 0),
                Canvas::Radial(400, 250, 110, 0xFF3A2A1A, 0xFF120C06));
  c.FillEllipse(400, 262, 34, 62, Canvas::Radial(400, 290, 70, 0xFFFFF2B0, 0xFFE07A20));
  // The white core sits lower than the flame's body (y 275 against 262), so the brightest part
  // lies near the flame's base.
  c.FillEllipse(400, 275, 16, 34, Canvas::Solid(0xFFFFFFE8));
  c.Ring(400, 250, 130, 4, kGold);
  TextStyle title;
  title.size = 54;
  title.serif = true;
  title.colour = 0xFFF4E2B0;
  title.shadow = 3;
  c.Text("The Vorl Workshop", 400, 400, title, Align::kCenter);
  TextStyle sub;
  sub.size = 20;
  sub.bold = false;
  sub.colour = 0xFFB8C4D8;
  c.Text("presents", 400, 478, sub, Align::kCenter);
  return c;
}

Canvas LanternSplash() {
  Canvas c(800, 600);
  c.FillRect(0, 0, 800, 600, Canvas::Vertical(0, 600, 0xFF0E2A2E, 0xFF03090A));
  // Three overlapping discs in piece colours form the emblem.
  const int types[3] = {0, 3, 5};
  for (int i = 0; i < 3; ++i) {
    // The angle starts at minus a quarter turn and steps a third of a turn, so disc 0 sits
    // straight above the centre, at (400, 170) for the glows.
    float a = -1.5708f + i * 2.0944f;
    c.Glow(400 + 70 * std::cos(a), 240 + 70 * std::sin(a), 150, WithAlpha(PieceColour(types[i]), 90), 1.8f);
  }
  for (int i = 0; i < 3; ++i) {
    float a = -1.5708f + i * 2.0944f;
    Canvas piece = PieceImage(types[i], 120);
    // The piece image is 120 pixels square, so subtracting 60 centres it on a point 62 pixels out,
    // slightly inside its 70-pixel glow.
    c.Draw(piece, static_cast<int>(400 + 62 * std::cos(a)) - 60,
           static_cast<int>(240 + 62 * std::sin(a)) - 60);
  }
  TextStyle title;
  title.size = 48;
  title.colour = 0xFFE8F4F0;
  title.shadow = 3;
  c.Text("Mere Lantern Games", 400, 400, title, Align::kCenter);
  TextStyle sub;
  sub.size = 18;
  sub.bold = false;
  sub.colour = 0xFF9AC8C0;
  c.Text("puzzles by the water", 400, 470, sub, Align::kCenter);
  return c;
}

bool WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The stream state after the write is false if the file could not be opened or the write failed.
  return static_cast<bool>(out);
}

}  // namespace

bool WritePublishers(const std::filesystem::path& folder) {
  std::error_code ec;
  // An existing folder sets no error, so rewriting into it succeeds.
  std::filesystem::create_directories(folder, ec);
  if (ec) return false;
  // The two names double as the file names written below and as the lines of publishers.dat, so
  // renaming one here keeps the picture and its list entry in step.
  const char* first = "workshop.png";
  const char* second = "merelantern.png";
  // The files are written in order and the first failure stops the rest, leaving earlier files on
  // disk.
  if (!WriteBytes(folder / first, WorkshopSplash().EncodePng())) return false;
  if (!WriteBytes(folder / second, LanternSplash().EncodePng())) return false;
  // The last name also ends in a newline.
  std::string list = std::string(first) + "\n" + second + "\n";
  std::vector<std::uint8_t> bytes(list.begin(), list.end());
  return WriteBytes(folder / "publishers.dat", bytes);
}

}  // namespace content
