// A sprite for tests: implements ID3DXSprite without a device and records every call, with the
// sprite transform in force at each Draw, so that layout code can be checked without drawing.
#pragma once

#include <vector>

#include "platform/d3dx9sprite.h"

namespace platform {

struct RecordedSpriteCall {
  enum Kind { kBegin, kDraw, kFlush, kEnd, kSetTransform, kLostDevice, kResetDevice };
  Kind kind = kDraw;
  DWORD flags = 0;                       // kBegin
  IDirect3DTexture9* texture = nullptr;  // kDraw (not referenced)
  bool hasSrc = false;                   // kDraw: src and whether it was given
  RECT src{};
  bool hasCenter = false;
  D3DXVECTOR3 center{0, 0, 0};
  bool hasPosition = false;
  D3DXVECTOR3 position{0, 0, 0};
  D3DCOLOR color = 0;
  D3DXMATRIX transform{};  // kDraw and kSetTransform: the transform now in force
};

class RecordingSprite final : public ID3DXSprite {
 public:
  RecordingSprite();

  // Reference counting is recorded but never deletes: the test owns the object.
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return refs > 0 ? --refs : 0; }

  HRESULT GetDevice(IDirect3DDevice9** device) override;  // D3DERR_INVALIDCALL: there is no device
  HRESULT GetTransform(D3DXMATRIX* transform) override;
  HRESULT SetTransform(const D3DXMATRIX* transform) override;
  HRESULT Begin(DWORD flags) override;
  HRESULT Draw(IDirect3DTexture9* texture, const RECT* src, const D3DXVECTOR3* center,
               const D3DXVECTOR3* position, D3DCOLOR color) override;
  HRESULT Flush() override;
  HRESULT End() override;
  HRESULT OnLostDevice() override;
  HRESULT OnResetDevice() override;

  // The recorded Draw calls only, in order.
  std::vector<RecordedSpriteCall> Draws() const;
  // Forgets the recorded calls (the transform and begun state stay).
  void Clear() { calls.clear(); }

  std::vector<RecordedSpriteCall> calls;
  D3DXMATRIX transform;
  bool begun = false;
  ULONG refs = 1;
  // Misuse seen (Draw or Flush outside Begin/End, Begin twice, End without Begin); such calls
  // are still recorded and fail as the real sprite's do.
  int misuse = 0;
};

}  // namespace platform
