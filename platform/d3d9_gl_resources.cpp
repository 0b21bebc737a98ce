// The OpenGL device's target and resources: the framebuffer drawn into (and the check mode's
// second one), the back and depth buffers as surfaces, and textures read back or freed.
#include "platform/d3d9_gl_device.h"

namespace platform::d3d9 {

// Sizes the target from the present parameters and builds the framebuffer drawn into. When fill
// checking was requested, it also builds a second, equally sized check framebuffer. Returns false
// if either framebuffer is incomplete.
bool GlDevice::CreateTarget() {
  targetWidth_ = params_.BackBufferWidth;
  targetHeight_ = params_.BackBufferHeight;
  backBuffer_.Resize(params_.BackBufferFormat, targetWidth_, targetHeight_);
  // Without an automatic depth buffer, the depth surface is still sized, with the D24X8 format.
  depthBuffer_.Resize(params_.EnableAutoDepthStencil ? params_.AutoDepthStencilFormat : D3DFMT_D24X8,
                      targetWidth_, targetHeight_);
  // A stencil is requested only for D24S8. Every other depth format gets a depth-only
  // renderbuffer.
  targetStencil_ = params_.EnableAutoDepthStencil && params_.AutoDepthStencilFormat == D3DFMT_D24S8;
  bool complete = CreateFramebuffer(GL_LINEAR, &colorTexture_, &depthRenderbuffer_, &fbo_);
  // A fresh target is black with the far depth.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 0);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // This code changed GL state behind the shadow, so the cache re-sends everything at the next
  // draw.
  shadow_.valid = false;
  if (complete && g_fillCheckRequested.load()) {
    // The check target draws as plain GL would, its depth buffer always attached.
    complete = CreateFramebuffer(GL_NEAREST, &checkColorTexture_, &checkDepthRenderbuffer_, &checkFbo_);
    // Clears the check framebuffer, which CreateFramebuffer left bound, with the clear values set
    // above. The main framebuffer is then bound again for drawing.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
  }
  return complete;
}

// Creates a single-level colour texture, a depth (or packed depth-stencil) renderbuffer and a
// framebuffer joining them, returning the names through the pointers. The new framebuffer is left
// bound. filter is used when the colour texture is sampled later.
bool GlDevice::CreateFramebuffer(GLint filter, GLuint* color, GLuint* depth, GLuint* fbo) {
  glGenTextures(1, color);
  glBindTexture(GL_TEXTURE_2D, *color);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // Unsized, so that a driver free to choose keeps the rows in the order given (B, G, R, A), the
  // window's own: on Mesa's llvmpipe an unscaled present is then a plain copy of memory.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(targetWidth_),
               static_cast<GLsizei>(targetHeight_), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  // With the packed format, one renderbuffer serves as both the depth and the stencil attachment.
  const bool stencil = targetStencil_ && gl.packedDepthStencil;
  gl.GenRenderbuffers(1, depth);
  gl.BindRenderbuffer(GL_RENDERBUFFER, *depth);
  gl.RenderbufferStorage(GL_RENDERBUFFER, stencil ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24,
                         static_cast<GLsizei>(targetWidth_), static_cast<GLsizei>(targetHeight_));
  gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
  gl.GenFramebuffers(1, fbo);
  gl.BindFramebuffer(GL_FRAMEBUFFER, *fbo);
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, *color, 0);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, *depth);
  if (stencil) gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, *depth);
  return gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Deletes both framebuffers, their attachments and the present program, and does nothing without a
// context. The names are zeroed and presentProgramTried_ is cleared, so CreateTarget can run again
// and the program is rebuilt on the next scaled present.
void GlDevice::DestroyTarget() {
  if (!context_) return;
  if (fbo_) {
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.DeleteFramebuffers(1, &fbo_);
  }
  if (depthRenderbuffer_) gl.DeleteRenderbuffers(1, &depthRenderbuffer_);
  if (colorTexture_) glDeleteTextures(1, &colorTexture_);
  fbo_ = depthRenderbuffer_ = colorTexture_ = 0;
  if (presentProgram_) gl.DeleteProgram(presentProgram_);
  presentProgram_ = 0;
  presentProgramTried_ = false;
  if (checkFbo_) gl.DeleteFramebuffers(1, &checkFbo_);
  if (checkDepthRenderbuffer_) gl.DeleteRenderbuffers(1, &checkDepthRenderbuffer_);
  if (checkColorTexture_) glDeleteTextures(1, &checkColorTexture_);
  checkFbo_ = checkDepthRenderbuffer_ = checkColorTexture_ = 0;
}

