// Memory-backed textures, buffers and declarations of the Direct3D 9 layer.
#include "platform/d3d9_resources.h"

#include <algorithm>

#include "platform/fill_shortcuts.h"

namespace platform {

// Sums the bytes of one vertex from the FVF bits: the position type, then 12 for a normal, 4 each
// for point size, diffuse and specular, then each texture set. An unknown position type or more
// than 8 texture sets gives 0. Example: XYZ | NORMAL | DIFFUSE with one two-float set is 12 + 12 +
// 4 + 8 = 36.
UINT FvfVertexSize(DWORD fvf) {
  UINT size = 0;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ:
      size = 12;
      break;
    case D3DFVF_XYZRHW:
      size = 16;
      break;
    // Each blend weight adds one float to the 12-byte position, so B1 through B5 run from 16 to 32
    // bytes.
    case D3DFVF_XYZB1:
      size = 16;
      break;
    case D3DFVF_XYZB2:
      size = 20;
      break;
    case D3DFVF_XYZB3:
      size = 24;
      break;
    case D3DFVF_XYZB4:
      size = 28;
      break;
    case D3DFVF_XYZB5:
      size = 32;
      break;
    case D3DFVF_XYZW:
      size = 16;
      break;
    // A position of 0 means the vertex has no position, which is allowed and adds nothing.
    case 0:
      break;
    default:
      return 0;
  }
  if (fvf & D3DFVF_NORMAL) size += 12;
  if (fvf & D3DFVF_PSIZE) size += 4;
  if (fvf & D3DFVF_DIFFUSE) size += 4;
  if (fvf & D3DFVF_SPECULAR) size += 4;
  UINT texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  // The count field holds up to 15, but the size bits give two bits per set from bit 16. A ninth
  // set would need bits past the 32-bit DWORD.
  if (texCount > 8) return 0;
  for (UINT i = 0; i < texCount; ++i) {
    // D3DFVF_TEXCOORDSIZEn: two bits per set from bit 16; 0 = 2 floats, 1 = 3, 2 = 4, 3 = 1.
    static constexpr UINT kFloats[4] = {2, 3, 4, 1};
    // Example: set 1 with bits 18–19 equal to 1 is 3 floats, which adds 12 bytes.
    size += 4 * kFloats[(fvf >> (16 + 2 * i)) & 3];
  }
  return size;
}

}  // namespace platform

namespace platform::d3d9 {

// Only the two 32-bit ARGB/XRGB formats are supported. Zero marks any other format, and
// ValidateTextureRequest rejects a format on that zero.
UINT TextureFormatSize(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
      return 4;
    default:
      return 0;
  }
}

// Bytes per index. Zero marks a format that is not an index format.
UINT IndexFormatSize(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_INDEX16:
      return 2;
    case D3DFMT_INDEX32:
      return 4;
    default:
      return 0;
  }
}

// The count is kept in 64 bits so 2n, 3n, n + 1 and n + 2 cannot wrap for large primitive counts.
// Example: a strip of 10 triangles needs 12 vertices. An unknown type gives 0.
std::uint64_t VertexCountFor(D3DPRIMITIVETYPE type, UINT primitiveCount) {
  std::uint64_t n = primitiveCount;
  switch (type) {
    case D3DPT_POINTLIST:
      return n;
    case D3DPT_LINELIST:
      return 2 * n;
    case D3DPT_LINESTRIP:
      return n + 1;
    case D3DPT_TRIANGLELIST:
      return 3 * n;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
      return n + 2;
  }
  return 0;
}

