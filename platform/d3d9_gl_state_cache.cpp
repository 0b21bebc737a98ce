// The OpenGL device's render-state cache: Direct3D's state applied to GL before each draw, with
// the GL state last set kept (GlDevice::Shadow) so that unchanged state costs no GL calls.
#include <algorithm>
#include <cstring>

#include "platform/d3d9_gl_device.h"

namespace platform::d3d9 {

// Unpacks an A8R8G8B8 colour into GL's R, G, B, A order in the range 0 to 1. For example,
// 0x80FF0000 gives 1, 0, 0, 0.502.
void ColorToFloats(D3DCOLOR c, GLfloat out[4]) {
  out[0] = ((c >> 16) & 0xFF) / 255.0f;
  out[1] = ((c >> 8) & 0xFF) / 255.0f;
  out[2] = (c & 0xFF) / 255.0f;
  out[3] = ((c >> 24) & 0xFF) / 255.0f;
}

namespace {

void ColorValueToFloats(const D3DCOLORVALUE& c, GLfloat out[4]) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

// D3DCMP_ALWAYS and any unknown value become GL_ALWAYS.
GLenum CompareFunc(DWORD f) {
  switch (f) {
    case D3DCMP_NEVER:
      return GL_NEVER;
    case D3DCMP_LESS:
      return GL_LESS;
    case D3DCMP_EQUAL:
      return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
      return GL_LEQUAL;
    case D3DCMP_GREATER:
      return GL_GREATER;
    case D3DCMP_NOTEQUAL:
      return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
      return GL_GEQUAL;
    default:
      return GL_ALWAYS;
  }
}

// MIRRORONCE is treated like MIRROR. WRAP and any unknown mode repeat.
GLenum AddressMode(DWORD a) {
  switch (a) {
    case D3DTADDRESS_MIRROR:
    case D3DTADDRESS_MIRRORONCE:
      return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
      return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
      return GL_CLAMP_TO_BORDER;
    default:
      return GL_REPEAT;
  }
}

// One argument of a stage: source and operand for the colour or the alpha combiner.
void StageArg(DWORD arg, bool alpha, GLint* src, GLint* op) {
  // Only the select bits choose the source. Anything other than the texture or the factor, such as
  // diffuse or current, reads the primary (vertex) colour.
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_TEXTURE:
      *src = GL_TEXTURE;
      break;
    case D3DTA_TFACTOR:
      *src = GL_CONSTANT;
      break;
    default:
      *src = GL_PRIMARY_COLOR;
      break;  // diffuse, and "current" at stage 0
  }
  // The alpha combiner always takes an alpha operand, and ALPHAREPLICATE makes a colour argument
  // use its alpha as well. COMPLEMENT selects the one-minus form of either.
  bool complement = (arg & D3DTA_COMPLEMENT) != 0;
  if (alpha || (arg & D3DTA_ALPHAREPLICATE)) {
    *op = complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
  } else {
    *op = complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
  }
}

// Fills one combiner (colour or alpha) from a Direct3D operation and its two arguments.
void StageOp(DWORD op, DWORD arg1, DWORD arg2, bool alpha, GLint* combine, GLint src[3], GLint ops[3],
             GLfloat* scale) {
  *scale = 1;
  // Both arguments are filled first, and the cases below only override them. The third source
  // defaults to the primary colour's alpha, which is the interpolation weight BLENDDIFFUSEALPHA
  // needs.
  StageArg(arg1, alpha, &src[0], &ops[0]);
  StageArg(arg2, alpha, &src[1], &ops[1]);
  src[2] = GL_PRIMARY_COLOR;
  ops[2] = GL_SRC_ALPHA;
  switch (op) {
    case D3DTOP_DISABLE:  // the stage passes the diffuse value on
      *combine = GL_REPLACE;
      // DISABLE ignores both arguments and replaces source 0 with the diffuse colour.
      StageArg(D3DTA_DIFFUSE, alpha, &src[0], &ops[0]);
      break;
    case D3DTOP_SELECTARG1:
      *combine = GL_REPLACE;
      break;
    case D3DTOP_SELECTARG2:
      *combine = GL_REPLACE;
      // GL_REPLACE reads only source 0, so argument 2 is moved there.
      src[0] = src[1];
      ops[0] = ops[1];
      break;
    // GL_MODULATE multiplies sources 0 and 1. The 2x and 4x forms come from the combiner's scale.
    case D3DTOP_MODULATE2X:
      *combine = GL_MODULATE;
      *scale = 2;
      break;
    case D3DTOP_MODULATE4X:
      *combine = GL_MODULATE;
      *scale = 4;
      break;
    case D3DTOP_ADD:
      *combine = GL_ADD;
      break;
    case D3DTOP_ADDSIGNED:
      *combine = GL_ADD_SIGNED;
      break;
    case D3DTOP_ADDSIGNED2X:
      *combine = GL_ADD_SIGNED;
      *scale = 2;
      break;
    case D3DTOP_SUBTRACT:
      *combine = GL_SUBTRACT;
      break;
    case D3DTOP_BLENDDIFFUSEALPHA:
      *combine = GL_INTERPOLATE;
      break;
    case D3DTOP_BLENDTEXTUREALPHA:
      *combine = GL_INTERPOLATE;
      // The interpolation weight comes from the texture's alpha instead of the diffuse alpha.
      src[2] = GL_TEXTURE;
      break;
    // Any other operation falls back to modulating the two arguments.
    default:
      *combine = GL_MODULATE;
      break;
  }
}

}  // namespace

