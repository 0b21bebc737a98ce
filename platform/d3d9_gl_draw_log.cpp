// The OpenGL device's draw log (VQ_DRAW_LOG=N): a line on stderr for every draw of every Nth
// present, and the present's totals, for finding what a screen spends its fill on; and the count
// of the pixels each frame draws, for the benchmarks.
#include <cmath>
#include <cstdio>

#include "platform/d3d9_gl_device.h"

namespace platform::d3d9 {

// Logs one draw. It adds the draw's clipped window area to logTotals_, which Present prints and
// resets. It then writes two stderr lines: the raw box with the planner's parts and two raster
// vertices, then the draw's summary.
void GlDevice::LogDraw(const Draw& draw, const VertexInput& in, Texture* t, bool opaque, bool nearest,
                       bool inParts) {
  // The window box of the vertices, as GL will place them (matrices just applied).
  const D3DMATRIX m = in.pretransformed ? IdentityMatrix() : Multiply(shadow_.modelview, shadow_.projection);
  // positionSize decides whether a fourth (w) component is read. With three components, w is taken
  // as 1.
  const int positionSize = ComponentCount(in.position.type);
  float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (UINT i = 0; i < draw.vertexCount && in.position.data; ++i) {
    const BYTE* p = in.position.data + static_cast<size_t>(i) * in.position.stride;
    float x = ReadFloat(p), y = ReadFloat(p + 4);
    if (!in.pretransformed) {
      const float z = ReadFloat(p + 8), w = positionSize == 4 ? ReadFloat(p + 12) : 1.0f;
      const float cx = x * m._11 + y * m._21 + z * m._31 + w * m._41;
      const float cy = x * m._12 + y * m._22 + z * m._32 + w * m._42;
      const float cw = x * m._14 + y * m._24 + z * m._34 + w * m._44;
      // Vertices at or behind the eye (cw not positive, or NaN) are skipped, so the box covers
      // only projectable points. If every vertex is skipped, the box stays inverted and the area
      // below comes out 0.
      if (!(cw > 0.0f)) continue;
      // Maps normalised x to the window: -1 maps to viewport_.X and 1 maps to X + Width. For
      // example, with Width 640 and cx/cw of 0, the result is X + 320.
      x = viewport_.X + (cx / cw + 1.0f) * viewport_.Width * 0.5f;
      y = viewport_.Y + (cy / cw + 1.0f) * viewport_.Height * 0.5f;
    }
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  // The unclipped box is kept for the "raw" line before it is clamped to the target.
  const float rx0 = x0, ry0 = y0, rx1 = x1, ry1 = y1;
  x0 = std::max(x0, 0.0f), y0 = std::max(y0, 0.0f);
  x1 = std::min(x1, static_cast<float>(targetWidth_)), y1 = std::min(y1, static_cast<float>(targetHeight_));
  // The area of the clamped box in pixels. For example, a box of -10,0 to 100,50 clamps to 0,0 to
  // 100,50, which is 5000. An empty or inverted box counts as 0.
  const double area = x1 > x0 && y1 > y0 ? static_cast<double>(x1 - x0) * (y1 - y0) : 0.0;
  // Uses the same blend test as ApplyRasterState. "linear" looks only at the stage's magnification
  // filter.
  const bool blend = renderStates_[D3DRS_ALPHABLENDENABLE] != 0 && !opaque;
  const bool linear = t && !nearest && samplerStates_[0][D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR;
  ++logTotals_.draws;
  logTotals_.pixels += area;
  if (blend) logTotals_.blendedPixels += area;
  if (linear) logTotals_.linearPixels += area;
  char partList[512] = "";
  size_t used = 0;
  // Each part appends " WxHb" (blended) or " WxHo". The loop stops once fewer than 32 bytes of the
  // list are left.
  for (size_t i = 0; inParts && i < planner_.Parts().size() && used < sizeof partList - 32; ++i)
    used += static_cast<size_t>(std::snprintf(partList + used, sizeof partList - used, " %dx%d%c",
                                              planner_.Parts()[i].width, planner_.Parts()[i].height,
                                              planner_.Parts()[i].blend ? 'b' : 'o'));
  // Raster vertices are printed only for textured draws whose raster is not empty. Only vertices 0
  // and 2 are printed, and only when the draw has at least three vertices.
  const RasterVertex* r = !planner_.Raster().empty() && t ? planner_.Raster().data() : nullptr;
  std::fprintf(stderr, "  raw %.1f,%.1f-%.1f,%.1f%s", rx0, ry0, rx1, ry1, partList);
  if (r && draw.vertexCount >= 3)
    std::fprintf(stderr, " v0 %.2f,%.2f st %.2f,%.2f v2 %.2f,%.2f st %.2f,%.2f", r[0].x, r[0].y, r[0].s,
                 r[0].t, r[2].x, r[2].y, r[2].s, r[2].t);
  std::fprintf(stderr, " src %u dst %u aref %u afunc %u\n", renderStates_[D3DRS_SRCBLEND],
               renderStates_[D3DRS_DESTBLEND], renderStates_[D3DRS_ALPHAREF], renderStates_[D3DRS_ALPHAFUNC]);
  std::fprintf(
      stderr,
      "draw %ld: prims %u verts %u box %.1f,%.1f-%.1f,%.1f (%.0f px) %s%s%s%s%s tex %ux%u levels %u%s%s\n",
      logTotals_.draws, draw.primitiveCount, draw.vertexCount, x0, y0, x1, y1, area,
      blend ? "blend" : "noblend", opaque ? " (opaque)" : "", inParts ? " parts" : "",
      renderStates_[D3DRS_ALPHATESTENABLE] ? " alphatest" : "", DepthTested() ? " depth" : "",
      t ? t->LevelAt(0).width : 0, t ? t->LevelAt(0).height : 0, t ? t->LevelCountU() : 0,
      linear ? " linear" : (t ? " nearest" : ""), t && t->Opaque() ? " opaque-texture" : "");
}

// Begins a GL_SAMPLES_PASSED query for the draws that follow. It reuses query objects from earlier
// frames and generates a new one only when every existing object is in use this frame. It returns
// false, with no query begun, when queries are unsupported or generation yields no name.
bool GlDevice::BeginPixelCount() {
  if (!gl.queries) return false;
  if (pixelQueriesUsed_ == pixelQueries_.size()) {
    GLuint query = 0;
    gl.GenQueries(1, &query);
    if (!query) return false;
    pixelQueries_.push_back(query);
  }
  gl.BeginQuery(GL_SAMPLES_PASSED, pixelQueries_[pixelQueriesUsed_++]);
  return true;
}

// Reads every query begun this frame with GL_QUERY_RESULT, which waits until each result is ready.
// It stores their sum in g_drawnPixels and resets the in-use count so the same objects serve the
// next frame.
void GlDevice::CollectPixelCount() {
  long long sum = 0;
  for (size_t i = 0; i < pixelQueriesUsed_; ++i) {
    GLuint samples = 0;
    gl.GetQueryObjectuiv(pixelQueries_[i], GL_QUERY_RESULT, &samples);
    sum += samples;
  }
  pixelQueriesUsed_ = 0;
  g_drawnPixels.store(sum);
}

}  // namespace platform::d3d9