// Copies one level of a texture that has GL storage into bits as BGRA. It fails when bits is
// smaller than width × height × 4; a 64×32 level, for example, needs 8192 bytes. Afterwards it
// rebinds the shadow's texture so the cache still matches GL.
bool GlDevice::ReadTextureLevel(Texture* texture, UINT level, ZeroedBlock& bits) {
  if (!texture->glName || !texture->glAllocated || !MakeCurrent()) return false;
  const Texture::Level& l = texture->LevelAt(level);
  if (bits.size() < static_cast<size_t>(l.width) * l.height * 4) return false;
  glBindTexture(GL_TEXTURE_2D, texture->glName);
  glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), GL_BGRA, GL_UNSIGNED_BYTE, bits.data());
  glBindTexture(GL_TEXTURE_2D, shadow_.texture);
  return true;
}

// Forgets the shadowed binding when it names this texture, so a later texture given the recycled
// name is bound again rather than assumed bound.
void GlDevice::OnTextureDestroyed(unsigned glName) {
  if (!glName || !MakeCurrent()) return;
  GLuint name = glName;
  if (shadow_.texture == name) shadow_.texture = 0;
  glDeleteTextures(1, &name);
}

HRESULT GlDevice::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                                IDirect3DSurface9** surface) {
  // Only swap chain 0, mono type and an index below BackBufferCount are accepted. Every call hands
  // out the same surface with one more reference.
  if (!surface || swapChain != 0 || index >= params_.BackBufferCount || type != D3DBACKBUFFER_TYPE_MONO)
    return D3DERR_INVALIDCALL;
  backBuffer_.AddRef();
  *surface = &backBuffer_;
  return D3D_OK;
}

HRESULT GlDevice::GetRenderTarget(DWORD index, IDirect3DSurface9** surface) {
  if (!surface || index != 0) return D3DERR_INVALIDCALL;
  backBuffer_.AddRef();
  *surface = &backBuffer_;
  return D3D_OK;
}

HRESULT GlDevice::GetDepthStencilSurface(IDirect3DSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  // Without an automatic depth-stencil buffer there is no surface to return.
  if (!params_.EnableAutoDepthStencil) return D3DERR_NOTFOUND;
  depthBuffer_.AddRef();
  *surface = &depthBuffer_;
  return D3D_OK;
}

// pixels must already hold width × height × 4 bytes.
void GlDevice::ReadBackBuffer(std::vector<BYTE>& pixels) {
  if (!MakeCurrent()) return;
  gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
  // Row r of the framebuffer is row r of the target: no flip.
  glReadPixels(0, 0, static_cast<GLsizei>(targetWidth_), static_cast<GLsizei>(targetHeight_), GL_BGRA,
               GL_UNSIGNED_BYTE, pixels.data());
  // X8R8G8B8 has no alpha, so each pixel's fourth byte is set to 0xFF whatever the target holds.
  if (params_.BackBufferFormat == D3DFMT_X8R8G8B8)
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0xFF;
}

// Writes the same pixels into the main and the check colour textures so the two stay comparable.
// The shadow's binding is then restored.
void GlDevice::WriteBackBuffer(const std::vector<BYTE>& pixels) {
  if (!MakeCurrent()) return;
  for (GLuint texture : {colorTexture_, checkColorTexture_}) {
    if (!texture) continue;
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(targetWidth_),
                    static_cast<GLsizei>(targetHeight_), GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
  }
  glBindTexture(GL_TEXTURE_2D, shadow_.texture);
}

}  // namespace platform::d3d9
