// The draw planner of the OpenGL device (draw_planner.h).
#include "platform/draw_planner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace platform::d3d9 {

D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] =
          a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
  return r;
}

GLenum BlendFactor(DWORD b) {
  switch (b) {
    case D3DBLEND_ZERO:
      return GL_ZERO;
    case D3DBLEND_ONE:
      return GL_ONE;
    case D3DBLEND_SRCCOLOR:
      return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
      return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
      return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
      return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
      return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
      return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
      return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
      return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
      return GL_SRC_ALPHA_SATURATE;
    default:
      return GL_ONE;
  }
}

bool BlendIsAddition(const DWORD* renderStates) {
  return renderStates[D3DRS_BLENDOP] == D3DBLENDOP_ADD;
}

void BlendFactors(DWORD srcBlend, DWORD destBlend, GLenum* src, GLenum* dst) {
  *src = BlendFactor(srcBlend);
  *dst = BlendFactor(destBlend);
  if (srcBlend == D3DBLEND_BOTHSRCALPHA) {
    *src = GL_SRC_ALPHA;
    *dst = GL_ONE_MINUS_SRC_ALPHA;
  } else if (srcBlend == D3DBLEND_BOTHINVSRCALPHA) {
    *src = GL_ONE_MINUS_SRC_ALPHA;
    *dst = GL_SRC_ALPHA;
  }
}

GLint ComponentCount(BYTE declType) {
  switch (declType) {
    case D3DDECLTYPE_FLOAT1:
      return 1;
    case D3DDECLTYPE_FLOAT2:
      return 2;
    case D3DDECLTYPE_FLOAT3:
      return 3;
    case D3DDECLTYPE_FLOAT4:
      return 4;
    default:
      return 0;
  }
}

float ReadFloat(const BYTE* p) {
  float f;
  std::memcpy(&f, p, 4);
  return f;
}

// Texture stage 0 without its product with the diffuse colour, when that colour is opaque white
// at every vertex (no colour array counts as white): one times a value is that value, and the
// rasteriser then has a colour less to interpolate and a multiply less a fragment. A combiner is
// changed only when it multiplies (scale 1) by the diffuse colour or alpha as they are, not by
// their complement. False when nothing changed.
bool DropWhiteDiffuse(const VertexInput& in, UINT vertexCount, TexEnv* env) {
  if (!env->enabled) return false;
  const auto diffuseArg = [](const GLint* src, const GLint* op, int i) {
    return src[i] == GL_PRIMARY_COLOR && (op[i] == GL_SRC_COLOR || op[i] == GL_SRC_ALPHA);
  };
  const auto foldable = [&](GLint combine, const GLint* src, const GLint* op, GLfloat scale) {
    return combine == GL_MODULATE && scale == 1.0f && (diffuseArg(src, op, 0) || diffuseArg(src, op, 1));
  };
  const bool rgb = foldable(env->combineRgb, env->srcRgb, env->opRgb, env->scaleRgb);
  const bool alpha = foldable(env->combineAlpha, env->srcAlpha, env->opAlpha, env->scaleAlpha);
  if (!rgb && !alpha) return false;
  if (in.color.data && !AllWhite(in.color.data, vertexCount, in.color.stride)) return false;
  // The other argument is what is left; it goes first, as GL_REPLACE reads argument 0.
  const auto fold = [&](GLint* combine, GLint* src, GLint* op) {
    *combine = GL_REPLACE;
    if (diffuseArg(src, op, 0)) {
      src[0] = src[1];
      op[0] = op[1];
    }
  };
  if (rgb) fold(&env->combineRgb, env->srcRgb, env->opRgb);
  if (alpha) fold(&env->combineAlpha, env->srcAlpha, env->opAlpha);
  return true;
}