// Refuses a texture the memory-backed Texture cannot be: a zero or oversized side, an unknown
// pool, render-target or depth usage, dynamic in the managed pool, an unsupported format, or more
// levels than the full mip chain. Levels of 0 passes, and MakeLevels reads it as the full chain.
HRESULT ValidateTextureRequest(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                               D3DPOOL pool, UINT maxSize) {
  if (width == 0 || height == 0 || width > maxSize || height > maxSize) return D3DERR_INVALIDCALL;
  if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED && pool != D3DPOOL_SYSTEMMEM &&
      pool != D3DPOOL_SCRATCH)
    return D3DERR_INVALIDCALL;
  if ((usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0) return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
  if (TextureFormatSize(format) == 0) return D3DERR_INVALIDCALL;
  UINT chain = 1;
  // Counts the halvings of the longer side down to 1. Example: 256×64 gives 256, 128, …, 1, so
  // chain is 9.
  for (UINT s = std::max(width, height); s > 1; s >>= 1) ++chain;
  if (levels > chain) return D3DERR_INVALIDCALL;
  return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Texture

Texture::Texture(IDirect3DDevice9* device, ResourceOwner* owner, UINT width, UINT height, UINT levels,
                 DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : DeviceChild(device), owner_(owner), usage_(usage), format_(format), pool_(pool) {
  try {
    // MakeLevels allocates every level, so it can throw. The catch below undoes the device
    // reference before the exception leaves the constructor.
    MakeLevels(width, height, levels);
  } catch (...) {
    device_->Release();  // the reference the texture took: no texture holds it
    throw;
  }
  // Counted once made: a texture that could not be made is never destroyed, and never uncounted.
  if (pool_ == D3DPOOL_DEFAULT) owner_->OnDefaultPoolResource(true);
}

// Builds each mip level with its own zeroed system copy, plus a TextureSurface that refers back to
// the level by index. Each level halves both sides and stops at 1. Example: 100×30 gives 50×15,
// 25×7, 12×3, 6×1, 3×1, 1×1.
void Texture::MakeLevels(UINT width, UINT height, UINT levels) {
  UINT chain = 1;
  for (UINT s = std::max(width, height); s > 1; s >>= 1) ++chain;
  // A levels value of 0 or more than the chain both give the full chain, so a caller may pass 0
  // for all levels.
  if (levels == 0 || levels > chain) levels = chain;
  UINT texel = TextureFormatSize(format_);
  levels_.resize(levels);
  for (UINT i = 0; i < levels; ++i) {
    Level& l = levels_[i];
    l.width = std::max(1u, width >> i);
    l.height = std::max(1u, height >> i);
    // The pitch is the tight row size with no padding. Other code relies on this, such as
    // NoteLevelOpacity stepping rows by width * 4.
    l.pitch = l.width * texel;
    l.bits = ZeroedBlock(static_cast<size_t>(l.pitch) * l.height);
    surfaces_.push_back(std::make_unique<TextureSurface>(this, i));
  }
  lockFlags_.assign(levels, 0);
  // Every level starts dirty, so each one is uploaded at least once. The 32 case avoids a shift by
  // 32, and levels past 31 have no dirty bit.
  dirtyLevels = levels >= 32 ? 0xFFFFFFFFu : ((1u << levels) - 1);
}

Texture::~Texture() {
  // Mirrors the constructor: the owner learns the GL name is gone, and only a default-pool texture
  // is uncounted.
  owner_->OnTextureDestroyed(glName);
  if (pool_ == D3DPOOL_DEFAULT) owner_->OnDefaultPoolResource(false);
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (!desc || level >= levels_.size()) return D3DERR_INVALIDCALL;
  desc->Format = format_;
  desc->Type = D3DRTYPE_SURFACE;
  desc->Usage = usage_;
  desc->Pool = pool_;
  desc->MultiSampleType = D3DMULTISAMPLE_NONE;
  desc->MultiSampleQuality = 0;
  desc->Width = levels_[level].width;
  desc->Height = levels_[level].height;
  return D3D_OK;
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) {
  if (!surface || level >= levels_.size()) return D3DERR_INVALIDCALL;
  // The surface forwards its reference count to the texture, so handing it out means adding a
  // reference to the texture. The caller's Release on the surface then balances this.
  AddRef();
  *surface = surfaces_[level].get();
  return D3D_OK;
}

// Returns a pointer into the level's system copy. Only one lock per level may be open, and the
// flags are kept so UnlockRect can tell whether the level changed.
HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (!locked || level >= levels_.size()) return D3DERR_INVALIDCALL;
  // Like Direct3D, a default-pool texture is lockable only when it was made dynamic.
  if (pool_ == D3DPOOL_DEFAULT && !(usage_ & D3DUSAGE_DYNAMIC)) return D3DERR_INVALIDCALL;
  Level& l = levels_[level];
  if (l.locked) return D3DERR_INVALIDCALL;
  if (l.bits.empty()) {
    // The driver holds the only copy: a lock that cannot read it back fails rather than hand out
    // zeros, which a write lock would then upload over the texture.
    l.bits = ZeroedBlock(static_cast<size_t>(l.pitch) * l.height);
    if (!owner_->ReadTextureLevel(this, level, l.bits)) {
      l.bits.reset();
      return D3DERR_INVALIDCALL;
    }
  }
  LONG left = 0, top = 0;
  if (rect) {
    // The rect is half-open, so right may equal the width while left must be below right.
    if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
        static_cast<UINT>(rect->right) > l.width || static_cast<UINT>(rect->bottom) > l.height)
      return D3DERR_INVALIDCALL;
    left = rect->left;
    top = rect->top;
  }
  l.locked = true;
  lockFlags_[level] = flags;
  locked->Pitch = static_cast<INT>(l.pitch);
  // Example: on a 64-texel-wide level (pitch 256), a rect at left 4, top 2 starts 2 * 256 + 4 * 4
  // = 528 bytes into the copy.
  locked->pBits = l.bits.data() + static_cast<size_t>(top) * l.pitch +
                  static_cast<size_t>(left) * TextureFormatSize(format_);
  return D3D_OK;
}

