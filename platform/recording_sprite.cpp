/*
 * Each method builds a RecordedSpriteCall and pushes it before any check, so refused calls appear
 * in calls too. begun follows Begin and End, and OnLostDevice also clears it; each call made in
 * the wrong state adds one to misuse. Draw and SetTransform store the transform then in force, and
 * Draws picks the Draw entries out of calls.
 */
#include "platform/recording_sprite.h"

namespace platform {

RecordingSprite::RecordingSprite() {
  D3DXMatrixIdentity(&transform);
}

// There is no device: the out pointer is set to null so the caller keeps no stale value, and the
// call fails.
HRESULT RecordingSprite::GetDevice(IDirect3DDevice9** device) {
  if (device) *device = nullptr;
  return D3DERR_INVALIDCALL;
}

HRESULT RecordingSprite::GetTransform(D3DXMATRIX* out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = transform;
  return S_OK;
}

HRESULT RecordingSprite::SetTransform(const D3DXMATRIX* m) {
  if (!m) return D3DERR_INVALIDCALL;
  transform = *m;
  RecordedSpriteCall call;
  call.kind = RecordedSpriteCall::kSetTransform;
  call.transform = transform;
  calls.push_back(call);
  return S_OK;
}

HRESULT RecordingSprite::Begin(DWORD flags) {
  RecordedSpriteCall call;
  call.kind = RecordedSpriteCall::kBegin;
  call.flags = flags;
  calls.push_back(call);
  // A second Begin is recorded and counted, and the sprite stays begun.
  if (begun) {
    ++misuse;
    return D3DERR_INVALIDCALL;
  }
  begun = true;
  return S_OK;
}

HRESULT RecordingSprite::Draw(IDirect3DTexture9* texture, const RECT* src, const D3DXVECTOR3* center,
                              const D3DXVECTOR3* position, D3DCOLOR color) {
  RecordedSpriteCall call;
  call.kind = RecordedSpriteCall::kDraw;
  call.texture = texture;
  call.hasSrc = src != nullptr;
  if (src) call.src = *src;
  call.hasCenter = center != nullptr;
  if (center) call.center = *center;
  call.hasPosition = position != nullptr;
  if (position) call.position = *position;
  call.color = color;
  call.transform = transform;
  calls.push_back(call);
  if (!begun) {
    ++misuse;
    return D3DERR_INVALIDCALL;
  }
  // Inside Begin, a null texture fails without counting as misuse.
  return texture ? S_OK : D3DERR_INVALIDCALL;
}

HRESULT RecordingSprite::Flush() {
  RecordedSpriteCall call;
  call.kind = RecordedSpriteCall::kFlush;
  calls.push_back(call);
  if (!begun) {
    ++misuse;
    return D3DERR_INVALIDCALL;
  }
  return S_OK;
}

HRESULT RecordingSprite::End() {
  RecordedSpriteCall call;
  call.kind = RecordedSpriteCall::kEnd;
  calls.push_back(call);
  if (!begun) {
    ++misuse;
    return D3DERR_INVALIDCALL;
  }
  begun = false;
  return S_OK;
}

HRESULT RecordingSprite::OnLostDevice() {
  RecordedSpriteCall call;
  call.kind = RecordedSpriteCall::kLostDevice;
  calls.push_back(call);
  // A lost device ends any Begin without counting misuse, so an End that follows counts as misuse.
  begun = false;
  return S_OK;
}

HRESULT RecordingSprite::OnResetDevice() {
  RecordedSpriteCall call;
  call.kind = RecordedSpriteCall::kResetDevice;
  calls.push_back(call);
  return S_OK;
}

std::vector<RecordedSpriteCall> RecordingSprite::Draws() const {
  std::vector<RecordedSpriteCall> draws;
  for (const RecordedSpriteCall& c : calls) {
    if (c.kind == RecordedSpriteCall::kDraw) draws.push_back(c);
  }
  return draws;
}

}  // namespace platform