// Calls glEnable or glDisable only when the shadow is invalid or its recorded flag differs, then
// records the new flag. Each capability set through it has its own shadow field.
void GlDevice::Enable(GLenum cap, int* shadow, bool on) {
  if (shadow_.valid && *shadow == static_cast<int>(on)) return;
  if (on) {
    glEnable(cap);
  } else {
    glDisable(cap);
  }
  *shadow = on;
}

void GlDevice::ApplyViewport(bool pretransformed) {
  GLint v[4] = {static_cast<GLint>(viewport_.X), static_cast<GLint>(viewport_.Y),
                static_cast<GLint>(viewport_.Width), static_cast<GLint>(viewport_.Height)};
  // The viewport and the depth range are each compared with the last values sent.
  if (!shadow_.valid || std::memcmp(v, shadow_.viewport, sizeof v) != 0) {
    glViewport(v[0], v[1], v[2], v[3]);
    std::memcpy(shadow_.viewport, v, sizeof v);
  }
  // Pre-transformed depth is used as it is.
  GLdouble n = pretransformed ? 0.0 : viewport_.MinZ, f = pretransformed ? 1.0 : viewport_.MaxZ;
  if (!shadow_.valid || shadow_.depthRange[0] != n || shadow_.depthRange[1] != f) {
    glDepthRange(n, f);
    shadow_.depthRange[0] = n;
    shadow_.depthRange[1] = f;
  }
}

