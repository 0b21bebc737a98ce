// The draw planner of the OpenGL device: for one draw, which of the fill shortcuts leave every
// pixel as the plain draw makes it, and how a blended draw is cut into parts. It makes no GL
// calls: the texture stage is described in GL's terms (its enums only), the rest is the Direct3D
// state the device hands over with each draw.
//
// The shortcuts that reason about the blend (blending left off, an alpha test left off, a draw cut
// into parts) take its equation to be an addition: target = source x factor + target x factor,
// Direct3D's D3DBLENDOP_ADD and GL's GL_FUNC_ADD, the one equation the device draws with. A draw
// whose D3DRS_BLENDOP asks for another is drawn without them (BlendIsAddition).
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstddef>
#include <vector>

#include "platform/d3d9.h"
#include "platform/d3d9_device_base.h"
#include "platform/d3d9_resources.h"
#include "platform/fill_shortcuts.h"

namespace platform::d3d9 {

// Row-vector matrices: a x b.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b);
// Floats in a vertex element of this D3DDECLTYPE (0 for other types).
GLint ComponentCount(BYTE declType);
float ReadFloat(const BYTE* p);
GLenum BlendFactor(DWORD b);
// Whether the blend equation of these render states is the addition the shortcuts assume.
bool BlendIsAddition(const DWORD* renderStates);
void BlendFactors(DWORD srcBlend, DWORD destBlend, GLenum* src, GLenum* dst);

// Texture stage 0 as a GL_COMBINE texture environment.
struct TexEnv {
  bool enabled = false;
  GLint combineRgb = GL_MODULATE, combineAlpha = GL_MODULATE;
  GLint srcRgb[3] = {GL_TEXTURE, GL_PRIMARY_COLOR, GL_PRIMARY_COLOR};
  GLint opRgb[3] = {GL_SRC_COLOR, GL_SRC_COLOR, GL_SRC_ALPHA};
  GLint srcAlpha[3] = {GL_TEXTURE, GL_PRIMARY_COLOR, GL_PRIMARY_COLOR};
  GLint opAlpha[3] = {GL_SRC_ALPHA, GL_SRC_ALPHA, GL_SRC_ALPHA};
  GLfloat scaleRgb = 1, scaleAlpha = 1;
  DWORD factor = 0;
  bool operator==(const TexEnv&) const = default;
};

// Texture stage 0 without its product with the diffuse colour, when that colour is opaque white
// at every vertex (no colour array counts as white): one times a value is that value, and the
// rasteriser then has a colour less to interpolate and a multiply less a fragment. A combiner is
// changed only when it multiplies (scale 1) by the diffuse colour or alpha as they are, not by
// their complement. False when nothing changed.
bool DropWhiteDiffuse(const VertexInput& in, UINT vertexCount, TexEnv* env);

// What the planner reads of the device's state for a draw.
struct PlanState {
  const DWORD* renderStates = nullptr;   // by D3DRENDERSTATETYPE
  const DWORD* samplerStates = nullptr;  // stage 0's, by D3DSAMPLERSTATETYPE
  D3DVIEWPORT9 viewport{};
  D3DMATRIX modelview{}, projection{};  // as the device applied them for the draw (GL's clip space)
  UINT targetWidth = 0, targetHeight = 0;
  bool depthTested = false;  // the draw tests depth (there is a depth buffer, and the test is on)
};

class DrawPlanner {
 public:
  // A part of the window to draw with or without blending.
  struct Part {
    GLint x, y;
    GLsizei width, height;
    bool blend;
  };

  // The state the next questions are about, for a draw of vertexCount vertices.
  void Begin(const PlanState& state, std::size_t vertexCount) {
    state_ = state;
    currentDrawVertices_ = vertexCount;
  }

  // Whether the alpha test can be left off without changing a pixel: every fragment it would
  // discard is one the blend would leave the target unchanged for (or there is none), and no
  // depth is written.
  bool AlphaTestChangesNothing(bool opaque) const;
  // Whether blending can be left off: the blend keeps the source when its alpha is 1, and every
  // fragment's alpha is 1.
  bool OpaqueFragments(const VertexInput& in, Texture* texture, const TexEnv& env, bool lit,
                       bool nearest) const;
  // Fills the raster vertices with the draw's vertices as the rasteriser sees them; false for draws
  // that are not solid textured triangles of a few vertices.
  bool RasterVertices(const Draw& draw, const VertexInput& in, Texture* texture);
  // With the raster vertices filled: whether every triangle puts texel centres on pixel centres, one
  // to one.
  bool TexelsMatchPixels(const Draw& draw, Texture* texture);
  // With the raster vertices filled: for a blended draw of a texture that is clear in places and
  // opaque in others, the parts of the window to draw with blending and without; parts where
  // every texel it can reach is clear are left out (the blend would keep what is there).
  // False when the draw is better made whole.
  bool PlanParts(const Draw& draw, const VertexInput& in, Texture* texture, const TexEnv& env, bool lit);
  // Whether every texel the draw can sample has alpha 255.
  // nearest: the draw samples texel centres one to one, and no neighbour.
  bool TexturedAreaOpaque(const VertexInput& in, Texture* texture, bool nearest) const;

  // Filled by RasterVertices (the latest draw it accepted).
  const std::vector<RasterVertex>& Raster() const { return scratchRaster_; }
  // Filled by PlanParts.
  const std::vector<Part>& Parts() const { return parts_; }

 private:
  PlanState state_;
  std::vector<RasterVertex> scratchRaster_;
  std::vector<Part> parts_;
  std::size_t currentDrawVertices_ = 0;
};

}  // namespace platform::d3d9
