// Direct3D textures made from whole entries of a resource pack, keyed by the entry's index.
// An entry's position in the manager is its texture index. Textures live in the managed pool,
// so a device reset keeps them; a destroyed device takes them away with their entries.
#pragma once

#include <memory>
#include <vector>

#include "platform/d3d9.h"
#include "platform/d3dx9.h"
#include "platform/wintypes.h"

struct TextureEntry {
  int packEntryId = -1;  // -1: none
  IDirect3DTexture9* texture = nullptr;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  D3DXIMAGE_INFO imageInfo = {};
};

class CTextureManager {
 public:
  CTextureManager() = default;
  ~CTextureManager();
  CTextureManager(const CTextureManager&) = delete;
  CTextureManager& operator=(const CTextureManager&) = delete;

  // Stores the device (device-created and device-reset hook). Nothing is created or recreated.
  HRESULT OnCreateDevice(IDirect3DDevice9* device);
  // Nothing to do: managed textures survive a reset.
  HRESULT OnLostDevice() { return S_OK; }
  // Forgets the device and releases everything.
  HRESULT OnDestroyDevice();

  // Finds the entry of pack entry `id`, or appends one and (with a device) creates its texture.
  // index is the entry's position, or -1 for id -1 (result 0, nothing added) or no memory.
  HRESULT AddTexture(LPCWSTR pack, int id, D3DFORMAT format, int& index);
  // Makes entry index's texture from its pack entry; logs and returns the failure.
  HRESULT CreateTexture(LPCWSTR pack, int index);
  // The texture at index, null outside 0..Count()-1 or when its creation failed.
  IDirect3DTexture9* GetTexture(int index) const;
  // The entry at index, null outside 0..Count()-1.
  const TextureEntry* GetEntry(int index) const;
  int Count() const { return static_cast<int>(m_entries.size()); }
  // Releases every texture and deletes every entry.
  HRESULT ReleaseAll();

 private:
  IDirect3DDevice9* m_device = nullptr;
  std::vector<std::unique_ptr<TextureEntry>> m_entries;
};

// The shell's shared manager (loading-screen and transition pictures of media.sfp).
extern CTextureManager g_textureManager;
