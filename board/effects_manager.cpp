/*
 * Keeps two lists of owned particles, sprites and texts, each added with a position, velocity,
 * acceleration, life, scale, spin, fades and a layer mask. Update steps every particle by the
 * frame time, recomputes its drawn colour from its fades and erases it once its life is spent or,
 * for an animated sprite, once its animation has finished. RenderSprites and RenderTexts draw only
 * the particles whose mask shares a bit with the asked layer, each under its own scale, rotation
 * and translation on the shared sprite. The bank follows the device through the create, lost and
 * destroy calls, and the device kept on create is the one whose blending the render calls switch.
 */
#include "board/effects_manager.h"

#include <algorithm>
#include <new>

#include "board/effects_internal.h"
#include "engine/bitmap_font.h"
#include "engine/shared_sprite.h"
#include "platform/d3dx9.h"

CEffectsManager g_effectsManager;

namespace effects_detail {

// Worked example: 0.5 gives trunc(127.5) = 127, so 0x7F000000; 1.5 is held to 1 and gives
// 0xFF000000.
DWORD AlphaBits(float alpha) {
  // NaN fails both comparisons and reads as 0.
  if (!(alpha > 0.0f)) return 0;
  if (alpha > 1.0f) alpha = 1.0f;
  return (static_cast<DWORD>(static_cast<int>(alpha * 255.0f)) & 0xFF) << 24;
}

const D3DXMATRIX& IdentityMatrix() {
  static const D3DXMATRIX identity = [] {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
  }();
  return identity;
}

}  // namespace effects_detail

using effects_detail::AlphaBits;

namespace {

// Alpha 0..1 of a particle of the given age: the base alpha, faded in over the first fade-in
// seconds and out over the last fade-out seconds of its life.
template <typename P>
float ParticleAlpha(const P& p) {
  // Both fades multiply: with base 1, life 2, fade-in 0.2 and fade-out 0.5, age 0.1 gives 0.5, age
  // 1.0 gives 1 and age 1.75 gives 0.25 / 0.5 = 0.5.
  float alpha = p.baseAlpha;
  if (p.fadeIn > p.age) alpha *= p.age / p.fadeIn;
  if (p.fadeOut > 0.0f && p.fadeOut > p.life - p.age) alpha *= (p.life - p.age) / p.fadeOut;
  return alpha;
}

// Moves, turns and scales a particle by dt seconds and gives its drawn colour (age not yet stepped).
template <typename P>
DWORD StepParticle(P& p, float dt) {
  // Velocity is stepped before position, so the move of this step already uses the accelerated
  // velocity.
  p.vx += dt * p.ax;
  p.vy += dt * p.ay;
  p.x += dt * p.vx;
  p.y += dt * p.vy;
  p.rotation += dt * p.rotationSpeed;
  p.scale += dt * p.scaleSpeed;
  // The alpha byte is replaced by the faded alpha while the red, green and blue of the added
  // colour are kept.
  return AlphaBits(ParticleAlpha(p)) | (p.colour & 0x00FFFFFF);
}

template <typename P>
void SetMotion(P& p, const float* position, const float* acceleration, const float* velocity) {
  // A null pointer stands for a zero vector, so a caller can pass only the parts it needs.
  p.x = position ? position[0] : 0.0f;
  p.y = position ? position[1] : 0.0f;
  p.ax = acceleration ? acceleration[0] : 0.0f;
  p.ay = acceleration ? acceleration[1] : 0.0f;
  p.vx = velocity ? velocity[0] : 0.0f;
  p.vy = velocity ? velocity[1] : 0.0f;
}

template <typename P>
void SetShape(P& p, float life, float scale, float scaleSpeed, float rotation, float rotationSpeed,
              float fadeOut, float fadeIn, DWORD argb, BYTE layerMask) {
  p.colour = argb;
  // The fades scale this base, taken from the colour's top byte: 0x80FFFFFF gives 128 / 255, about
  // 0.5.
  p.baseAlpha = static_cast<float>(argb >> 24) / 255.0f;
  p.life = life;
  p.scale = scale;
  p.scaleSpeed = scaleSpeed;
  p.rotation = rotation;
  p.rotationSpeed = rotationSpeed;
  p.fadeOut = fadeOut;
  p.fadeIn = fadeIn;
  p.layerMask = layerMask;
}

// Appends an owned particle; when the list cannot grow the particle is dropped.
template <typename P>
void Append(std::vector<std::unique_ptr<P>>& list, std::unique_ptr<P> p) {
  // On bad_alloc the list is left unchanged and the particle is freed when p goes out of scope.
  try {
    list.push_back(std::move(p));
  } catch (const std::bad_alloc&) {
  }
}

void SetBlend(IDirect3DDevice9* device, D3DBLEND destination) {
  if (!device) return;
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, destination);
}

void SetParticleTransform(float scale, float rotation, float x, float y) {
  D3DXMATRIX m;
  const D3DXVECTOR2 centre(0.0f, 0.0f);
  const D3DXVECTOR2 translation(x, y);
  // Rotation and scaling are about the origin, so each particle is drawn at (0, 0) and the matrix
  // carries it to (x, y).
  D3DXMatrixAffineTransformation2D(&m, scale, &centre, rotation, &translation);
  g_pSprite->SetTransform(&m);
}

