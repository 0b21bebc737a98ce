// Ribbon trails: textured strips behind a moving point that fade from the head backwards.
#include <cmath>

#include "board/effects_internal.h"
#include "board/effects_manager.h"
#include "engine/shared_sprite.h"
#include "platform/d3dx9.h"

using effects_detail::AlphaBits;

namespace {

// Each of the 30 slots keeps 15 points, head first, with an alpha per point: PushTrailPoint moves
// the head and, when the slot's timer has run out, shifts the history back one place; UpdateTrails
// runs the timer down and fades the lit points, retiring a slot once none is lit;
// BuildTrailVertices and RenderTrails turn each active slot into a strip of quads. The alpha value
// -0.01 marks a point that has never been set, so it is neither faded nor drawn.
constexpr float kUnsetAlpha = -0.01f;

struct Vec2 {
  float x, y;
};

// The unit vector from a to b; a zero-length (or non-finite) step gives the zero vector, so the
// segment's corners collapse onto its points instead of turning into NaN.
Vec2 UnitStep(const float* a, const float* b) {
  const float dx = b[0] - a[0];
  const float dy = b[1] - a[1];
  const float length = std::sqrt(dx * dx + dy * dy);
  // The negated comparison also catches a NaN length, which fails every comparison.
  if (!(length > 0.0f) || !std::isfinite(length)) return {0.0f, 0.0f};
  return {dx / length, dy / length};
}

TrailVertex MakeVertex(float x, float y, DWORD alphaBits, float u, float v) {
  // The vertex is white, with the alpha taken from the bits AlphaBits supplies, so the texture
  // supplies the colour; z 0 and rhw 1 suit pre-transformed screen coordinates.
  return TrailVertex{x, y, 0.0f, 1.0f, alphaBits | 0x00FFFFFF, u, v};
}

}  // namespace

void CEffectsManager::ResetTrails() {
  for (TrailSlot& t : m_trails) {
    // Resetting the whole slot also clears active; the alphas are then marked unset, since a
    // default TrailSlot holds zeros.
    t = TrailSlot{};
    for (float& a : t.alpha) a = kUnsetAlpha;
  }
}

int CEffectsManager::StartTrail(int column, float pointsPerSecond, float fadePerSecond) {
  for (int i = 0; i < kTrailSlots; ++i) {
    TrailSlot& t = m_trails[i];
    // The first free slot is taken, so slot numbers are reused as soon as a trail dies.
    if (t.active) continue;
    t.pointTimer = 0.0f;
    t.pointRate = pointsPerSecond;
    t.fadeRate = fadePerSecond;
    t.column = static_cast<float>(column);
    t.active = 1;
    // Old points are only marked unset, not cleared, so nothing of the previous trail is drawn.
    for (float& a : t.alpha) a = kUnsetAlpha;
    return i;
  }
  return -1;
}

void CEffectsManager::PushTrailPoint(int slot, float x, float y, float halfWidth) {
  if (slot < 0 || slot >= kTrailSlots) return;
  TrailSlot& t = m_trails[slot];
  // The half width applies to the whole strip, not to each point.
  t.halfWidth = halfWidth;
  t.alpha[0] = 1.0f;
  t.points[0][0] = x;
  t.points[0][1] = y;
  // On the first push point 1 is seeded at the head with alpha 0. With the timer at 0 the shift
  // follows at once: pushing (10, 20) leaves points 0 and 1 at (10, 20) with alpha 1 and point 2
  // there with alpha 0, so the first segments have zero length.
  if (t.alpha[1] < 0.0f) {
    t.alpha[1] = 0.0f;
    t.points[1][0] = x;
    t.points[1][1] = y;
  }
  // Between shifts only the head moves, so the newest segment stretches as the point moves on.
  if (t.pointTimer <= 0.0f) {
    for (int i = kTrailPoints - 1; i > 0; --i) {
      t.points[i][0] = t.points[i - 1][0];
      t.points[i][1] = t.points[i - 1][1];
      t.alpha[i] = t.alpha[i - 1];
    }
    t.pointTimer = 1.0f;
    t.alpha[0] = 1.0f;
    t.points[0][0] = x;
    t.points[0][1] = y;
  }
}

