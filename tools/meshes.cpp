// Game B's own text meshes: the chapter book (its pages, cover and title plate). Model space: x right, y up,
// z away from the viewer; the lit front faces have the normal (0, 0, -1) and are wound clockwise as the
// viewer sees them.
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/content.h"

namespace content {

namespace {

struct Vertex {
  float x, y, z, nx, ny, nz, u, v;
};

class MeshText {
 public:
  // A quad spanning x0..x1, y0..y1 at depth z, with texture (u0, v0) at the top-left corner.
  void Quad(float x0, float x1, float y0, float y1, float z, float nz, float u0, float u1, float v0,
            float v1) {
    const int base = static_cast<int>(verts_.size());
    verts_.push_back({x0, y1, z, 0, 0, nz, u0, v0});
    verts_.push_back({x1, y1, z, 0, 0, nz, u1, v0});
    verts_.push_back({x0, y0, z, 0, 0, nz, u0, v1});
    verts_.push_back({x1, y0, z, 0, 0, nz, u1, v1});
    // Faces are wound clockwise as seen from the side their normal points to.
    if (nz < 0) {
      faces_.push_back({base, base + 1, base + 2});
      faces_.push_back({base + 2, base + 1, base + 3});
    } else {
      faces_.push_back({base, base + 2, base + 1});
      faces_.push_back({base + 2, base + 3, base + 1});
    }
  }

  std::string Text() const {
    std::string out;
    char line[256];
    std::snprintf(line, sizeof line, "Faces:%d\n", static_cast<int>(faces_.size()));
    out += line;
    std::snprintf(line, sizeof line, "Indexes:%d\n", static_cast<int>(faces_.size() * 3));
    out += line;
    for (const auto& f : faces_) {
      std::snprintf(line, sizeof line, "%d %d %d\n", f[0], f[1], f[2]);
      out += line;
    }
    std::snprintf(line, sizeof line, "Verts:%d\n", static_cast<int>(verts_.size()));
    out += line;
    for (const Vertex& v : verts_) {
      std::snprintf(line, sizeof line, "p[%.9g %.9g %.9g] n[%.9g %.9g %.9g] t[%.9g %.9g]\n", v.x, v.y, v.z,
                    v.nx, v.ny, v.nz, v.u, v.v);
      out += line;
    }
    return out;
  }

 private:
  std::vector<Vertex> verts_;
  std::vector<std::array<int, 3>> faces_;
};

}  // namespace

// The chapter book, drawn under the page camera (about 3.45 model units a pixel at depth 0). The
// spine lies on the y axis and the book opens to the left by turning the cover about it: closed at
// scale 1 it is a small volume of about 95 x 110 pixels, open at scale 4 its right page covers the
// 360 x 400 pixels where the station's text is laid (402..762, 95..495) and the cover's inside is
// the left page. The page turn flies and spins the same two meshes.
namespace {
constexpr float kBookPageW = 311.0f, kBookPageTop = 173.0f, kBookPageBottom = -172.0f;
constexpr float kBookCoverMargin = 12.0f;
// The page texture's halves: paper on the left, leather on the right, a texel clear of the seam.
constexpr float kPaperU0 = 1.0f / 512, kPaperU1 = 0.5f - 1.0f / 512;
constexpr float kLeatherU0 = 0.5f + 1.0f / 512, kLeatherU1 = 1.0f - 1.0f / 512;
}  // namespace

std::string BookPagesMesh() {
  MeshText m;
  // The page block right of the spine: paper towards the viewer, the back cover's leather behind.
  m.Quad(0.0f, kBookPageW, kBookPageBottom, kBookPageTop, 0.0f, -1.0f, kPaperU0, kPaperU1, 0.0f, 1.0f);
  m.Quad(0.0f, kBookPageW + kBookCoverMargin, kBookPageBottom - kBookCoverMargin,
         kBookPageTop + kBookCoverMargin, 4.0f, 1.0f, kLeatherU1, kLeatherU0, 0.0f, 1.0f);
  return m.Text();
}

std::string BookCoverMesh() {
  MeshText m;
  const float x1 = kBookPageW + kBookCoverMargin, y0 = kBookPageBottom - kBookCoverMargin,
              y1 = kBookPageTop + kBookCoverMargin;
  // The front cover in front of the pages; its inside, paper, shows as the left page once the
  // cover has turned about the spine.
  m.Quad(0.0f, x1, y0, y1, -6.0f, -1.0f, kLeatherU0, kLeatherU1, 0.0f, 1.0f);
  m.Quad(0.0f, x1, y0, y1, -5.0f, 1.0f, kPaperU1, kPaperU0, 0.0f, 1.0f);
  return m.Text();
}

std::string BookPlateMesh() {
  MeshText m;
  // A title plate on the front cover's middle, textured with the whole overlay picture (4:1).
  const float cx = (kBookPageW + kBookCoverMargin) / 2, w = 120.0f, h = 30.0f;
  m.Quad(cx - w, cx + w, -h + 40.0f, h + 40.0f, -12.0f, -1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  return m.Text();
}

}  // namespace content