// Sets blending, alpha test, depth, culling, shading, fill mode and colour mask, each only when it
// differs from shadow_. opaque turns blending off and noAlphaTest turns the alpha test off,
// whatever the render states say.
void GlDevice::ApplyRasterState(bool opaque, bool noAlphaTest) {
  const auto& rs = renderStates_;
  Enable(GL_BLEND, &shadow_.blend, rs[D3DRS_ALPHABLENDENABLE] != 0 && !opaque);
  if (rs[D3DRS_ALPHABLENDENABLE] && !opaque) {
    GLenum src = 0, dst = 0;
    // Blend factors are checked only while blending is on. While it is off, the last factors sent
    // stay recorded.
    BlendFactors(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], &src, &dst);
    if (!shadow_.valid || src != shadow_.blendSrc || dst != shadow_.blendDst) {
      glBlendFunc(src, dst);
      shadow_.blendSrc = src;
      shadow_.blendDst = dst;
    }
  }
  const bool alphaTest = rs[D3DRS_ALPHATESTENABLE] != 0 && !noAlphaTest;
  Enable(GL_ALPHA_TEST, &shadow_.alphaTest, alphaTest);
  if (alphaTest) {
    GLenum func = CompareFunc(rs[D3DRS_ALPHAFUNC]);
    // Direct3D's reference is a byte. For example, 0x80 gives 128/255, about 0.502.
    GLfloat ref = static_cast<GLfloat>(rs[D3DRS_ALPHAREF] & 0xFF) / 255.0f;
    if (!shadow_.valid || func != shadow_.alphaFunc || ref != shadow_.alphaRef) {
      glAlphaFunc(func, ref);
      shadow_.alphaFunc = func;
      shadow_.alphaRef = ref;
    }
  }
  bool depth = DepthTested();
  Enable(GL_DEPTH_TEST, &shadow_.depthTest, depth);
  // The depth function and mask are touched only while the test is on. With the test off, GL
  // writes no depth, so they can wait.
  if (depth) {
    GLenum func = CompareFunc(rs[D3DRS_ZFUNC]);
    if (!shadow_.valid || func != shadow_.depthFunc) {
      glDepthFunc(func);
      shadow_.depthFunc = func;
    }
    int mask = rs[D3DRS_ZWRITEENABLE] != 0;
    if (!shadow_.valid || mask != shadow_.depthMask) {
      glDepthMask(mask ? GL_TRUE : GL_FALSE);
      shadow_.depthMask = mask;
    }
  }
  // Clockwise triangles on screen (y down) are front faces. Target rows are GL rows, so GL sees the
  // same coordinates with its y axis pointing up, where they run counter-clockwise.
  DWORD cull = rs[D3DRS_CULLMODE];
  // The front face is always GL_CCW, so it is sent again only when the shadow is invalid.
  Enable(GL_CULL_FACE, &shadow_.cull, cull == D3DCULL_CW || cull == D3DCULL_CCW);
  if (!shadow_.valid || shadow_.frontFace != GL_CCW) {
    glFrontFace(GL_CCW);
    shadow_.frontFace = GL_CCW;
  }
  if (cull == D3DCULL_CW || cull == D3DCULL_CCW) {
    // CCW culls counter-clockwise triangles on screen; GL sees these as clockwise, which are back
    // faces under GL_CCW. CW culls what GL takes as front faces.
    GLenum face = cull == D3DCULL_CCW ? GL_BACK : GL_FRONT;
    if (!shadow_.valid || face != shadow_.cullFace) {
      glCullFace(face);
      shadow_.cullFace = face;
    }
  }
  // Every mode except flat, Phong included, shades smoothly.
  GLenum shade = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH;
  if (!shadow_.valid || shade != shadow_.shadeModel) {
    glShadeModel(shade);
    shadow_.shadeModel = shade;
  }
  GLenum fill = rs[D3DRS_FILLMODE] == D3DFILL_POINT       ? GL_POINT
                : rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                                          : GL_FILL;
  if (!shadow_.valid || fill != shadow_.polygonMode) {
    glPolygonMode(GL_FRONT_AND_BACK, fill);
    shadow_.polygonMode = fill;
  }
  // Only the low four bits are kept, so higher bits never force a resend.
  DWORD colorMask = rs[D3DRS_COLORWRITEENABLE] & 0xF;
  if (!shadow_.valid || colorMask != shadow_.colorMask) {
    // D3DCOLORWRITEENABLE bits: red 1, green 2, blue 4, alpha 8.
    glColorMask((colorMask & 1) != 0, (colorMask & 2) != 0, (colorMask & 4) != 0, (colorMask & 8) != 0);
    shadow_.colorMask = colorMask;
  }
}