// Records in opaqueLevels_ whether level i is fully opaque. X8R8G8B8 always counts as opaque. An
// A8R8G8B8 level counts only when its copy holds all width × height texels and AllAlphaOpaque
// accepts them. A dropped copy therefore clears the bit. Levels from 32 up have no bit and are
// skipped.
void Texture::NoteLevelOpacity(UINT i) {
  if (i >= levels_.size() || i >= 32) return;
  const Level& l = levels_[i];
  const size_t count = static_cast<size_t>(l.width) * l.height;
  const bool complete = l.bits.size() >= count * 4;
  const bool opaque = format_ == D3DFMT_X8R8G8B8 || (complete && AllAlphaOpaque(l.bits.data(), count, 4));
  if (opaque) {
    opaqueLevels_ |= 1u << i;
  } else {
    opaqueLevels_ &= ~(1u << i);
  }
  if (i != 0) return;
  // Level 0 by tiles: a picture is often opaque in places and clear in others.
  alphaTiles_.clear();
  // Tile counts round up. With tile size T and a width of 2T + 1, tilesAcross_ is 3.
  tilesAcross_ = (l.width + kAlphaTile - 1) / kAlphaTile;
  const UINT tilesDown = (l.height + kAlphaTile - 1) / kAlphaTile;
  // The tile map is left empty here, and AreaIs then answers only for whole-texture opacity.
  if (!complete || format_ == D3DFMT_X8R8G8B8) return;
  // Every tile starts as both opaque and clear. Any alpha below 0xFF removes opaque, and any alpha
  // above 0 removes clear, so a tile keeps a flag only if all its texels earn it.
  alphaTiles_.assign(static_cast<size_t>(tilesAcross_) * tilesDown, kTileOpaque | kTileClear);
  for (UINT y = 0; y < l.height; ++y) {
    const BYTE* row = l.bits.data() + static_cast<size_t>(y) * l.width * 4;
    std::uint8_t* tiles = &alphaTiles_[(y / kAlphaTile) * tilesAcross_];
    for (UINT x = 0; x < l.width; ++x) {
      const BYTE a = row[x * 4 + 3];
      if (a != 0xFF) tiles[x / kAlphaTile] &= static_cast<std::uint8_t>(~kTileOpaque);
      if (a != 0) tiles[x / kAlphaTile] &= static_cast<std::uint8_t>(~kTileClear);
    }
  }
}

