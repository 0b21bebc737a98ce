// Memory-backed Direct3D 9 resources shared by the OpenGL device and the recording device:
// textures with a system-memory copy of every level, vertex and index buffers, vertex
// declarations. Nothing here touches GL; the OpenGL device uploads dirty texture levels itself, and
// may drop a managed texture's copy once the driver holds the pixels (a later lock reads them back).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/d3d9.h"
#include "platform/zeroed_block.h"

namespace platform::d3d9 {

// Implemented by the device that made a resource: hears when a texture goes away (to free its GL
// name) and counts default-pool resources (Reset fails while any exists, as in Direct3D).
class ResourceOwner {
 public:
  virtual void OnTextureDestroyed(unsigned glName) = 0;
  virtual void OnDefaultPoolResource(bool created) = 0;
  // Fills a level whose system-memory copy was dropped with the pixels the driver holds; false
  // when they cannot be read back (the window is gone, say).
  virtual bool ReadTextureLevel(class Texture* texture, UINT level, ZeroedBlock& bits) = 0;

 protected:
  ~ResourceOwner() = default;
};

// Bytes per texel of the texture formats this layer creates (0 when unsupported).
UINT TextureFormatSize(D3DFORMAT format);
// Bytes per index of an index format (0 when unsupported).
UINT IndexFormatSize(D3DFORMAT format);
// Number of vertices a draw of primitiveCount primitives of this type reads (0 for a bad type).
std::uint64_t VertexCountFor(D3DPRIMITIVETYPE type, UINT primitiveCount);

// Reference counting of an object made by a device. The public count holds a reference on the
// device; the device's own bindings (SetTexture, SetStreamSource, ...) hold internal references
// that keep the object alive but not the device, so releasing everything frees everything.
template <class Iface>
class DeviceChild : public Iface {
 public:
  ULONG AddRef() override {
    if (refs_++ == 0) device_->AddRef();
    return refs_;
  }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) {
      IDirect3DDevice9* device = device_;
      if (binds_ == 0) delete this;
      device->Release();
    }
    return left;
  }
  HRESULT GetDevice(IDirect3DDevice9** device) override {
    if (!device) return D3DERR_INVALIDCALL;
    device_->AddRef();
    *device = device_;
    return D3D_OK;
  }
  void Bind() { ++binds_; }
  void Unbind() {
    if (--binds_ == 0 && refs_ == 0) delete this;
  }

 protected:
  explicit DeviceChild(IDirect3DDevice9* device) : device_(device) { device_->AddRef(); }
  ~DeviceChild() override = default;

  IDirect3DDevice9* device_;
  ULONG refs_ = 1;
  ULONG binds_ = 0;
};

class Texture;

// A level of a texture seen as a surface. It shares the texture's reference count.
class TextureSurface final : public IDirect3DSurface9 {
 public:
  TextureSurface(Texture* texture, UINT level) : texture_(texture), level_(level) {}
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice9** device) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;
  ~TextureSurface() override = default;

 private:
  Texture* texture_;
  UINT level_;
};

class Texture final : public DeviceChild<IDirect3DTexture9> {
 public:
  struct Level {
    UINT width = 0, height = 0, pitch = 0;
    ZeroedBlock bits;
    bool locked = false;
  };

  // levels 0 makes the full chain down to 1 by 1. The texture holds a reference on the device.
  // Throws std::bad_alloc when its levels' memory cannot be had.
  Texture(IDirect3DDevice9* device, ResourceOwner* owner, UINT width, UINT height, UINT levels, DWORD usage,
          D3DFORMAT format, D3DPOOL pool);

  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD GetLevelCount() override { return static_cast<DWORD>(levels_.size()); }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;

  // Drops the system-memory copy of every level that is neither locked nor waiting for upload.
  // Only for managed textures, whose pixels the device keeps; a later lock reads the level back.
  void DropSystemCopy();
  bool HasSystemCopy(UINT level) const { return !levels_[level].bits.empty(); }

  D3DFORMAT Format() const { return format_; }
  D3DPOOL Pool() const { return pool_; }
  DWORD Usage() const { return usage_; }
  const Level& LevelAt(UINT i) const { return levels_[i]; }
  UINT LevelCountU() const { return static_cast<UINT>(levels_.size()); }

  // GL bookkeeping for the OpenGL device (unused by the recording device).
  unsigned glName = 0;
  std::uint32_t dirtyLevels = 0;                           // bit i: level i changed since its last upload
  bool glAllocated = false;                                // every level has storage in GL
  int glMin = -1, glMag = -1, glWrapS = -1, glWrapT = -1;  // sampler values last set on the GL object
  // Records whether level i, as just uploaded, has alpha 255 everywhere.
  void NoteLevelOpacity(UINT i);
  // Every texel of every level has alpha 255 (or the format has none), as last uploaded.
  bool Opaque() const;
  // Every texel of level 0 from (x0, y0) to (x1, y1), both included, has alpha 255 (opaque) or 0,
  // and the texture has no other level (known for 4 by 4 tiles of it as last uploaded).
  bool AreaIs(int x0, int y0, int x1, int y1, bool opaque) const;

 private:
  ~Texture() override;
  void MakeLevels(UINT width, UINT height, UINT levels);