// Walks a particle list in order and calls draw for each particle of the mask, switching to additive
// blending around the run when asked and putting the identity transform back afterwards.
template <typename P, typename Draw>
void RenderList(const std::vector<std::unique_ptr<P>>& list, IDirect3DDevice9* device, BYTE layerMask,
                bool additive, Draw draw) {
  if (list.empty() || !g_pSprite) return;
  bool blendSet = false;
  for (const auto& p : list) {
    if (!(p->layerMask & layerMask)) continue;
    // Additive blending is switched on only once a particle of the mask is found; the flush first
    // sends the draws already batched so they keep the blending they were made with.
    if (additive && !blendSet) {
      g_pSprite->Flush();
      SetBlend(device, D3DBLEND_ONE);
      blendSet = true;
    }
    SetParticleTransform(p->scale, p->rotation, p->x, p->y);
    draw(*p);
  }
  // Every particle set its own transform, so the identity goes back before any later draw on the
  // shared sprite.
  g_pSprite->SetTransform(&effects_detail::IdentityMatrix());
  // The additive run is flushed under its own blending before the usual source-alpha blending
  // returns.
  if (blendSet) {
    g_pSprite->Flush();
    SetBlend(device, D3DBLEND_INVSRCALPHA);
  }
}

}  // namespace

CEffectsManager::CEffectsManager() {
  ResetTrails();
}

CEffectsManager::~CEffectsManager() {
  Clear();
}

int CEffectsManager::LoadMedia(int bankEntry) {
  return m_bank.Load(bankEntry);
}

HRESULT CEffectsManager::OnCreateDevice(IDirect3DDevice9* device) {
  m_device = device;
  m_bank.OnCreateDevice(device);
  return 0;
}

void CEffectsManager::OnLostDevice() {
  m_bank.OnLostDevice();
}

void CEffectsManager::OnDestroyDevice() {
  m_bank.OnDestroyDevice();
}

void CEffectsManager::AddSprite(int animation, bool animate, int startFrame, const float* position,
                                const float* acceleration, const float* velocity, float life, float scale,
                                float scaleSpeed, float rotation, float rotationSpeed, float fadeOut,
                                float fadeIn, DWORD argb, BYTE layerMask) {
  // A failed allocation drops the particle without a sound.
  std::unique_ptr<SpriteParticle> p(new (std::nothrow) SpriteParticle);
  if (!p) return;
  p->animate = animate ? 1 : 0;
  p->sprite.Set(animation, 0, 0);
  p->sprite.frame = startFrame;
  SetMotion(*p, position, acceleration, velocity);
  SetShape(*p, life, scale, scaleSpeed, rotation, rotationSpeed, fadeOut, fadeIn, argb, layerMask);
  Append(m_sprites, std::move(p));
}

void CEffectsManager::AddText(const std::uint16_t* glyphs, int count, int font, const float* position,
                              const float* acceleration, const float* velocity, float life, float scale,
                              float scaleSpeed, float rotation, float rotationSpeed, float fadeOut,
                              float fadeIn, DWORD argb, BYTE layerMask) {
  std::unique_ptr<TextParticle> p(new (std::nothrow) TextParticle);
  if (!p) return;
  // The copy never runs past the glyph buffer, and a null glyph pointer gives an empty text.
  count = std::clamp(count, 0, kTextParticleMaxGlyphs);
  if (!glyphs) count = 0;
  std::copy(glyphs, glyphs + count, p->glyphs);
  p->glyphCount = count;
  p->font = font;
  SetMotion(*p, position, acceleration, velocity);
  SetShape(*p, life, scale, scaleSpeed, rotation, rotationSpeed, fadeOut, fadeIn, argb, layerMask);
  Append(m_texts, std::move(p));
}

void CEffectsManager::Update(float dt) {
  // Newest to oldest, so that removing one leaves the rest of the walk in place.
  for (std::size_t i = m_sprites.size(); i-- > 0;) {
    SpriteParticle& p = *m_sprites[i];
    // The sprite advances first, so an animation that ends this frame removes the particle in this
    // same pass.
    if (p.animate) p.sprite.Advance(m_bank, dt, false);
    p.sprite.colour = StepParticle(p, dt);
    p.age += dt;
    // A life of 0 or less removes the particle on its first update; a life of 1 with steps of 0.5
    // lasts two updates.
    if (p.life <= p.age || p.sprite.finished)
      m_sprites.erase(m_sprites.begin() + static_cast<std::ptrdiff_t>(i));
  }
  for (std::size_t i = m_texts.size(); i-- > 0;) {
    TextParticle& p = *m_texts[i];
    p.colour = StepParticle(p, dt);
    p.age += dt;
    if (p.life <= p.age) m_texts.erase(m_texts.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void CEffectsManager::RenderSprites(BYTE layerMask, bool additive) {
  RenderList(m_sprites, m_device, layerMask, additive, [this](SpriteParticle& p) { p.sprite.Draw(m_bank); });
}

void CEffectsManager::RenderTexts(BYTE layerMask, bool additive) {
  RenderList(m_texts, m_device, layerMask, additive, [](TextParticle& p) {
    // The font index comes from the caller: one outside the four fonts draws nothing.
    constexpr int kFonts = static_cast<int>(sizeof(g_fonts) / sizeof(g_fonts[0]));
    if (p.font < 0 || p.font >= kFonts) return;
    // Drawn at (0, 0) and centred, since the particle's transform already places it.
    g_fonts[p.font].DrawGlyphs(0, 0, p.glyphs, p.glyphCount, p.colour, kFontCentre | kFontTopHalf, nullptr);
  });
}

void CEffectsManager::Clear() {
  m_sprites.clear();
  m_texts.clear();
}