void CEffectsManager::UpdateTrails(float dt, float /*time*/) {
  for (TrailSlot& t : m_trails) {
    if (!t.active) continue;
    // At 10 points per second the timer of 1.0 runs out after 0.1 seconds, and the next push then
    // leaves a point behind.
    t.pointTimer -= dt * t.pointRate;
    bool anyLit = false;
    for (float& a : t.alpha) {
      // Only points still lit fade; unset and fully faded points are left alone.
      if (a > 0.0f) {
        anyLit = true;
        a -= dt * t.fadeRate;
        if (a < 0.0f) a = 0.0f;
      }
    }
    // A point that reaches 0 during this update still counts as lit, so the slot stops one update
    // later, unless a push relights the head first.
    if (!anyLit) t.active = 0;
  }
}

int CEffectsManager::BuildTrailVertices(int slot, TrailVertex* out) const {
  if (slot < 0 || slot >= kTrailSlots) return 0;
  const TrailSlot& t = m_trails[slot];
  if (!t.active) return 0;
  // Counts the leading lit points, at most 13; segment i joins point i to point i + 1, so the last
  // segment can end at a point of alpha 0 and fade out there.
  int n = 0;
  while (n < kTrailMaxDrawnSegments && t.alpha[n] > 0.0f) ++n;
  const float w = t.halfWidth;
  // The slot's column picks one sixteenth of the texture's width.
  const float uLeft = t.column / 16.0f;
  const float uRight = t.column / 16.0f + 1.0f / 16.0f;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    const float* p0 = t.points[i];
    const float* p1 = t.points[i + 1];
    const Vec2 u = UnitStep(p0, p1);
    // The far end takes the next segment's direction so neighbouring quads meet, except on the
    // last two segments, which use their own.
    const Vec2 u2 = i < n - 2 ? UnitStep(p1, t.points[i + 2]) : u;
    // Perpendicular p(v) = (v.y, -v.x).
    const Vec2 n0 = {u.y, -u.x};
    const Vec2 n1 = {u2.y, -u2.x};
    const DWORD a0 = AlphaBits(t.alpha[i]);
    const DWORD a1 = AlphaBits(t.alpha[i + 1]);
    // The v range 0.001 to 0.249 keeps to the top quarter of the texture.
    const TrailVertex A = MakeVertex(p0[0] - w * n0.x, p0[1] - w * n0.y, a0, uLeft, 0.001f);
    const TrailVertex B = MakeVertex(p0[0] + w * n0.x, p0[1] + w * n0.y, a0, uRight, 0.001f);
    const TrailVertex C = MakeVertex(p1[0] - w * n1.x, p1[1] - w * n1.y, a1, uLeft, 0.249f);
    const TrailVertex D = MakeVertex(p1[0] + w * n1.x, p1[1] + w * n1.y, a1, uRight, 0.249f);
    // Two triangles per segment, A-B-C and B-C-D, six vertices each time.
    out[count++] = A;
    out[count++] = B;
    out[count++] = C;
    out[count++] = B;
    out[count++] = C;
    out[count++] = D;
  }
  return count;
}

void CEffectsManager::RenderTrails() {
  if (!m_device) return;
  // Flushing first draws any queued sprites before the blend state and vertex format change under
  // them.
  if (g_pSprite) g_pSprite->Flush();
  m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  // Source alpha added onto the destination, so overlapping trails brighten.
  m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  m_device->SetFVF(kTrailVertexFvf);
  m_device->SetTexture(0, m_bank.Textures().GetTexture(0));
  // Holds the most one slot can produce, 13 segments of 6 vertices; the same buffer is reused for
  // each slot.
  TrailVertex vertices[kTrailMaxDrawnSegments * 6];
  for (int slot = 0; slot < kTrailSlots; ++slot) {
    const int count = BuildTrailVertices(slot, vertices);
    if (count > 0) {
      // Three vertices per triangle, so 6 vertices per segment give 2 triangles.
      m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(count / 3), vertices,
                                sizeof(TrailVertex));
    }
  }
  // Only the destination blend is put back; the source blend stays at source alpha.
  m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}