// Needs a bit for every level. Example: 3 levels give a mask of 0b111. A texture with more than 32
// levels cannot be tracked and is reported not opaque.
bool Texture::Opaque() const {
  if (format_ == D3DFMT_X8R8G8B8) return true;
  if (levels_.empty() || levels_.size() > 32) return false;
  const std::uint32_t all = levels_.size() == 32 ? 0xFFFFFFFFu : (1u << levels_.size()) - 1;
  return (opaqueLevels_ & all) == all;
}

// Answers whether the inclusive texel rect x0..x1, y0..y1 of level 0 is all opaque or all clear.
// False means either "no" or "not known". Every tile the rect touches must carry the wanted flag.
bool Texture::AreaIs(int x0, int y0, int x1, int y1, bool opaque) const {
  if (opaque && Opaque()) return true;
  // Tiles exist only for level 0, and a lower level would show other texels, so a mipmapped
  // texture answers only through whole-texture opacity.
  if (levels_.size() != 1 || alphaTiles_.empty()) return false;  // other levels: only whole
  const int w = static_cast<int>(levels_[0].width), h = static_cast<int>(levels_[0].height);
  if (x0 > x1 || y0 > y1 || x0 < 0 || y0 < 0 || x1 >= w || y1 >= h) return false;
  const int tile = static_cast<int>(kAlphaTile);
  const std::uint8_t want = opaque ? kTileOpaque : kTileClear;
  for (int ty = y0 / tile; ty <= y1 / tile; ++ty)
    for (int tx = x0 / tile; tx <= x1 / tile; ++tx)
      if (!(alphaTiles_[static_cast<size_t>(ty) * tilesAcross_ + static_cast<size_t>(tx)] & want))
        return false;
  return true;
}

// Frees the system copy of managed levels once uploaded. A locked level, or a dirty one whose
// changes are not yet uploaded, keeps its copy. LockRect later reads a dropped level back from the
// owner.
void Texture::DropSystemCopy() {
  if (pool_ != D3DPOOL_MANAGED) return;
  for (UINT i = 0; i < levels_.size(); ++i) {
    Level& l = levels_[i];
    if (l.locked || (i < 32 && (dirtyLevels & (1u << i)))) continue;
    l.bits.reset();
  }
}

HRESULT Texture::UnlockRect(UINT level) {
  if (level >= levels_.size() || !levels_[level].locked) return D3DERR_INVALIDCALL;
  levels_[level].locked = false;
  // A read-only lock cannot have changed the texels, so only other unlocks mark the level for
  // upload.
  if (!(lockFlags_[level] & D3DLOCK_READONLY) && level < 32) dirtyLevels |= 1u << level;
  return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// TextureSurface

ULONG TextureSurface::AddRef() {
  // The surface has no count of its own, so it stays alive exactly as long as its texture.
  return texture_->AddRef();
}
ULONG TextureSurface::Release() {
  return texture_->Release();
}
HRESULT TextureSurface::GetDevice(IDirect3DDevice9** device) {
  return texture_->GetDevice(device);
}
HRESULT TextureSurface::GetDesc(D3DSURFACE_DESC* desc) {
  return texture_->GetLevelDesc(level_, desc);
}
HRESULT TextureSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  return texture_->LockRect(level_, locked, rect, flags);
}
HRESULT TextureSurface::UnlockRect() {
  return texture_->UnlockRect(level_);
}

// ---------------------------------------------------------------------------------------------
// DeviceSurface

DeviceSurface::DeviceSurface(IDirect3DDevice9* device, D3DFORMAT format, DWORD usage, UINT width, UINT height,
                             bool lockable, bool copyOnlyWhileLocked)
    : device_(device),
      format_(format),
      usage_(usage),
      width_(width),
      height_(height),
      lockable_(lockable),
      copyWhileLockedOnly_(copyOnlyWhileLocked) {
  // A lockable surface keeps a 4-byte-per-pixel copy for its whole life. With copyOnlyWhileLocked
  // the copy exists only between LockRect and UnlockRect.
  if (lockable_ && !copyWhileLockedOnly_) pixels_.assign(static_cast<size_t>(width) * height * 4, 0);
}

