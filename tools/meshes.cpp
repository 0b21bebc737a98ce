// Game B's own text meshes: the chapter book's title plate. Model space: x right, y up, z away
// from the viewer; the lit front faces have the normal (0, 0, -1) and are wound clockwise as the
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

std::string BookPlateMesh(float halfWidth) {
  MeshText m;
  // A title plate in front of the cover's middle, textured with the whole overlay picture.
  const float w = halfWidth * 0.6f, h = halfWidth * 0.2f;
  m.Quad(-w, w, -h, h, -12.0f, -1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  return m.Text();
}

}  // namespace content
