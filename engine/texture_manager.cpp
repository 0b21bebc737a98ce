/*
 * Keeps a list of textures taken from pack entries, one per entry id, addressed by their position
 * in that list. AddTexture registers an entry and, while a device is held, creates its texture at
 * once. ReleaseAll drops every texture and every entry, so positions handed out earlier no longer
 * apply.
 */
#include "engine/texture_manager.h"

#include <new>

#include "engine/log.h"
#include "engine/pack_file.h"

CTextureManager g_textureManager;

CTextureManager::~CTextureManager() {
  ReleaseAll();
}

HRESULT CTextureManager::OnCreateDevice(IDirect3DDevice9* device) {
  m_device = device;
  return S_OK;
}

// Dropping the device releases every entry as well, not only the textures.
HRESULT CTextureManager::OnDestroyDevice() {
  m_device = nullptr;
  return ReleaseAll();
}

// Id -1 registers nothing and gives index -1. An id already listed returns its existing position,
// so two names for one entry share one texture.
HRESULT CTextureManager::AddTexture(LPCWSTR pack, int id, D3DFORMAT format, int& index) {
  index = -1;
  if (id == -1) return S_OK;
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    if (m_entries[i]->packEntryId == id) {
      index = static_cast<int>(i);
      return S_OK;
    }
  }
  std::unique_ptr<TextureEntry> entry(new (std::nothrow) TextureEntry);
  if (!entry) return E_OUTOFMEMORY;
  entry->packEntryId = id;
  entry->format = format;
  try {
    m_entries.push_back(std::move(entry));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  index = Count() - 1;
  if (m_device) return CreateTexture(pack, index);
  return S_OK;
}

HRESULT CTextureManager::CreateTexture(LPCWSTR pack, int index) {
  if (index < 0 || index >= Count()) return E_INVALIDARG;
  TextureEntry& e = *m_entries[static_cast<std::size_t>(index)];
  if (e.packEntryId == -1) return S_OK;
  std::vector<BYTE> bytes;
  g_packFile.ReadEntry(pack, e.packEntryId, bytes);  // a failed read reaches D3DX as zero bytes
  // Any earlier texture of this entry is released before it is replaced.
  SafeRelease(e.texture);
  const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(
      m_device, bytes.data(), static_cast<UINT>(bytes.size()), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, e.format,
      D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, &e.imageInfo, nullptr, &e.texture);
  if (FAILED(hr)) {
    e.texture = nullptr;
    LogMessageW(
        u"[CTextureManager::CreateTexture] D3DXCreateTextureFromFileEx\n -Could not load texture id %d!\n",
        e.packEntryId);
    return hr;
  }
  return S_OK;
}

IDirect3DTexture9* CTextureManager::GetTexture(int index) const {
  const TextureEntry* e = GetEntry(index);
  return e ? e->texture : nullptr;
}

const TextureEntry* CTextureManager::GetEntry(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return m_entries[static_cast<std::size_t>(index)].get();
}

HRESULT CTextureManager::ReleaseAll() {
  for (auto& e : m_entries) SafeRelease(e->texture);
  m_entries.clear();
  // shrink_to_fit also gives back the list's memory.
  m_entries.shrink_to_fit();
  return S_OK;
}
