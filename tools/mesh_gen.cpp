#include "tools/mesh_gen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace content {

namespace {

constexpr float kScreenHalfW = 690.0f, kScreenHalfH = 517.5f;  // fills the screen at scale 2
constexpr float kPageMargin = 16.0f;                           // paper around the photograph
constexpr float kCoverMargin = 40.0f;                          // leather around the page
// The two halves of the page texture, kept a texel clear of the seam between them.
constexpr float kPaperU0 = 1.0f / 512, kPaperU1 = 0.5f - 1.0f / 512;
constexpr float kLeatherU0 = 0.5f + 1.0f / 512, kLeatherU1 = 1.0f - 1.0f / 512;

struct Vertex {
  float x, y, z, nx, ny, nz, u, v;
};

class MeshText {
 public:
  // A rectangle x0..x1 by y0..y1 (y up) at depth z with (u0, v0) at its top-left corner. A front
  // faces the camera; a back faces away and is wound the other way round.
  void Rect(float x0, float x1, float y0, float y1, float z, bool front, float u0, float u1, float v0,
            float v1) {
    const int b = static_cast<int>(verts_.size());
    const float nz = front ? -1.0f : 1.0f;
    verts_.push_back({x0, y1, z, 0, 0, nz, u0, v0});  // top left
    verts_.push_back({x1, y1, z, 0, 0, nz, u1, v0});  // top right
    verts_.push_back({x1, y0, z, 0, 0, nz, u1, v1});  // bottom right
    verts_.push_back({x0, y0, z, 0, 0, nz, u0, v1});  // bottom left
    if (front) {
      faces_.push_back({b, b + 1, b + 2});
      faces_.push_back({b, b + 2, b + 3});
    } else {
      faces_.push_back({b, b + 2, b + 1});
      faces_.push_back({b, b + 3, b + 2});
    }
  }

  std::string Text() const {
    std::string out;
    char line[160];
    std::snprintf(line, sizeof line, "Faces:%d\nIndexes:%d\n", static_cast<int>(faces_.size()),
                  static_cast<int>(faces_.size() * 3));
    out += line;
    for (const auto& f : faces_) {
      std::snprintf(line, sizeof line, "%d %d %d\n", f[0], f[1], f[2]);
      out += line;
    }
    std::snprintf(line, sizeof line, "Verts:%d\n", static_cast<int>(verts_.size()));
    out += line;
    for (const Vertex& v : verts_) {
      std::snprintf(line, sizeof line, "p[%.7f %.7f %.7f] n[%.7f %.7f %.7f] t[%.7f %.7f]\n", v.x, v.y, v.z,
                    v.nx, v.ny, v.nz, v.u, v.v);
      out += line;
    }
    return out;
  }

 private:
  std::vector<Vertex> verts_;
  std::vector<std::array<int, 3>> faces_;
};

// A small deterministic noise in 0..1 for the texture's grain.
float Grain(int x, int y) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

std::uint32_t Rgb(float r, float g, float b) {
  auto c = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 255.0f)); };
  return 0xFF000000u | (c(r) << 16) | (c(g) << 8) | c(b);
}

}  // namespace

std::string SnapshotMesh() {
  MeshText m;
  // The snapshot fills the top-left 400 x 300 texels of its 512 x 512 texture.
  m.Rect(-kScreenHalfW, kScreenHalfW, -kScreenHalfH, kScreenHalfH, 0.0f, true, 0.0f, 0.78125f, 0.0f,
         0.5859375f);
  return m.Text();
}

std::string PageMeshA() {
  MeshText m;
  const float w = kScreenHalfW + kPageMargin, h = kScreenHalfH + kPageMargin;
  m.Rect(-w, w, -h, h, 0.0f, true, kPaperU0, kPaperU1, 0.0f, 1.0f);       // paper
  m.Rect(-w, w, -h, h, 1.0f, false, kLeatherU1, kLeatherU0, 0.0f, 1.0f);  // leather, seen from behind
  return m.Text();
}

std::string PageMeshB() {
  MeshText m;
  const float w = kScreenHalfW + kCoverMargin, h = kScreenHalfH + kCoverMargin;
  m.Rect(-w, w, -h, h, 6.0f, true, kLeatherU0, kLeatherU1, 0.0f, 1.0f);
  return m.Text();
}

std::vector<std::uint8_t> PageTexturePng() {
  constexpr int kSize = 512, kHalf = kSize / 2;
  std::vector<std::uint32_t> pixels(kSize * kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const float n = Grain(x, y);
      std::uint32_t c;
      if (x < kHalf) {
        // Paper: warm cream, darkening a little towards its edges, with fine grain.
        const float ex = std::min(x, kHalf - 1 - x) / static_cast<float>(kHalf / 2);
        const float ey = std::min(y, kSize - 1 - y) / static_cast<float>(kSize / 2);
        const float edge = 1.0f - 0.12f * std::pow(1.0f - std::min(1.0f, std::min(ex, ey) * 4.0f), 2.0f);
        const float shade = edge * (0.96f + 0.04f * n);
        c = Rgb(246 * shade, 236 * shade, 210 * shade);
      } else {
        // Leather: deep red-brown with a coarser grain and a gold line inset from the border.
        const int lx = x - kHalf;
        const int inset = std::min(std::min(lx, kHalf - 1 - lx), std::min(y, kSize - 1 - y));
        const float grain = 0.85f + 0.15f * Grain(x / 4, y / 4) * (0.7f + 0.3f * n);
        if (inset >= 12 && inset <= 14)
          c = Rgb(214 * grain, 172 * grain, 84 * grain);
        else
          c = Rgb(112 * grain, 40 * grain, 30 * grain);
      }
      pixels[static_cast<std::size_t>(y * kSize + x)] = c;
    }
  }
  return EncodePngArgb(kSize, kSize, pixels);
}

std::vector<GeneratedEntry> BrakmerePageEntries() {
  auto bytes = [](const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
  std::vector<GeneratedEntry> out;
  out.push_back({0, "page.png", PageTexturePng()});
  out.push_back({68, "pageb.msh", bytes(PageMeshB())});
  out.push_back({69, "pagea.msh", bytes(PageMeshA())});
  out.push_back({70, "snapshot.msh", bytes(SnapshotMesh())});
  return out;
}

}  // namespace content