bool DrawPlanner::AlphaTestChangesNothing(bool opaque) const {
  const auto& rs = state_.renderStates;
  const DWORD func = rs[D3DRS_ALPHAFUNC], ref = rs[D3DRS_ALPHAREF] & 0xFF;
  if (!rs[D3DRS_ALPHATESTENABLE] || func == D3DCMP_ALWAYS) return true;
  if (state_.depthTested && rs[D3DRS_ZWRITEENABLE]) return false;
  // What it discards: nothing when every fragment is opaque and the test passes 1; else only
  // fragments of alpha 0.
  if (opaque)
    return (func == D3DCMP_GREATER && ref < 0xFF) || func == D3DCMP_GREATEREQUAL ||
           (func == D3DCMP_NOTEQUAL && ref != 0xFF);
  if (!((func == D3DCMP_GREATER || func == D3DCMP_NOTEQUAL) && ref == 0)) return false;
  // A fragment of alpha 0 blended as source times its alpha over the target leaves the target.
  if (!rs[D3DRS_ALPHABLENDENABLE] || !BlendIsAddition(rs)) return false;
  GLenum src = 0, dst = 0;
  BlendFactors(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], &src, &dst);
  return src == GL_SRC_ALPHA && (dst == GL_ONE_MINUS_SRC_ALPHA || dst == GL_ONE);
}

bool DrawPlanner::OpaqueFragments(const VertexInput& in, Texture* t, const TexEnv& env, bool lit,
                                  bool nearest) const {
  const auto& rs = state_.renderStates;
  GLenum src = 0, dst = 0;
  BlendFactors(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], &src, &dst);
  if ((src != GL_SRC_ALPHA && src != GL_ONE) || (dst != GL_ONE_MINUS_SRC_ALPHA && dst != GL_ZERO) ||
      !BlendIsAddition(rs))
    return false;
  // The diffuse alpha: vertex colours, or white without them; lighting's is not looked into.
  const auto diffuseOpaque = [&] {
    if (lit) return false;
    return in.color.data == nullptr || AllAlphaOpaque(in.color.data, currentDrawVertices_, in.color.stride);
  };
  if (!env.enabled) return diffuseOpaque();
  if (env.combineAlpha != GL_REPLACE && env.combineAlpha != GL_MODULATE) return false;
  if (env.scaleAlpha != 1.0f) return false;
  const auto argOpaque = [&](int i) {
    if (env.opAlpha[i] != GL_SRC_ALPHA) return false;
    switch (env.srcAlpha[i]) {
      case GL_TEXTURE:
        return TexturedAreaOpaque(in, t, nearest);
      case GL_PRIMARY_COLOR:
        return diffuseOpaque();
      case GL_CONSTANT:
        return (env.factor >> 24) == 0xFF;
      default:
        return false;
    }
  };
  return argOpaque(0) && (env.combineAlpha == GL_REPLACE || argOpaque(1));
}

bool DrawPlanner::TexturedAreaOpaque(const VertexInput& in, Texture* t, bool nearest) const {
  const auto& ss = state_.samplerStates;
  // A border colour may be transparent.
  if (ss[D3DSAMP_ADDRESSU] == D3DTADDRESS_BORDER || ss[D3DSAMP_ADDRESSV] == D3DTADDRESS_BORDER) return false;
  if (t->Opaque()) return true;
  const UINT n = static_cast<UINT>(currentDrawVertices_);
  if (!in.texcoord.data || n == 0) return false;
  if (in.texcoord.type < D3DDECLTYPE_FLOAT2 || in.texcoord.type > D3DDECLTYPE_FLOAT4) return false;
  // The texels the draw can reach: its coordinates' box, one texel wider for filtering (unless
  // it samples texel centres one to one). Only inside the texture: wrapping or mirroring would
  // reach round to the other side.
  float u0 = INFINITY, v0 = INFINITY, u1 = -INFINITY, v1 = -INFINITY;
  for (UINT i = 0; i < n; ++i) {
    const BYTE* c = in.texcoord.data + static_cast<size_t>(i) * in.texcoord.stride;
    const float u = ReadFloat(c), v = ReadFloat(c + 4);
    u0 = std::min(u0, u), u1 = std::max(u1, u), v0 = std::min(v0, v), v1 = std::max(v1, v);
  }
  const float w = static_cast<float>(t->LevelAt(0).width), h = static_cast<float>(t->LevelAt(0).height);
  const float margin = nearest ? 0.0f : 1.0f;
  const float x0 = std::floor(u0 * w - margin), y0 = std::floor(v0 * h - margin);
  const float x1 = nearest ? std::ceil(u1 * w) - 1 : std::floor(u1 * w + 1);
  const float y1 = nearest ? std::ceil(v1 * h) - 1 : std::floor(v1 * h + 1);
  if (!(x0 >= -1 && y0 >= -1 && x1 <= w && y1 <= h)) return false;  // also NaN
  const auto clampedAxis = [](DWORD mode) { return mode == D3DTADDRESS_CLAMP; };
  if ((x0 < 0 || x1 >= w) && !clampedAxis(ss[D3DSAMP_ADDRESSU])) return false;
  if ((y0 < 0 || y1 >= h) && !clampedAxis(ss[D3DSAMP_ADDRESSV])) return false;
  const int wi = static_cast<int>(w) - 1, hi = static_cast<int>(h) - 1;
  return t->AreaIs(std::max(0, static_cast<int>(x0)), std::max(0, static_cast<int>(y0)),
                   std::min(wi, static_cast<int>(x1)), std::min(hi, static_cast<int>(y1)), true);
}