// Loads the GL projection and modelview for the draw, each only when it differs from the shadow.
// LogDraw multiplies the shadowed copies to place vertices in the window.
void GlDevice::ApplyMatrices(bool pretransformed) {
  const float w = static_cast<float>(viewport_.Width), h = static_cast<float>(viewport_.Height);
  D3DMATRIX projection{};
  if (pretransformed) {
    // Screen pixels straight to clip space, pixel centres on integers: x' = 2 (x + 0.5 - X) / W - 1,
    // y' = 2 (y + 0.5 - Y) / H - 1 (target rows are GL rows), z' = 2z - 1.
    projection._11 = 2.0f / w;
    // For example, with X 0 and W 640: x = 0 gives 2·0.5/640 − 1 = −0.9984, the centre of the
    // first column, and x = 639 gives 0.9984.
    projection._41 = 2.0f * (0.5f - static_cast<float>(viewport_.X)) / w - 1.0f;
    projection._22 = 2.0f / h;
    projection._42 = 2.0f * (0.5f - static_cast<float>(viewport_.Y)) / h - 1.0f;
    // z' = 2z − 1 maps Direct3D's 0 to 1 depth onto GL's −1 to 1.
    projection._33 = 2.0f;
    projection._43 = -1.0f;
    projection._44 = 1.0f;
  } else {
    // Direct3D clip space to GL's: x + w/W (half-pixel shift), -y + w/H (rows top-down plus the
    // shift), 2z - w (depth 0..w to -w..w).
    D3DMATRIX fix{};
    fix._11 = 1.0f;
    // A shift of w/W in clip space is half a pixel after the divide, because normalised x spans 2
    // across W pixels. At W 640 the shift is 1/640 per unit of w.
    fix._41 = 1.0f / w;
    fix._22 = -1.0f;
    fix._42 = 1.0f / h;
    fix._33 = 2.0f;
    fix._43 = -1.0f;
    fix._44 = 1.0f;
    // Direct3D matrices act on row vectors, so Multiply(projection, fix) applies the projection
    // first and then fix. The same memory read by glLoadMatrixf as column-major gives GL the
    // equivalent matrix.
    projection = Multiply(transforms_[D3DTS_PROJECTION], fix);
  }
  if (!shadow_.valid || !shadow_.projectionValid ||
      std::memcmp(&projection, &shadow_.projection, sizeof projection) != 0) {
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(&projection._11);
    shadow_.projection = projection;
    shadow_.projectionValid = true;
  }
  // World then view, in row-vector order, makes GL's modelview.
  D3DMATRIX modelview =
      pretransformed ? IdentityMatrix() : Multiply(transforms_[D3DTS_WORLD], transforms_[D3DTS_VIEW]);
  if (!shadow_.valid || !shadow_.modelviewValid ||
      std::memcmp(&modelview, &shadow_.modelview, sizeof modelview) != 0) {
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(&modelview._11);
    shadow_.modelview = modelview;
    shadow_.modelviewValid = true;
  }
}