void DeviceSurface::Resize(D3DFORMAT format, UINT width, UINT height) {
  format_ = format;
  width_ = width;
  height_ = height;
  // Resizing discards the old pixels. The new copy is zeroed at the new size.
  if (lockable_ && !copyWhileLockedOnly_) pixels_.assign(static_cast<size_t>(width) * height * 4, 0);
}

HRESULT DeviceSurface::GetDevice(IDirect3DDevice9** device) {
  if (!device) return D3DERR_INVALIDCALL;
  // The caller receives a counted reference and must Release it.
  device_->AddRef();
  *device = device_;
  return D3D_OK;
}

HRESULT DeviceSurface::GetDesc(D3DSURFACE_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = {format_, D3DRTYPE_SURFACE, usage_, D3DPOOL_DEFAULT, D3DMULTISAMPLE_NONE, 0, width_, height_};
  return D3D_OK;
}

HRESULT DeviceSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (!locked || !lockable_ || locked_) return D3DERR_INVALIDCALL;
  LONG left = 0, top = 0;
  if (rect) {
    if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
        static_cast<UINT>(rect->right) > width_ || static_cast<UINT>(rect->bottom) > height_)
      return D3DERR_INVALIDCALL;
    left = rect->left;
    top = rect->top;
  }
  // With copyOnlyWhileLocked the copy is empty here. It is made zeroed, and onLock may then fill
  // it before the pointer is handed out.
  if (pixels_.empty()) pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
  if (onLock) onLock(pixels_);
  locked_ = true;
  lockFlags_ = flags;
  // The pitch is always width * 4 and ignores format_. Example: a rect at left 3, top 1 on a
  // 10-wide surface starts (1 * 10 + 3) * 4 = 52 bytes in.
  locked->Pitch = static_cast<INT>(width_ * 4);
  locked->pBits = pixels_.data() + (static_cast<size_t>(top) * width_ + static_cast<size_t>(left)) * 4;
  return D3D_OK;
}

HRESULT DeviceSurface::UnlockRect() {
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  // onUnlock receives the pixels only when they may have been written.
  if (!(lockFlags_ & D3DLOCK_READONLY) && onUnlock) onUnlock(pixels_);
  if (copyWhileLockedOnly_) {
    // shrink_to_fit returns the memory as well as emptying the vector, so a surface locked only
    // now and then holds no copy between locks.
    pixels_.clear();
    pixels_.shrink_to_fit();
  }
  return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Buffers

HRESULT BufferData::Lock(UINT offset, UINT size, void** data) {
  if (!data) return D3DERR_INVALIDCALL;
  // A size of 0 locks nothing, so it only needs an offset no greater than the buffer's size.
  if (size == 0) {
    if (offset > bytes_.size()) return D3DERR_INVALIDCALL;
  } else if (static_cast<std::uint64_t>(offset) + size > bytes_.size()) {
    return D3DERR_INVALIDCALL;
  }
  // Locks are counted rather than flagged, so nested locks succeed and each needs its own Unlock.
  ++locks_;
  *data = bytes_.data() + offset;
  return D3D_OK;
}

HRESULT BufferData::Unlock() {
  // An Unlock with no open lock fails and leaves the count at zero.
  if (locks_ == 0) return D3DERR_INVALIDCALL;
  --locks_;
  return D3D_OK;
}

VertexBuffer::VertexBuffer(IDirect3DDevice9* device, ResourceOwner* owner, UINT length, DWORD usage,
                           DWORD fvf, D3DPOOL pool)
    : DeviceChild(device), owner_(owner), data_(length), usage_(usage), fvf_(fvf), pool_(pool) {
  // Counted with the owner like a default-pool texture. The destructor uncounts with the same pool
  // test.
  if (pool_ == D3DPOOL_DEFAULT) owner_->OnDefaultPoolResource(true);
}
VertexBuffer::~VertexBuffer() {
  if (pool_ == D3DPOOL_DEFAULT) owner_->OnDefaultPoolResource(false);
}
// The lock flags are ignored, since the data always lives in memory.
HRESULT VertexBuffer::Lock(UINT offset, UINT size, void** data, DWORD) {
  return data_.Lock(offset, size, data);
}
HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage_, pool_, data_.Size(), fvf_};
  return D3D_OK;
}