bool DrawPlanner::RasterVertices(const Draw& draw, const VertexInput& in, Texture* t) {
  constexpr UINT kMostVertices = 4096;  // larger meshes are not sprites; not worth the look
  const UINT n = draw.vertexCount;
  if (!t || in.tween || !in.texcoord.data || n == 0 || n > kMostVertices) return false;
  if (in.texcoord.type < D3DDECLTYPE_FLOAT2 || in.texcoord.type > D3DDECLTYPE_FLOAT4) return false;
  if (state_.renderStates[D3DRS_FILLMODE] != D3DFILL_SOLID) return false;
  if (draw.type != D3DPT_TRIANGLELIST && draw.type != D3DPT_TRIANGLESTRIP && draw.type != D3DPT_TRIANGLEFAN)
    return false;
  const float texW = static_cast<float>(t->LevelAt(0).width), texH = static_cast<float>(t->LevelAt(0).height);
  // Window positions, as GL will compute them (the matrices are those just applied).
  scratchRaster_.resize(n);
  const D3DMATRIX m = in.pretransformed ? IdentityMatrix() : Multiply(state_.modelview, state_.projection);
  const float vx = static_cast<float>(state_.viewport.X), vy = static_cast<float>(state_.viewport.Y);
  const float vw = static_cast<float>(state_.viewport.Width), vh = static_cast<float>(state_.viewport.Height);
  const int positionSize = ComponentCount(in.position.type);
  for (UINT i = 0; i < n; ++i) {
    const BYTE* p = in.position.data + static_cast<size_t>(i) * in.position.stride;
    const BYTE* c = in.texcoord.data + static_cast<size_t>(i) * in.texcoord.stride;
    RasterVertex& r = scratchRaster_[i];
    if (in.pretransformed) {
      const float rhw = ReadFloat(p + 12);
      r.x = ReadFloat(p) + 0.5f;
      r.y = ReadFloat(p + 4) + 0.5f;
      r.w = (rhw != 0.0f && std::isfinite(rhw)) ? 1.0f / rhw : 1.0f;
    } else {
      const float x = ReadFloat(p), y = ReadFloat(p + 4), z = ReadFloat(p + 8);
      const float w = positionSize == 4 ? ReadFloat(p + 12) : 1.0f;
      const float cx = x * m._11 + y * m._21 + z * m._31 + w * m._41;
      const float cy = x * m._12 + y * m._22 + z * m._32 + w * m._42;
      const float cw = x * m._14 + y * m._24 + z * m._34 + w * m._44;
      if (!(cw > 0.0f)) return false;
      r.x = vx + (cx / cw + 1.0f) * vw * 0.5f;
      r.y = vy + (cy / cw + 1.0f) * vh * 0.5f;
      r.w = cw;
    }
    r.s = ReadFloat(c) * texW;
    r.t = ReadFloat(c + 4) * texH;
    // What the planner works out from these becomes whole pixels and texels: values that are not
    // numbers, or far beyond any target or texture, leave the draw to be made the plain way.
    constexpr float kFarthest = 1 << 24;
    for (const float value : {r.x, r.y, r.s, r.t})
      if (!(std::fabs(value) <= kFarthest)) return false;
  }
  return true;
}

