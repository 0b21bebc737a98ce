#include "engine/sprite_bank.h"

#include "engine/formats/byte_io.h"
#include "engine/formats/sprite_set_format.h"
#include "engine/log.h"
#include "engine/pack_file.h"

using namespace formats;

namespace {

// Reads the record's fields in order, stopping at the first one the data does not hold.
class RecordReader {
 public:
  RecordReader(const BYTE* data, std::size_t size) : r_(data, size) {}

  bool U8(std::uint8_t& v) { return ok_ = ok_ && r_.U8(v); }
  bool U16(std::uint16_t& v) { return ok_ = ok_ && r_.U16(v); }
  bool Bytes(void* out, std::size_t n) { return ok_ = ok_ && r_.Bytes(out, n); }
  // A variable field; a selector in neither mask yields 666 and is logged once per record (such a
  // field takes no bytes, so a short damaged record could otherwise flood the log).
  int Var(std::uint16_t selector, bool isSigned) {
    std::int32_t v = 0;
    bool invalid = false;
    ok_ = ok_ && r_.Variable(wordMask, byteMask, selector, isSigned, v, &invalid);
    if (ok_ && invalid && !invalidLogged_) {
      LogMessage("ReadVariableFormat -> invalid params");
      invalidLogged_ = true;
    }
    return ok_ ? v : 0;
  }
  // A uint16 element count; false when even the smallest elements could not all be there.
  bool Count(std::uint16_t& n, std::size_t minElementSize) {
    if (!U16(n)) return false;
    if (minElementSize && r_.Remaining() / minElementSize < n) ok_ = false;
    return ok_;
  }
  bool Ok() const { return ok_; }

  std::uint16_t wordMask = 0, byteMask = 0;

 private:
  ByteReader r_;
  bool ok_ = true;
  bool invalidLogged_ = false;
};

}  // namespace

bool ParseSpriteSetRecord(const BYTE* data, std::size_t size, SpriteSetRecord& out) {
  out = SpriteSetRecord{};
  SpriteSetRecord s;
  RecordReader r(data, size);
  std::uint8_t version = 0, nameCount = 0;
  if (!r.U8(version) || version != kSpriteSetVersion) return false;
  if (!r.U16(s.flags) || !r.U16(s.wordMask) || !r.U16(s.byteMask) || !r.U8(nameCount)) return false;
  r.wordMask = s.wordMask;
  r.byteMask = s.byteMask;
  s.nameCount = nameCount;
  const WORD f = s.flags;

  if (f & kSsTextureNames) {
    for (int i = 0; i < nameCount; ++i) {
      std::uint8_t length = 0;
      char name[256];
      if (!r.U8(length) || !r.Bytes(name, length)) return false;
      s.names.emplace_back(name, length);
    }
  }
  // Every element takes at least one byte (a count or a field), so no count can promise more
  // elements than bytes remain. Fields of width 0 (invalid selectors) are the exception and are
  // bounded by the uint16 counts.
  if (f & kSsImageRects) {
    std::uint16_t n;
    if (!r.Count(n, 0)) return false;
    s.imageRects.resize(n);
    for (ImageRect& ir : s.imageRects) {
      std::uint8_t texture = 0;
      if (f & kSsRectTextureIndex) r.U8(texture);
      ir.textureIndex = texture;
      ir.x = r.Var(kSfRect, true);
      ir.y = r.Var(kSfRect, true);
      ir.width = r.Var(kSfRect, false);
      ir.height = r.Var(kSfRect, false);
      if (!r.Ok()) return false;
      // Wrapping sums: 4-byte fields can hold anything.
      ir.source =
          RECT{ir.x, ir.y,
               static_cast<LONG>(static_cast<std::uint32_t>(ir.x) + static_cast<std::uint32_t>(ir.width)),
               static_cast<LONG>(static_cast<std::uint32_t>(ir.y) + static_cast<std::uint32_t>(ir.height))};
    }
  }
  if (f & kSsPieces) {
    std::uint16_t n;
    if (!r.Count(n, 0)) return false;
    s.pieces.resize(n);
    for (SpritePiece& p : s.pieces) {
      p.imageRect = r.Var(kSfPieceRect, false);
      p.dx = r.Var(kSfPieceOffset, true);
      p.dy = r.Var(kSfPieceOffset, true);
      if (f & kSsPieceExtra) p.extra = static_cast<BYTE>(r.Var(kSfPieceExtra, false));
      if (!r.Ok()) return false;
    }
  }
  if (f & kSsComposites) {
    std::uint16_t n;
    if (!r.Count(n, 1)) return false;
    s.composites.resize(n);
    for (Composite& c : s.composites) {
      std::uint8_t m = 0;
      if (!r.U8(m)) return false;
      c.pieces.resize(m);
      for (int& piece : c.pieces) piece = r.Var(kSfCompositePiece, false);
      if (f & kSsCompositeBox) {
        c.box.x = r.Var(kSfCompositeBox, true);
        c.box.y = r.Var(kSfCompositeBox, true);
        c.box.width = r.Var(kSfCompositeBox, false);
        c.box.height = r.Var(kSfCompositeBox, false);
      }
      if (f & kSsCompositePoints) {
        std::uint8_t p = 0;
        if (!r.U8(p)) return false;
        c.points.resize(p);
        for (CompositePoint& pt : c.points) {
          pt.x = r.Var(kSfPointPosition, true);
          pt.y = r.Var(kSfPointPosition, true);
          if (f & kSsPointValue) pt.value = r.Var(kSfPointValue, false);
        }
      }
      if (!r.Ok()) return false;
    }
  }
  if (f & kSsFrames) {
    std::uint16_t n;
    if (!r.Count(n, 0)) return false;
    s.frames.resize(n);
    for (AnimFrame& fr : s.frames) {
      fr.composite = r.Var(kSfFrameComposite, false);
      if (f & kSsFrameDuration) fr.duration = r.Var(kSfFrameDuration, false);
      if (f & kSsFrameMotion) {
        fr.dx = r.Var(kSfFrameMotion, true);
        fr.dy = r.Var(kSfFrameMotion, true);
      }
      if (f & kSsFrameExtra) fr.extra = r.Var(kSfFrameExtra, false);
      if (!r.Ok()) return false;
    }
  }
  if (f & kSsAnimations) {
    std::uint16_t n;
    if (!r.Count(n, 1)) return false;
    s.animations.resize(n);
    for (Animation& a : s.animations) {
      a.flags = r.Var(kSfAnimationFlags, false);
      std::uint8_t m = 0;
      if (!r.U8(m)) return false;
      a.frames.resize(m);
      for (int& frame : a.frames) frame = r.Var(kSfAnimationFrame, false);
      if (!r.Ok()) return false;
    }
  }
  out = std::move(s);
  return true;
}