IndexBuffer::IndexBuffer(IDirect3DDevice9* device, ResourceOwner* owner, UINT length, DWORD usage,
                         D3DFORMAT format, D3DPOOL pool)
    : DeviceChild(device), owner_(owner), data_(length), usage_(usage), format_(format), pool_(pool) {
  if (pool_ == D3DPOOL_DEFAULT) owner_->OnDefaultPoolResource(true);
}
IndexBuffer::~IndexBuffer() {
  if (pool_ == D3DPOOL_DEFAULT) owner_->OnDefaultPoolResource(false);
}
HRESULT IndexBuffer::Lock(UINT offset, UINT size, void** data, DWORD) {
  return data_.Lock(offset, size, data);
}
HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = {format_, D3DRTYPE_INDEXBUFFER, usage_, pool_, data_.Size()};
  return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Vertex declarations

UINT DeclTypeSize(BYTE type) {
  // Byte size of a declaration element type. Zero marks a type that ParseDeclaration rejects.
  switch (type) {
    case D3DDECLTYPE_FLOAT1:
      return 4;
    case D3DDECLTYPE_FLOAT2:
      return 8;
    case D3DDECLTYPE_FLOAT3:
      return 12;
    case D3DDECLTYPE_FLOAT4:
      return 16;
    case D3DDECLTYPE_D3DCOLOR:
      return 4;
    case D3DDECLTYPE_UBYTE4:
      return 4;
    case D3DDECLTYPE_SHORT2:
      return 4;
    case D3DDECLTYPE_SHORT4:
      return 8;
    case D3DDECLTYPE_UBYTE4N:
      return 4;
    default:
      return 0;
  }
}

// Copies elements up to the end marker (stream 0xFF, type UNUSED) into out, reading at most 64
// entries. It fails on a missing marker, a stream past kD3DMaxStreams, an unsupported type, a
// usage beyond SAMPLE, or a repeated usage and index pair. On failure, out keeps the elements read
// so far.
bool ParseDeclaration(const D3DVERTEXELEMENT9* elements, std::vector<D3DVERTEXELEMENT9>* out) {
  if (!elements) return false;
  out->clear();
  for (int i = 0; i < 64; ++i) {
    const D3DVERTEXELEMENT9& e = elements[i];
    if (e.Stream == 0xFF && e.Type == D3DDECLTYPE_UNUSED) return true;
    if (e.Stream >= kD3DMaxStreams || DeclTypeSize(e.Type) == 0 || e.Usage > D3DDECLUSAGE_SAMPLE)
      return false;
    for (const D3DVERTEXELEMENT9& prev : *out)
      if (prev.Usage == e.Usage && prev.UsageIndex == e.UsageIndex) return false;  // duplicate semantic
    out->push_back(e);
  }
  return false;
}

VertexDeclaration::VertexDeclaration(IDirect3DDevice9* device, std::vector<D3DVERTEXELEMENT9> elements)
    : DeviceChild(device), elements_(std::move(elements)) {}
// The count includes the end marker, so 3 elements give 4. A null elements pointer only reports
// the count, and a non-null one must have room for all of it.
HRESULT VertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) {
  if (!count) return D3DERR_INVALIDCALL;
  UINT n = static_cast<UINT>(elements_.size()) + 1;
  if (elements) {
    std::copy(elements_.begin(), elements_.end(), elements);
    elements[n - 1] = D3DDECL_END();
  }
  *count = n;
  return D3D_OK;
}
// Returns the first element with this usage and index. ParseDeclaration rejects repeats, so in a
// parsed list at most one element can match.
const D3DVERTEXELEMENT9* VertexDeclaration::Find(BYTE usage, BYTE usageIndex) const {
  for (const D3DVERTEXELEMENT9& e : elements_)
    if (e.Usage == usage && e.UsageIndex == usageIndex) return &e;
  return nullptr;
}

}  // namespace platform::d3d9