bool DrawPlanner::TexelsMatchPixels(const Draw& draw, Texture* t) {
  const auto& ss = state_.samplerStates;
  if (ss[D3DSAMP_MINFILTER] < D3DTEXF_LINEAR && ss[D3DSAMP_MAGFILTER] < D3DTEXF_LINEAR &&
      (t->LevelCountU() == 1 || ss[D3DSAMP_MIPFILTER] == D3DTEXF_NONE))
    return false;  // already unfiltered
  const UINT n = draw.vertexCount;
  const auto index = [&](UINT k) -> UINT {
    if (!draw.indices) return k;
    return draw.indexSize == 2 ? static_cast<const std::uint16_t*>(draw.indices)[k]
                               : static_cast<const std::uint32_t*>(draw.indices)[k];
  };
  for (UINT p = 0; p < draw.primitiveCount; ++p) {
    UINT a = 0, b = 0, c = 0;
    if (draw.type == D3DPT_TRIANGLELIST) {
      a = 3 * p, b = a + 1, c = a + 2;
    } else if (draw.type == D3DPT_TRIANGLESTRIP) {
      a = p, b = p + 1, c = p + 2;
    } else {
      a = 0, b = p + 1, c = p + 2;
    }
    const UINT ia = index(a), ib = index(b), ic = index(c);
    if (ia >= n || ib >= n || ic >= n) return false;
    if (!TexelsOnPixelCentres(scratchRaster_[ia], scratchRaster_[ib], scratchRaster_[ic])) return false;
  }
  return true;
}