// Unlit draws turn off lighting and colour tracking and stop there. Lit draws set normalising, the
// light model, the material and the lights, each only when changed.
void GlDevice::ApplyLighting(bool lit, bool hasColor) {
  const auto& rs = renderStates_;
  Enable(GL_LIGHTING, &shadow_.lighting, lit);
  if (!lit) {
    if (!shadow_.valid || shadow_.colorMaterial != 0) {
      // Colour tracking would change the material while unlit vertices are drawn.
      glDisable(GL_COLOR_MATERIAL);
      shadow_.colorMaterial = 0;
      // While tracking was on, vertex colours overwrote GL's material, so the recorded material no
      // longer matches and must be resent.
      shadow_.materialValid = false;
    }
    return;
  }
  Enable(GL_NORMALIZE, &shadow_.normalize, rs[D3DRS_NORMALIZENORMALS] != 0);
  if (!shadow_.valid || !shadow_.ambientValid || shadow_.ambient != rs[D3DRS_AMBIENT] ||
      shadow_.localViewer != rs[D3DRS_LOCALVIEWER]) {
    GLfloat a[4];
    ColorToFloats(rs[D3DRS_AMBIENT], a);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, a);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, rs[D3DRS_LOCALVIEWER] ? GL_TRUE : GL_FALSE);
    shadow_.ambient = rs[D3DRS_AMBIENT];
    shadow_.localViewer = rs[D3DRS_LOCALVIEWER];
    shadow_.ambientValid = true;
  }
  // Vertex colours replace the material colours their sources name.
  GLenum mode = 0;
  // Only COLOR1 sources are tracked, with one GL mode chosen in this order: ambient and diffuse
  // together, then diffuse, then ambient, then emissive.
  if (hasColor && rs[D3DRS_COLORVERTEX]) {
    bool diffuse = rs[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
    bool ambient = rs[D3DRS_AMBIENTMATERIALSOURCE] == D3DMCS_COLOR1;
    if (diffuse && ambient) {
      mode = GL_AMBIENT_AND_DIFFUSE;
    } else if (diffuse) {
      mode = GL_DIFFUSE;
    } else if (ambient) {
      mode = GL_AMBIENT;
    } else if (rs[D3DRS_EMISSIVEMATERIALSOURCE] == D3DMCS_COLOR1) {
      mode = GL_EMISSION;
    }
  }
  bool specular = rs[D3DRS_SPECULARENABLE] != 0;
  if (!shadow_.valid || !shadow_.materialValid || mode != shadow_.colorMaterialMode ||
      std::memcmp(&material_, &shadow_.material, sizeof material_) != 0 ||
      shadow_.specularEnable != rs[D3DRS_SPECULARENABLE]) {
    // Tracking is switched off while the material is sent so that every property takes the given
    // value. It is re-enabled below for the chosen mode.
    glDisable(GL_COLOR_MATERIAL);
    GLfloat c[4];
    ColorValueToFloats(material_.Diffuse, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, c);
    ColorValueToFloats(material_.Ambient, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, c);
    ColorValueToFloats(material_.Emissive, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, c);
    if (specular) {
      ColorValueToFloats(material_.Specular, c);
    } else {
      // With specular off, the specular material is black, so lights add no highlight.
      c[0] = c[1] = c[2] = c[3] = 0;
    }
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, c);
    // GL accepts shininess only from 0 to 128, so Power is clamped to that range.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(material_.Power, 0.0f, 128.0f));
    if (mode) {
      glColorMaterial(GL_FRONT_AND_BACK, mode);
      glEnable(GL_COLOR_MATERIAL);
    }
    shadow_.colorMaterial = mode != 0;
    shadow_.colorMaterialMode = mode;
    shadow_.material = material_;
    shadow_.specularEnable = rs[D3DRS_SPECULARENABLE];
    shadow_.materialValid = true;
  }
  // Lights are in world space: GL transforms their positions by the modelview matrix current at
  // glLightfv, so the view matrix alone is loaded while they are set.
  const D3DMATRIX& view = transforms_[D3DTS_VIEW];
  if (!shadow_.valid || !shadow_.lightsValid || shadow_.lightsVersion != lightsVersion_ ||
      std::memcmp(&view, &shadow_.lightView, sizeof view) != 0) {
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(&view._11);
    // Loading the view matrix leaves GL's modelview different from shadow_.modelview. Clearing
    // modelviewValid makes the next ApplyMatrices reload it.
    shadow_.modelviewValid = false;
    // Every slot is sent again on any change, and disabled slots are switched off.
    for (DWORD i = 0; i < kD3DMaxLights; ++i) {
      GLenum id = GL_LIGHT0 + i;
      const LightSlot& slot = lights_[i];
      if (!slot.enabled) {
        glDisable(id);
        continue;
      }
      const D3DLIGHT9& l = slot.light;
      GLfloat c[4];
      ColorValueToFloats(l.Diffuse, c);
      glLightfv(id, GL_DIFFUSE, c);
      ColorValueToFloats(l.Specular, c);
      glLightfv(id, GL_SPECULAR, c);
      ColorValueToFloats(l.Ambient, c);
      glLightfv(id, GL_AMBIENT, c);
      if (l.Type == D3DLIGHT_DIRECTIONAL) {
        // Direction is where the light travels; GL wants the direction towards the light.
        GLfloat pos[4] = {-l.Direction.x, -l.Direction.y, -l.Direction.z, 0.0f};
        glLightfv(id, GL_POSITION, pos);
        glLightf(id, GL_SPOT_CUTOFF, 180.0f);
        glLightf(id, GL_CONSTANT_ATTENUATION, 1.0f);
        glLightf(id, GL_LINEAR_ATTENUATION, 0.0f);
        glLightf(id, GL_QUADRATIC_ATTENUATION, 0.0f);
      } else {
        GLfloat pos[4] = {l.Position.x, l.Position.y, l.Position.z, 1.0f};
        glLightfv(id, GL_POSITION, pos);
        // GL divides by the sum of the attenuation terms, so an all-zero set is sent as a constant
        // 1, meaning no falloff.
        bool noAttenuation = l.Attenuation0 == 0.0f && l.Attenuation1 == 0.0f && l.Attenuation2 == 0.0f;
        glLightf(id, GL_CONSTANT_ATTENUATION, noAttenuation ? 1.0f : l.Attenuation0);
        glLightf(id, GL_LINEAR_ATTENUATION, l.Attenuation1);
        glLightf(id, GL_QUADRATIC_ATTENUATION, l.Attenuation2);
        if (l.Type == D3DLIGHT_SPOT) {
          GLfloat dir[3] = {l.Direction.x, l.Direction.y, l.Direction.z};
          glLightfv(id, GL_SPOT_DIRECTION, dir);
          // Phi is the full outer cone in radians, while GL's cutoff is the half angle in degrees
          // (57.29578 degrees per radian), clamped to 0 to 90. For example, Phi 1.0 gives about
          // 28.6°.
          glLightf(id, GL_SPOT_CUTOFF, std::clamp(l.Phi * 0.5f * 57.29578f, 0.0f, 90.0f));
          // Falloff becomes the spot exponent, clamped to GL's 0 to 128.
          glLightf(id, GL_SPOT_EXPONENT, std::clamp(l.Falloff, 0.0f, 128.0f));
        } else {
          glLightf(id, GL_SPOT_CUTOFF, 180.0f);
        }
      }
      glEnable(id);
    }
    shadow_.lightsVersion = lightsVersion_;
    shadow_.lightView = view;
    shadow_.lightsValid = true;
  }
}

