/*
 * Draws one mesh from the mesh manager on a device that all instances share. SetSources and
 * SetDevice fill the class-wide pointers, and Draw binds the mesh record's buffers and issues one
 * indexed draw.
 */
#include "game_b/mesh_instance.h"

#include "engine/mesh_manager.h"

// These start null, so every Draw does nothing until SetSources and SetDevice have run.
CMeshManager* CMeshInstance::s_meshes = nullptr;
CTextureManager* CMeshInstance::s_textures = nullptr;
IDirect3DDevice9* CMeshInstance::s_device = nullptr;

void CMeshInstance::SetSources(CMeshManager* meshes, CTextureManager* textures) {
  s_meshes = meshes;
  s_textures = textures;
}

void CMeshInstance::SetDevice(IDirect3DDevice9* device) {
  s_device = device;
}

void CMeshInstance::Draw() const {
  // Only state 0 draws; a fresh instance has state -1 and is skipped.
  if (state != 0 || !s_meshes || !s_device) return;
  const MeshRecord* mesh = s_meshes->GetRecord(meshIndex);
  // A record that is not built has no buffers to draw.
  if (!mesh || !mesh->built || !mesh->vertexBuffer || !mesh->indexBuffer) return;
  s_device->SetFVF(kMeshVertexFvf);
  s_device->SetStreamSource(0, mesh->vertexBuffer, 0, sizeof(MeshVertex));
  s_device->SetIndices(mesh->indexBuffer);
  // The record's vertex and face counts bound the triangle list; the caller sets the transform and
  // texture beforehand.
  s_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, static_cast<UINT>(mesh->vertexCount), 0,
                                 static_cast<UINT>(mesh->faceCount));
}
