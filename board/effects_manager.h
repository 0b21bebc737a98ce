// The program's one pool of short-lived visual effects: sprite particles (an animation of the
// effects sprite bank moved, scaled, turned and faded over a life time), glyph-text particles,
// 30 ribbon trails that follow a moving point, and the burst presets that fire fixed recipes of
// sprite particles. The frame move advances the pool once per frame; each drawing owner draws the
// particles of its own layers (bit masks) where its drawing order wants them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/sprite_bank.h"
#include "engine/sprite_instance.h"
#include "platform/d3d9.h"
#include "platform/wintypes.h"

// Layers fixed by the program: the board draws 0x01 normally and 0x20 additively, the background
// object 0x02 normally and 0x04 additively; some presets put particles on 0x20 and 0x08.
constexpr BYTE kEffectsLayerBoard = 0x01;
constexpr BYTE kEffectsLayerBackNormal = 0x02;
constexpr BYTE kEffectsLayerBackAdditive = 0x04;
constexpr BYTE kEffectsLayerDebris = 0x08;
constexpr BYTE kEffectsLayerBoardAdditive = 0x20;

struct SpriteParticle {
  float x = 0.0f, y = 0.0f;    // screen pixels
  float vx = 0.0f, vy = 0.0f;  // pixels per second
  float rotation = 0.0f;       // radians
  float rotationSpeed = 0.0f;  // radians per second
  DWORD colour = 0xFFFFFFFF;   // RGB drawn; its alpha byte is the base alpha
  float life = 2.0f;           // seconds
  float fadeOut = 0.0f;
  float fadeIn = 0.0f;
  float ax = 0.0f, ay = 1000.0f;  // pixels per second squared (always replaced on adding)
  float scale = 1.0f;
  float scaleSpeed = 0.0f;  // per second
  BYTE animate = 0;         // advance the sprite's animation
  BYTE layerMask = 1;
  CSpriteInstance sprite;  // the animation at (0, 0); its colour is the drawn colour
  float age = 0.0f;
  float baseAlpha = 1.0f;  // 0..1
};

constexpr int kTextParticleMaxGlyphs = 50;

struct TextParticle {
  float x = 0.0f, y = 0.0f;
  float vx = 0.0f, vy = 0.0f;
  float rotation = 0.0f, rotationSpeed = 0.0f;
  float life = 2.0f;
  float fadeOut = 0.0f, fadeIn = 0.0f;
  float ax = 0.0f, ay = 1000.0f;
  float scale = 1.0f;
  float scaleSpeed = 0.0f;
  std::uint16_t glyphs[kTextParticleMaxGlyphs] = {};  // glyph-index text
  int glyphCount = 0;
  int font = 0;               // index into g_fonts
  DWORD colour = 0xFFFFFFFF;  // RGB as given; the alpha byte becomes the drawn alpha on each update
  BYTE layerMask = 1;
  float age = 0.0f;
  float baseAlpha = 1.0f;
};

constexpr int kTrailSlots = 30;
constexpr int kTrailPoints = 15;
constexpr int kTrailMaxDrawnSegments = 13;

struct TrailSlot {
  int active = 0;
  float points[kTrailPoints][2] = {};  // 0 is the head, 1..14 older positions
  float alpha[kTrailPoints] = {};      // 0..1; -0.01 marks a point never set
  float halfWidth = 0.0f;
  float pointTimer = 0.0f;  // a new point is left behind when it has run down to 0 or below
  float pointRate = 0.0f;   // points per second
  float fadeRate = 0.0f;    // alpha removed per second
  float column = 0.0f;      // texture column 0..15
};

// Pre-transformed, coloured, textured vertex (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1).
struct TrailVertex {
  float x, y, z, rhw;
  DWORD colour;
  float u, v;
};
constexpr DWORD kTrailVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
static_assert(sizeof(TrailVertex) == 28, "trail vertices are 28 bytes");

class CEffectsManager {
 public:
  CEffectsManager();
  ~CEffectsManager();
  CEffectsManager(const CEffectsManager&) = delete;
  CEffectsManager& operator=(const CEffectsManager&) = delete;

  // Loads the effects sprite bank from media.sfp entry `bankEntry`; the bank's result.
  int LoadMedia(int bankEntry);
  // Stores the device and hands it to the bank; 0. Also the device-reset hook.
  HRESULT OnCreateDevice(IDirect3DDevice9* device);
  void OnLostDevice();
  // The bank's device-destroyed hook (the bank's textures go).
  void OnDestroyDevice();

  // Appends a sprite particle. Null position, acceleration or velocity mean (0, 0).
  void AddSprite(int animation, bool animate, int startFrame, const float* position,
                 const float* acceleration, const float* velocity, float life, float scale, float scaleSpeed,
                 float rotation, float rotationSpeed, float fadeOut, float fadeIn, DWORD argb,
                 BYTE layerMask);
  // Appends a text particle of at most 50 glyphs.
  void AddText(const std::uint16_t* glyphs, int count, int font, const float* position,
               const float* acceleration, const float* velocity, float life, float scale, float scaleSpeed,
               float rotation, float rotationSpeed, float fadeOut, float fadeIn, DWORD argb, BYTE layerMask);
  // Advances, fades and retires every particle.
  void Update(float dt);
  // Draws the particles whose layer mask shares a bit with layerMask.
  void RenderSprites(BYTE layerMask, bool additive);
  void RenderTexts(BYTE layerMask, bool additive);
  // Deletes every sprite and text particle; the trails run on.
  void Clear();

  // Trails. ResetTrails stops every trail, as a new manager starts them. StartTrail gives the slot,
  // or -1 when all 30 are busy.
  void ResetTrails();
  int StartTrail(int column, float pointsPerSecond, float fadePerSecond);
  void PushTrailPoint(int slot, float x, float y, float halfWidth);
  void UpdateTrails(float dt, float time);
  void RenderTrails();
  // The vertices RenderTrails draws for one slot: 6 per segment, none for an inactive slot.
  int BuildTrailVertices(int slot, TrailVertex* out) const;

  // Burst presets.
  void BurstStar(float x, float y, DWORD colour, BYTE layer);
  void BurstRadial(float x, float y, DWORD colour, float size, int count, BYTE layer);
  void BurstFlash(float x, float y, DWORD colour, float size, BYTE layer);
  void BurstRing(float x, float y, DWORD colour, float radius, int count, BYTE layer);
  void BurstExplosion(float x, float y, float scale, BYTE layer);
  void BurstPuff(float x, float y, BYTE layer);
  void BurstFirework(float x, float y, BYTE layer);
  void BurstHit(float x, float y, DWORD colour, int unused);
  // The twinkle over a hovered menu item or map button: random colour, at a random point within
  // 0.7 of `radius` from (x, y).
  void Sparkle(float x, float y, float radius, BYTE layer);

  // Read access for the drawing owners' tests and tools.
  const std::vector<std::unique_ptr<SpriteParticle>>& SpriteParticles() const { return m_sprites; }
  const std::vector<std::unique_ptr<TextParticle>>& TextParticles() const { return m_texts; }
  const TrailSlot& Trail(int slot) const { return m_trails[slot]; }
  CSpriteBank& Bank() { return m_bank; }
  const CSpriteBank& Bank() const { return m_bank; }

 private:
  IDirect3DDevice9* m_device = nullptr;
  std::vector<std::unique_ptr<SpriteParticle>> m_sprites;  // oldest first
  std::vector<std::unique_ptr<TextParticle>> m_texts;      // oldest first
  CSpriteBank m_bank;
  TrailSlot m_trails[kTrailSlots];
};

extern CEffectsManager g_effectsManager;