  ResourceOwner* owner_;
  DWORD usage_;
  D3DFORMAT format_;
  D3DPOOL pool_;
  std::vector<Level> levels_;
  std::vector<std::unique_ptr<TextureSurface>> surfaces_;
  std::vector<DWORD> lockFlags_;
  std::uint32_t opaqueLevels_ = 0;  // bit i: level i's upload was fully opaque
  static constexpr UINT kAlphaTile = 4;
  static constexpr std::uint8_t kTileOpaque = 1, kTileClear = 2;
  std::vector<std::uint8_t> alphaTiles_;  // level 0's tiles, row by row: kTileOpaque, kTileClear
  UINT tilesAcross_ = 0;
};

// A surface that belongs to the device itself (back buffer, depth buffer): it shares the
// device's reference count. Locking hands out a system-memory copy; the hooks let a device fill
// it from, and write it back to, wherever the pixels really live.
class DeviceSurface final : public IDirect3DSurface9 {
 public:
  // copyOnlyWhileLocked: the copy exists only while the surface is locked (for a device that keeps
  // the pixels itself).
  DeviceSurface(IDirect3DDevice9* device, D3DFORMAT format, DWORD usage, UINT width, UINT height,
                bool lockable, bool copyOnlyWhileLocked = false);
  ~DeviceSurface() override = default;
  ULONG AddRef() override { return device_->AddRef(); }
  ULONG Release() override { return device_->Release(); }
  HRESULT GetDevice(IDirect3DDevice9** device) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;

  void Resize(D3DFORMAT format, UINT width, UINT height);
  std::vector<BYTE>& Pixels() { return pixels_; }  // 4 bytes per pixel, rows top-down
  UINT Width() const { return width_; }
  UINT Height() const { return height_; }
  bool Locked() const { return locked_; }

  std::function<void(std::vector<BYTE>&)> onLock;          // fill the copy before a lock
  std::function<void(const std::vector<BYTE>&)> onUnlock;  // after a lock that could write

 private:
  IDirect3DDevice9* device_;
  D3DFORMAT format_;
  DWORD usage_;
  UINT width_, height_;
  bool lockable_;
  bool copyWhileLockedOnly_ = false;
  bool locked_ = false;
  DWORD lockFlags_ = 0;
  std::vector<BYTE> pixels_;
};

// Vertex or index data in system memory; the device reads it directly when drawing.
class BufferData {
 public:
  BufferData(UINT length) : bytes_(length) {}
  HRESULT Lock(UINT offset, UINT size, void** data);
  HRESULT Unlock();
  const BYTE* Data() const { return bytes_.data(); }
  UINT Size() const { return static_cast<UINT>(bytes_.size()); }
  int LockCount() const { return locks_; }

 private:
  std::vector<BYTE> bytes_;
  int locks_ = 0;
};

class VertexBuffer final : public DeviceChild<IDirect3DVertexBuffer9> {
 public:
  VertexBuffer(IDirect3DDevice9* device, ResourceOwner* owner, UINT length, DWORD usage, DWORD fvf,
               D3DPOOL pool);
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
  HRESULT Unlock() override { return data_.Unlock(); }
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

  const BufferData& Data() const { return data_; }
  D3DPOOL Pool() const { return pool_; }

 private:
  ~VertexBuffer() override;
  ResourceOwner* owner_;
  BufferData data_;
  DWORD usage_, fvf_;
  D3DPOOL pool_;
};

class IndexBuffer final : public DeviceChild<IDirect3DIndexBuffer9> {
 public:
  IndexBuffer(IDirect3DDevice9* device, ResourceOwner* owner, UINT length, DWORD usage, D3DFORMAT format,
              D3DPOOL pool);
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
  HRESULT Unlock() override { return data_.Unlock(); }
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;

  const BufferData& Data() const { return data_; }

  D3DFORMAT Format() const { return format_; }
  D3DPOOL Pool() const { return pool_; }

 private:
  ~IndexBuffer() override;
  ResourceOwner* owner_;
  BufferData data_;
  DWORD usage_;
  D3DFORMAT format_;
  D3DPOOL pool_;
};

class VertexDeclaration final : public DeviceChild<IDirect3DVertexDeclaration9> {
 public:
  VertexDeclaration(IDirect3DDevice9* device, std::vector<D3DVERTEXELEMENT9> elements);
  HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) override;

  // Elements without the end marker.
  const std::vector<D3DVERTEXELEMENT9>& Elements() const { return elements_; }
  // The element of this usage and index, or null.
  const D3DVERTEXELEMENT9* Find(BYTE usage, BYTE usageIndex) const;

 private:
  ~VertexDeclaration() override = default;
  std::vector<D3DVERTEXELEMENT9> elements_;
};

// Reads a declaration up to its end marker; false when it is malformed (unknown type, stream
// beyond the supported ones, no end within 64 elements).
bool ParseDeclaration(const D3DVERTEXELEMENT9* elements, std::vector<D3DVERTEXELEMENT9>* out);
// Bytes of one element of a declaration type (0 for unknown).
UINT DeclTypeSize(BYTE type);

// Checks a texture creation request; D3D_OK or the error CreateTexture returns.
HRESULT ValidateTextureRequest(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                               D3DPOOL pool, UINT maxSize);

}  // namespace platform::d3d9
