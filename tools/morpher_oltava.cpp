// Game B's animated figure, the lantern spirit Pip, that the morpher blends: its texture and its
// six key frames (the base mesh is frame 0).
//
// Model space: x right, y up, z away from the viewer; the figure looks at the camera (towards
// -z) and its faces are wound clockwise as seen from outside, the winding the 3D pass keeps. The
// figure is a round body with the face, two small hands and a flame on its head. Every key frame
// lists the same vertices in the same order; the frames differ by pose:
//   0 rest, 1 leaning left with the left hand raised, 2 crouched with both hands out,
//   3 leaning right with the right hand raised, 4 stretched up, 5 cheering with both hands high.
//
// Texture (256 x 256): rows 0-191 the body's skin by longitude (u) and latitude, its face at u
// 0.5; rows 192-255 the flame (left half) and the hands (right half).
#pragma GCC optimize("O2")
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/art.h"
#include "tools/content.h"

namespace content {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kBodyRadius = 165.0f;
// The body's centre stands this far above the model's origin, where the results panel places the
// figure; the dialogues and the hint windows place it by its middle, in its glow.
constexpr float kFloatHeight = 300.0f;
// The whole figure (body, hands, flame and the poses' moves) is drawn at this size about the body's
// centre: beside the results panel, turned towards it, it keeps clear of the panel's border.
constexpr float kFigureSize = 0.85f;

struct Pose {
  float squash;               // body height factor (width shrinks by the same factor)
  float lean;                 // x shift per unit of height
  float lift;                 // whole figure up
  float leftHand, rightHand;  // hand heights relative to the body's centre
  float handsOut;             // extra distance of the hands from the body
  float flameSway;            // flame tip shift in x
};

constexpr Pose kPoses[6] = {
    {1.00f, 0.00f, 0.0f, -70.0f, -70.0f, 0.0f, 0.0f},      // rest
    {1.06f, -0.12f, 20.0f, 150.0f, -60.0f, 10.0f, 40.0f},  // lean left, left hand up
    {0.84f, 0.00f, -25.0f, 10.0f, 10.0f, 15.0f, 0.0f},     // crouch, hands out
    {1.06f, 0.12f, 20.0f, -60.0f, 150.0f, 10.0f, -40.0f},  // lean right, right hand up
    {1.14f, 0.00f, 40.0f, 40.0f, 40.0f, 20.0f, 15.0f},     // stretch
    {1.10f, 0.00f, 60.0f, 190.0f, 190.0f, 30.0f, -15.0f},  // cheer
};

struct Vertex {
  float x, y, z, nx, ny, nz, u, v;
};

class Figure {
 public:
  explicit Figure(const Pose& pose) : pose_(pose) {}

  // An ellipsoid of lon x lat segments around (cx, cy, cz) with radii (rx, ry, rz), textured over
  // the rectangle (u0, v0)-(u1, v1). The seam is at the back, the texture's middle faces -z.
  void Ellipsoid(float cx, float cy, float cz, float rx, float ry, float rz, int lon, int lat, float u0,
                 float u1, float v0, float v1) {
    const int base = static_cast<int>(verts_.size());
    for (int j = 0; j <= lat; ++j) {
      const float theta = kPi * static_cast<float>(j) / static_cast<float>(lat);  // 0 at the top
      for (int i = 0; i <= lon; ++i) {
        const float phi = 2 * kPi * static_cast<float>(i) / static_cast<float>(lon);
        const float dx = -std::sin(theta) * std::sin(phi), dy = std::cos(theta),
                    dz = std::sin(theta) * std::cos(phi);
        // The normal of an ellipsoid is the direction divided by the radii.
        float nx = dx / rx, ny = dy / ry, nz = dz / rz;
        const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
        nx /= length;
        ny /= length;
        nz /= length;
        float x = cx + rx * dx, y = cy + ry * dy, z = cz + rz * dz;
        x = kFigureSize * (x + y * pose_.lean);
        y = kFigureSize * (y + pose_.lift) + kFloatHeight;
        z *= kFigureSize;
        verts_.push_back({x, y, z, nx, ny, nz,
                          u0 + (u1 - u0) * static_cast<float>(i) / static_cast<float>(lon),
                          v0 + (v1 - v0) * static_cast<float>(j) / static_cast<float>(lat)});
      }
    }
    for (int j = 0; j < lat; ++j)
      for (int i = 0; i < lon; ++i) {
        const int a = base + j * (lon + 1) + i, b = a + 1, c = a + lon + 1, d = c + 1;
        faces_.push_back({a, b, c});
        faces_.push_back({c, b, d});
      }
  }

