// Sprite sets: one media.sfp record (layout in engine/formats/sprite_set_format.h) naming the
// pictures it cuts from, the rectangles cut out of them, pieces placing a rectangle at an offset,
// composites grouping pieces, frames showing a composite for a time and animations running
// frames. A CSpriteBank holds one loaded record with its own texture manager.
//
// Indices between the lists come from the file and are not trusted: the Get* accessors return
// null for an index outside its list, and drawing skips what they refuse.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/texture_manager.h"
#include "engine/util.h"
#include "platform/d3d9.h"
#include "platform/wintypes.h"

struct ImageRect {
  int textureIndex = 0;  // position in the bank's texture manager
  RECT source = {};      // {x, y, x + width, y + height}
  int x = 0, y = 0, width = 0, height = 0;
};

struct SpritePiece {
  int imageRect = 0;
  int dx = 0, dy = 0;  // offset from the instance position
  BYTE extra = 0;
};

struct CompositePoint {
  int x = 0, y = 0, value = 0;
};

struct Composite {
  SpriteBox box = {0, 0, 0, 0};  // the frame box (zero when the record has none)
  std::vector<CompositePoint> points;
  std::vector<int> pieces;  // piece indices
};

struct AnimFrame {
  int dx = 0, dy = 0;  // motion per frame step
  int extra = 0;
  int duration = 1;  // hundredths of a second
  int composite = 0;
};

struct Animation {
  std::vector<int> frames;  // frame indices
  int flags = 0;            // bit 0: loops
};

// A parsed sprite-set record.
struct SpriteSetRecord {
  WORD flags = 0, wordMask = 0, byteMask = 0;
  WORD nameCount = 0;              // as stored, also when the names section is absent
  std::vector<std::string> names;  // present only with the names flag
  std::vector<ImageRect> imageRects;
  std::vector<SpritePiece> pieces;
  std::vector<Composite> composites;
  std::vector<AnimFrame> frames;
  std::vector<Animation> animations;
};

// Parses a whole record. False for a version byte other than '0' or a record cut short (out is
// then left empty). A field whose selector is in neither mask is logged and reads as 666.
bool ParseSpriteSetRecord(const BYTE* data, std::size_t size, SpriteSetRecord& out);

class CSpriteBank {
 public:
  CSpriteBank() = default;
  ~CSpriteBank();
  CSpriteBank(const CSpriteBank&) = delete;
  CSpriteBank& operator=(const CSpriteBank&) = delete;

  // Loads record `group` of media.sfp and registers the textures it names. 0 ok, 1 failed (no
  // such entry, a bad version byte or a record cut short).
  int Load(int group);
  // Frees every list and releases the bank's textures. Returns 0.
  int Unload();
  // Device hooks; create and reset both hand the device to the bank's texture manager.
  int OnCreateDevice(IDirect3DDevice9* device);
  int OnResetDevice(IDirect3DDevice9* device) { return OnCreateDevice(device); }
  int OnLostDevice() { return 0; }
  int OnDestroyDevice();

  bool IsLoaded() const { return m_loaded; }
  int Group() const { return m_group; }
  WORD Flags() const { return m_record.flags; }
  const SpriteSetRecord& Record() const { return m_record; }
  CTextureManager& Textures() { return m_textures; }
  const CTextureManager& Textures() const { return m_textures; }

  int AnimationCount() const { return static_cast<int>(m_record.animations.size()); }
  int FrameCount() const { return static_cast<int>(m_record.frames.size()); }
  int CompositeCount() const { return static_cast<int>(m_record.composites.size()); }
  int PieceCount() const { return static_cast<int>(m_record.pieces.size()); }
  int ImageRectCount() const { return static_cast<int>(m_record.imageRects.size()); }

  // Bounds-checked element look-ups: null outside the list.
  const Animation* GetAnimation(int index) const { return At(m_record.animations, index); }
  const AnimFrame* GetFrame(int index) const { return At(m_record.frames, index); }
  const Composite* GetComposite(int index) const { return At(m_record.composites, index); }
  const SpritePiece* GetPiece(int index) const { return At(m_record.pieces, index); }
  const ImageRect* GetImageRect(int index) const { return At(m_record.imageRects, index); }

  // The frame at position `position` of animation `animation`, or null.
  const AnimFrame* GetAnimationFrame(int animation, int position) const;
  // The composite shown at position `position` of animation `animation`, or null.
  const Composite* GetAnimationComposite(int animation, int position) const;

 private:
  template <typename T>
  static const T* At(const std::vector<T>& list, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
    return &list[static_cast<std::size_t>(index)];
  }

  bool m_loaded = false;
  int m_group = 0;
  SpriteSetRecord m_record;
  CTextureManager m_textures;
};
