// Game B's own text meshes: the chapter book's title plate and the lantern spirit that the
// morpher blends. Model space: x right, y up, z away from the viewer; the lit front faces have the
// normal (0, 0, -1) and are wound clockwise as the viewer sees them.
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

  void AddVertex(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
    verts_.push_back({x, y, z, nx, ny, nz, u, v});
  }
  void Face(int a, int b, int c) { faces_.push_back({a, b, c}); }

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

std::string SpiritMesh(int frame) {
  // A round lantern spirit: a sphere of 12 x 8 segments, radius 180, textured by longitude and
  // latitude (its face at u 0.5). Each key frame squashes, stretches or leans it; all frames list
  // the same vertices in the same order.
  constexpr int kLon = 12, kLat = 8;
  constexpr float kPi = 3.14159265f;
  const float squash[6] = {1.0f, 1.12f, 0.86f, 1.05f, 0.92f, 1.0f};
  const float lean[6] = {0.0f, 0.12f, 0.0f, -0.12f, 0.05f, 0.0f};
  const float lift[6] = {0.0f, 25.0f, -15.0f, 10.0f, 30.0f, 0.0f};
  const int f = frame < 0 ? 0 : (frame > 5 ? 5 : frame);
  MeshText m;
  for (int j = 0; j <= kLat; ++j) {
    const float theta = kPi * j / kLat;  // 0 at the top
    for (int i = 0; i <= kLon; ++i) {
      const float phi = 2 * kPi * i / kLon;
      float nx = std::sin(theta) * std::sin(phi), ny = std::cos(theta), nz = -std::sin(theta) * std::cos(phi);
      float x = 180 * nx / squash[f], y = 180 * ny * squash[f] + lift[f], z = 180 * nz;
      x += y * lean[f];
      m.AddVertex(x, y, z, nx, ny, nz, static_cast<float>(i) / kLon, static_cast<float>(j) / kLat);
    }
  }
  for (int j = 0; j < kLat; ++j)
    for (int i = 0; i < kLon; ++i) {
      const int a = j * (kLon + 1) + i, b = a + 1, c = a + kLon + 1, d = c + 1;
      m.Face(a, b, c);
      m.Face(c, b, d);
    }
  return m.Text();
}

}  // namespace content