  std::string Text() const {
    std::string out;
    char line[256];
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
      std::snprintf(line, sizeof line, "p[%.6f %.6f %.6f] n[%.6f %.6f %.6f] t[%.6f %.6f]\n", v.x, v.y, v.z,
                    v.nx, v.ny, v.nz, v.u, v.v);
      out += line;
    }
    return out;
  }

 private:
  Pose pose_;
  std::vector<Vertex> verts_;
  std::vector<std::array<int, 3>> faces_;
};

}  // namespace

std::string SpiritMesh(int frame) {
  const Pose& pose = kPoses[std::clamp(frame, 0, 5)];
  Figure figure(pose);
  const float height = kBodyRadius * pose.squash, width = kBodyRadius / std::sqrt(pose.squash);
  figure.Ellipsoid(0, 0, 0, width, height, width, 16, 10, 0.0f, 1.0f, 0.0f, 0.75f);
  // The hands, held in front of the body and inside its outline, so that the figure is no wider
  // than its body: beside the results panel it keeps clear of the table whatever its pose.
  const float handX = 0.62f * width + pose.handsOut, handZ = -0.62f * width;
  figure.Ellipsoid(-handX, pose.leftHand, handZ, 40, 37, 37, 8, 5, 0.5f, 1.0f, 0.75f, 1.0f);
  figure.Ellipsoid(handX, pose.rightHand, handZ, 40, 37, 37, 8, 5, 0.5f, 1.0f, 0.75f, 1.0f);
  // The flame, a tall drop standing on the head.
  figure.Ellipsoid(pose.flameSway * 0.5f, height + 70.0f, 0, 55, 110, 55, 8, 5, 0.0f, 0.5f, 0.75f, 1.0f);
  return figure.Text();
}

std::vector<std::uint8_t> SpiritTexturePng() {
  Canvas c(256, 256);
  // The body: warm lantern glass, lighter at the top, with faint ribs.
  c.FillRect(0, 0, 256, 192, Canvas::Vertical(0, 192, 0xFFFFF0B0, 0xFFE07A28));
  for (int i = 0; i < 8; ++i) c.Line(i * 32.0f + 16, 0, i * 32.0f + 16, 192, 2, 0x28FFFFFF);
  // The face at u 0.5, a little above the equator (row 96).
  c.FillEllipse(110, 78, 9, 14, Canvas::Solid(kInk));
  c.FillEllipse(146, 78, 9, 14, Canvas::Solid(kInk));
  c.FillCircle(107, 72, 3, 0xFFFFFFFF);
  c.FillCircle(143, 72, 3, 0xFFFFFFFF);
  c.FillEllipse(96, 100, 10, 6, Canvas::Solid(0x80FF6A6A));
  c.FillEllipse(160, 100, 10, 6, Canvas::Solid(0x80FF6A6A));
  c.Line(114, 104, 128, 112, 4, 0xFF7A2A14);
  c.Line(128, 112, 142, 104, 4, 0xFF7A2A14);
  // The flame: white-yellow core to orange (left half of the bottom strip).
  c.FillRect(0, 192, 128, 64, Canvas::Vertical(192, 256, 0xFFFFFFD0, 0xFFFF8A20));
  // The hands: the body's lower glow (right half).
  c.FillRect(128, 192, 128, 64, Canvas::Vertical(192, 256, 0xFFFFD890, 0xFFE89040));
  return c.EncodePng();
}

}  // namespace content