bool DrawPlanner::PlanParts(const Draw& draw, const VertexInput& in, Texture* t, const TexEnv& env,
                            bool lit) {
  const auto& rs = state_.renderStates;
  GLenum src = 0, dst = 0;
  BlendFactors(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], &src, &dst);
  if (src != GL_SRC_ALPHA || dst != GL_ONE_MINUS_SRC_ALPHA || !BlendIsAddition(rs)) return false;
  // A clear fragment must leave everything as it is: no depth written.
  if (state_.depthTested && rs[D3DRS_ZWRITEENABLE]) return false;
  const auto& ss = state_.samplerStates;
  if (t->LevelCountU() != 1 || ss[D3DSAMP_ADDRESSU] == D3DTADDRESS_BORDER ||
      ss[D3DSAMP_ADDRESSV] == D3DTADDRESS_BORDER)
    return false;
  // The fragment's alpha: the texture's, or the texture's times the diffuse one. A clear texel
  // gives a clear fragment either way; an opaque one an opaque fragment when the diffuse alpha is 1.
  const auto isTexture = [&](int i) {
    return env.srcAlpha[i] == GL_TEXTURE && env.opAlpha[i] == GL_SRC_ALPHA;
  };
  const auto isDiffuse = [&](int i) {
    return env.srcAlpha[i] == GL_PRIMARY_COLOR && env.opAlpha[i] == GL_SRC_ALPHA;
  };
  const bool diffuseOpaque =
      !lit && (in.color.data == nullptr || AllAlphaOpaque(in.color.data, draw.vertexCount, in.color.stride));
  bool clearGates = false, opaqueAllowed = false;
  if (env.combineAlpha == GL_REPLACE) {
    clearGates = isTexture(0);
    opaqueAllowed = clearGates && env.scaleAlpha == 1.0f;
  } else if (env.combineAlpha == GL_MODULATE) {
    clearGates = isTexture(0) || isTexture(1);
    opaqueAllowed = env.scaleAlpha == 1.0f && diffuseOpaque &&
                    ((isTexture(0) && isDiffuse(1)) || (isDiffuse(0) && isTexture(1)));
  }
  if (!clearGates) return false;
  // One axis-aligned map for the whole draw: s = sx x + s0, t = ty y + t0.
  const std::vector<RasterVertex>& v = scratchRaster_;
  const UINT n = draw.vertexCount;
  if (n < 3 || n > 64) return false;  // sprites and quads
  double sx = 0, ty = 0;
  bool found = false;
  for (UINT i = 1; i < n && !found; ++i) {
    const double dx = v[i].x - v[0].x, dy = v[i].y - v[0].y;
    if (std::fabs(dx) > 0.5 && sx == 0) sx = (v[i].s - v[0].s) / dx;
    if (std::fabs(dy) > 0.5 && ty == 0) ty = (v[i].t - v[0].t) / dy;
    found = sx != 0 && ty != 0;
  }
  if (!found) return false;
  const double s0 = v[0].s - sx * v[0].x, t0 = v[0].t - ty * v[0].y;
  double x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
  for (UINT i = 0; i < n; ++i) {
    if (v[i].w != v[0].w) return false;
    if (std::fabs(v[i].s - (sx * v[i].x + s0)) > 1e-3 || std::fabs(v[i].t - (ty * v[i].y + t0)) > 1e-3)
      return false;
    x0 = std::min<double>(x0, v[i].x), x1 = std::max<double>(x1, v[i].x);
    y0 = std::min<double>(y0, v[i].y), y1 = std::max<double>(y1, v[i].y);
  }
  const int left = std::max(0, static_cast<int>(std::floor(x0)));
  const int top = std::max(0, static_cast<int>(std::floor(y0)));
  const int right = std::min(static_cast<int>(state_.targetWidth), static_cast<int>(std::ceil(x1)));
  const int bottom = std::min(static_cast<int>(state_.targetHeight), static_cast<int>(std::ceil(y1)));
  if (right - left < 64 || bottom - top < 64) return false;  // small: not worth cutting
  const int texW = static_cast<int>(t->LevelAt(0).width), texH = static_cast<int>(t->LevelAt(0).height);
  const bool clampU = ss[D3DSAMP_ADDRESSU] == D3DTADDRESS_CLAMP,
             clampV = ss[D3DSAMP_ADDRESSV] == D3DTADDRESS_CLAMP;
  // The texels a span of pixels can reach, with a texel to spare each side for filtering and
  // rounding; false when that reaches out of the texture other than by clamping.
  const auto reach = [&](double a, double b, double scale, double offset, int size, bool clamp, int* lo,
                         int* hi) {
    const double p = scale * a + offset, q = scale * b + offset;
    if (!(std::fabs(p) < 1e9 && std::fabs(q) < 1e9)) return false;  // also NaN
    *lo = static_cast<int>(std::floor(std::min(p, q) - 0.5)) - 1;
    *hi = static_cast<int>(std::floor(std::max(p, q) + 0.5)) + 1;
    if (*lo < 0 || *hi >= size) {
      if (!clamp) return false;
      *lo = std::clamp(*lo, 0, size - 1);
      *hi = std::clamp(*hi, 0, size - 1);
    }
    return true;
  };
  constexpr int kBlock = 32;
  enum Kind : std::uint8_t { kClear, kOpaque, kBlend };
  parts_.clear();
  bool cut = false;
  for (int by = top; by < bottom; by += kBlock) {
    const int byEnd = std::min(bottom, by + kBlock);
    int ty0 = 0, ty1 = 0;
    const bool rowOk = reach(by, byEnd, ty, t0, texH, clampV, &ty0, &ty1);
    Kind runKind = kClear;
    int runStart = left;
    for (int bx = left; bx <= right; bx = bx < right ? std::min(right, bx + kBlock) : right + 1) {
      Kind kind = kClear;
      const int bxEnd = std::min(right, bx + kBlock);
      if (bx < right) {
        int tx0 = 0, tx1 = 0;
        if (!rowOk || !reach(bx, bxEnd, sx, s0, texW, clampU, &tx0, &tx1)) {
          kind = kBlend;
        } else if (t->AreaIs(tx0, ty0, tx1, ty1, false)) {
          kind = kClear;
        } else if (opaqueAllowed && t->AreaIs(tx0, ty0, tx1, ty1, true)) {
          kind = kOpaque;
        } else {
          kind = kBlend;
        }
        if (kind != kBlend) cut = true;
      }
      if (bx >= right || kind != runKind) {
        if (runKind != kClear && bx > runStart) {
          // Join the part above when it spans the same columns the same way.
          Part part{runStart, by, bx - runStart, byEnd - by, runKind == kBlend};
          auto above = std::find_if(parts_.begin(), parts_.end(), [&](const Part& o) {
            return o.x == part.x && o.width == part.width && o.blend == part.blend && o.y + o.height == by;
          });
          if (above != parts_.end()) {
            above->height += part.height;
          } else {
            parts_.push_back(part);
          }
        }
        runKind = kind;
        runStart = bx;
      }
    }
  }
  return cut && parts_.size() <= 32;
}

}  // namespace platform::d3d9