// Only stage 0 is translated. Without a texture, or with COLOROP disabled, the result stays
// disabled and its other fields keep their defaults.
TexEnv GlDevice::StageEnv(Texture* t) const {
  const auto& ts = stageStates_[0];
  TexEnv env;
  env.enabled = t != nullptr && ts[D3DTSS_COLOROP] != D3DTOP_DISABLE;
  if (env.enabled) {
    StageOp(ts[D3DTSS_COLOROP], ts[D3DTSS_COLORARG1], ts[D3DTSS_COLORARG2], false, &env.combineRgb,
            env.srcRgb, env.opRgb, &env.scaleRgb);
    StageOp(ts[D3DTSS_ALPHAOP], ts[D3DTSS_ALPHAARG1], ts[D3DTSS_ALPHAARG2], true, &env.combineAlpha,
            env.srcAlpha, env.opAlpha, &env.scaleAlpha);
    env.factor = renderStates_[D3DRS_TEXTUREFACTOR];
  }
  return env;
}

// Turns texturing on or off and sends the combiner setup when it differs from the shadow. It then
// binds t, uploads its pending levels and sets its sampler values. t must not be null when
// env.enabled.
void GlDevice::ApplyTexture(Texture* t, const TexEnv& env, bool nearest) {
  Enable(GL_TEXTURE_2D, &shadow_.texture2d, env.enabled);
  if (env.enabled && (!shadow_.valid || !shadow_.envValid || !(env == shadow_.env))) {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, env.combineRgb);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, env.combineAlpha);
    static constexpr GLenum kSrcRgb[3] = {GL_SRC0_RGB, GL_SRC1_RGB, GL_SRC2_RGB};
    static constexpr GLenum kOpRgb[3] = {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB};
    static constexpr GLenum kSrcAlpha[3] = {GL_SRC0_ALPHA, GL_SRC1_ALPHA, GL_SRC2_ALPHA};
    static constexpr GLenum kOpAlpha[3] = {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA};
    for (int i = 0; i < 3; ++i) {
      glTexEnvi(GL_TEXTURE_ENV, kSrcRgb[i], env.srcRgb[i]);
      glTexEnvi(GL_TEXTURE_ENV, kOpRgb[i], env.opRgb[i]);
      glTexEnvi(GL_TEXTURE_ENV, kSrcAlpha[i], env.srcAlpha[i]);
      glTexEnvi(GL_TEXTURE_ENV, kOpAlpha[i], env.opAlpha[i]);
    }
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, env.scaleRgb);
    glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, env.scaleAlpha);
    GLfloat factor[4];
    ColorToFloats(env.factor, factor);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
    shadow_.env = env;
    shadow_.envValid = true;
  }
  if (!env.enabled) return;

  // The GL name is created on the texture's first draw, and its storage comes with the upload
  // below.
  if (t->glName == 0) {
    GLuint name = 0;
    glGenTextures(1, &name);
    t->glName = name;
    t->glAllocated = false;
  }
  if (!shadow_.valid || shadow_.texture != t->glName) {
    glBindTexture(GL_TEXTURE_2D, t->glName);
    shadow_.texture = t->glName;
  }
  // Upload what the CPU changed since the last draw.
  GLint internal = t->Format() == D3DFMT_X8R8G8B8 ? GL_RGB8 : GL_RGBA8;  // X8: alpha samples as 1
  // The first upload allocates every level and sets MAX_LEVEL to the last one, so the chain is
  // complete; four levels, for example, give MAX_LEVEL 3.
  if (!t->glAllocated) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(t->LevelCountU()) - 1);
    for (UINT i = 0; i < t->LevelCountU(); ++i) {
      const Texture::Level& l = t->LevelAt(i);
      glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), internal, static_cast<GLsizei>(l.width),
                   static_cast<GLsizei>(l.height), 0, GL_BGRA, GL_UNSIGNED_BYTE, l.bits.data());
      t->NoteLevelOpacity(i);
    }
    t->glAllocated = true;
    t->dirtyLevels = 0;
    // The driver has the pixels now; a managed texture's own copy is read back if it is locked again.
    t->DropSystemCopy();
  } else if (t->dirtyLevels) {
    // Bit i of dirtyLevels marks level i, so only the first 32 levels can be marked. Each marked
    // level is replaced in place.
    for (UINT i = 0; i < t->LevelCountU() && i < 32; ++i) {
      if (!(t->dirtyLevels & (1u << i))) continue;
      const Texture::Level& l = t->LevelAt(i);
      glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), 0, 0, static_cast<GLsizei>(l.width),
                      static_cast<GLsizei>(l.height), GL_BGRA, GL_UNSIGNED_BYTE, l.bits.data());
      t->NoteLevelOpacity(i);
    }
    t->dirtyLevels = 0;
    t->DropSystemCopy();
  }
  // Sampler state belongs to the stage in Direct3D and to the texture object in GL.
  const auto& ss = samplerStates_[0];
  // Filter values at or above D3DTEXF_LINEAR count as linear. A mip filter of NONE keeps a plain
  // filter, so only level 0 is sampled.
  bool minLinear = ss[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
  GLint minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
  if (t->LevelCountU() > 1) {
    if (ss[D3DSAMP_MIPFILTER] == D3DTEXF_POINT)
      minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    if (ss[D3DSAMP_MIPFILTER] >= D3DTEXF_LINEAR)
      minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  }
  GLint magFilter = ss[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
  if (nearest) minFilter = magFilter = GL_NEAREST;  // texels 1:1 on pixel centres: level 0, unfiltered
  GLint wrapS = static_cast<GLint>(AddressMode(ss[D3DSAMP_ADDRESSU]));
  GLint wrapT = static_cast<GLint>(AddressMode(ss[D3DSAMP_ADDRESSV]));
  // These values are cached on the texture object, because GL keeps them there. They are compared
  // on every draw, whatever shadow_.valid says, and only changed ones are sent.
  if (t->glMin != minFilter) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t->glMin = minFilter);
  if (t->glMag != magFilter) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t->glMag = magFilter);
  if (t->glWrapS != wrapS) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, t->glWrapS = wrapS);
  if (t->glWrapT != wrapT) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, t->glWrapT = wrapT);
}

}  // namespace platform::d3d9
