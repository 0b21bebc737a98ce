// A drawing of one mesh of the mesh manager: a small value object made on the stack by the code
// that draws game B's page and book meshes. The drawing code sets the mesh index (an index the
// loading screen got from CMeshManager::FindOrAdd) and the state 0, sets the world transform and
// texture stage 0, and calls Draw. The instance owns nothing.
//
// The class keeps the mesh manager, the texture manager and the device class-wide; the game-B
// device callbacks set them.
#pragma once

#include "platform/d3d9.h"

class CMeshManager;
class CTextureManager;

class CMeshInstance {
 public:
  // The managers every instance reads (the device-created callback).
  static void SetSources(CMeshManager* meshes, CTextureManager* textures);
  // The device every instance draws on (the device-reset callback).
  static void SetDevice(IDirect3DDevice9* device);

  static CMeshManager* MeshSource() { return s_meshes; }
  static CTextureManager* TextureSource() { return s_textures; }
  static IDirect3DDevice9* Device() { return s_device; }

  CMeshInstance() = default;

  // Draws the mesh as an indexed triangle list when the state is 0 and the mesh is built.
  void Draw() const;

  int state = -1;  // -1 when made, 0 ready to draw
  int meshIndex = 0;

 private:
  static CMeshManager* s_meshes;
  static CTextureManager* s_textures;  // kept for the drawing code; not read here
  static IDirect3DDevice9* s_device;
};