CSpriteBank::~CSpriteBank() {
  Unload();
}

int CSpriteBank::Load(int group) {
  if (m_loaded) Unload();
  m_group = group;
  std::vector<BYTE> bytes;
  if (!g_packFile.ReadEntry(u"media.sfp", group, bytes)) return 1;
  if (!ParseSpriteSetRecord(bytes.data(), bytes.size(), m_record)) return 1;

  // Register the named pictures in order. A name the pack lacks adds nothing, so the later names
  // take the lower texture positions; a name whose entry is already held shares it.
  if (m_record.flags & kSsTextureNames) {
    for (const std::string& name : m_record.names) {
      const int entry = g_packFile.FindEntry(u"media.sfp", name.c_str());
      int index = -1;
      m_textures.AddTexture(u"media.sfp", entry, D3DFMT_A8R8G8B8, index);
    }
  }
  g_packFile.Close();
  m_loaded = true;
  return 0;
}

int CSpriteBank::Unload() {
  if (!m_loaded) return 0;
  m_record = SpriteSetRecord{};
  m_textures.ReleaseAll();
  m_loaded = false;
  return 0;
}

int CSpriteBank::OnCreateDevice(IDirect3DDevice9* device) {
  m_textures.OnCreateDevice(device);
  return 0;
}

int CSpriteBank::OnDestroyDevice() {
  m_textures.OnDestroyDevice();
  Unload();
  return 0;
}

const AnimFrame* CSpriteBank::GetAnimationFrame(int animation, int position) const {
  const Animation* a = GetAnimation(animation);
  if (!a || position < 0 || static_cast<std::size_t>(position) >= a->frames.size()) return nullptr;
  return GetFrame(a->frames[static_cast<std::size_t>(position)]);
}

const Composite* CSpriteBank::GetAnimationComposite(int animation, int position) const {
  const AnimFrame* f = GetAnimationFrame(animation, position);
  return f ? GetComposite(f->composite) : nullptr;
}
