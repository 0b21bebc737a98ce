// Mesh instances: drawing a mesh of the mesh manager by index once made ready, and nothing for a
// fresh instance, an unbuilt mesh or missing sources.
#include "game_b/mesh_instance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/edition.h"
#include "engine/mesh_manager.h"
#include "engine/texture_manager.h"
#include "platform/recording_device.h"
#include "platform/win32.h"
#include "tests/resource_test_fixture.h"

namespace {

// Two triangles over the four corners of a unit square, sharing the edge between vertices 1 and 2,
// with every normal pointing along minus z; the draw checks below expect its four vertices and six
// indices.
const char kTriangles[] =
    "Faces:2\nIndexes:6\n0 1 2\n2 1 3\nVerts:4\n"
    "p[0 0 0] n[0 0 -1] t[0 0]\n"
    "p[1 0 0] n[0 0 -1] t[1 0]\n"
    "p[0 1 0] n[0 0 -1] t[0 1]\n"
    "p[1 1 0] n[0 0 -1] t[1 1]\n";

// Builds one mesh from pack entry 0 and registers a second for entry 5, which the one-entry pack
// lacks, then installs the manager, the texture manager and the recording device as the static
// sources that every CMeshInstance draws through.
class MeshInstanceTest : public ResourceFolderTest {
 protected:
  void SetUp() override {
    ResourceFolderTest::SetUp();
    SetEdition(kOltavaEdition);
    // The missing entry raises a message box while building, so the handler answers IDOK at once
    // and the test never waits on it.
    SetMessageBoxHandlerForTests([](std::u16string, std::u16string, UINT) { return IDOK; });
    dev = platform::RecordingDevice::Create();
    const std::string mesh = kTriangles;
    WritePack("media.sfp", {{"mesh", std::vector<std::uint8_t>(mesh.begin(), mesh.end())}});
    meshes.OnCreateDevice(dev);
    meshes.FindOrAdd(u"media.sfp", 0, built);
    meshes.FindOrAdd(u"media.sfp", 5, missing);  // no such entry: stays unbuilt
    // The reset builds the registered records here, in place of a CreateAllBuffers call; the
    // record for entry 5 has nothing to read and stays unbuilt.
    meshes.OnResetDevice(dev);
    CMeshInstance::SetSources(&meshes, &textures);
    CMeshInstance::SetDevice(dev);
  }
  void TearDown() override {
    // The static sources are cleared before the manager is destroyed, so no later test draws
    // through a manager whose records are gone; the release count of 0 then checks that each
    // reference taken on the device was given back.
    CMeshInstance::SetSources(nullptr, nullptr);
    CMeshInstance::SetDevice(nullptr);
    meshes.OnDestroyDevice();
    SetMessageBoxHandlerForTests(nullptr);
    EXPECT_EQ(dev->Release(), 0u);
    SetEdition(kBrakmereEdition);
    ResourceFolderTest::TearDown();
  }

  platform::RecordingDevice* dev = nullptr;
  CMeshManager meshes;
  CTextureManager textures;
  // Record indexes written by FindOrAdd; -1 until SetUp registers them.
  int built = -1, missing = -1;
};

TEST_F(MeshInstanceTest, DrawsTheMeshByIndexOnceReady) {
  EXPECT_EQ(CMeshInstance::MeshSource(), &meshes);
  EXPECT_EQ(CMeshInstance::TextureSource(), &textures);
  EXPECT_EQ(CMeshInstance::Device(), dev);
  CMeshInstance first;
  // A fresh instance starts at state -1, and Draw issues nothing until the state is set to 0.
  EXPECT_EQ(first.state, -1);
  first.meshIndex = built;
  first.Draw();
  EXPECT_TRUE(dev->draws.empty());  // not ready yet

  first.state = 0;
  CMeshInstance second;
  second.meshIndex = built;
  second.state = 0;
  // Two instances on the same meshIndex each issue their own indexed draw of the one shared
  // record.
  first.Draw();
  second.Draw();
  ASSERT_EQ(dev->draws.size(), 2u);
  for (const auto& draw : dev->draws) {
    EXPECT_EQ(draw.method, "DrawIndexedPrimitive");
    EXPECT_EQ(draw.type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(draw.fvf, 0x112u);
    EXPECT_EQ(draw.vertexCount, 4u);
    EXPECT_EQ(draw.primitiveCount, 2u);
    EXPECT_EQ(draw.indices, (std::vector<std::uint32_t>{0, 1, 2, 2, 1, 3}));
  }
  // Both drew the record's own buffers.
  IDirect3DVertexBuffer9* stream = nullptr;
  // The out values start as ones the device would not report, so the checks show that
  // GetStreamSource wrote them.
  UINT offset = 1, stride = 0;
  dev->GetStreamSource(0, &stream, &offset, &stride);
  EXPECT_EQ(stream, meshes.GetRecord(built)->vertexBuffer);
  EXPECT_EQ(offset, 0u);
  EXPECT_EQ(stride, 32u);
  if (stream) stream->Release();
  IDirect3DIndexBuffer9* indices = nullptr;
  dev->GetIndices(&indices);
  EXPECT_EQ(indices, meshes.GetRecord(built)->indexBuffer);
  if (indices) indices->Release();
}

TEST_F(MeshInstanceTest, NothingIsDrawnWithoutABuiltMeshOrSources) {
  CMeshInstance instance;
  instance.state = 0;
  struct Case {
    const char* name;
    int index;
    bool sources;
  };
  const Case cases[] = {{"unbuilt mesh", missing, true},
                        {"index past the records", 7, true},
                        {"negative index", -1, true},
                        {"no sources", built, false}};
  for (const Case& c : cases) {
    // Only the mesh source is set to null in the last case; the texture source stays set, so that
    // case shows the mesh manager alone is required.
    CMeshInstance::SetSources(c.sources ? &meshes : nullptr, &textures);
    instance.meshIndex = c.index;
    instance.Draw();
    EXPECT_TRUE(dev->draws.empty()) << c.name;
  }
  // A lost device makes every mesh unbuilt until the reset rebuilds it.
  CMeshInstance::SetSources(&meshes, &textures);
  instance.meshIndex = built;
  // OnLostDevice releases the record's buffers and clears its built flag, and Draw then skips it;
  // OnResetDevice rebuilds it from the pack and one draw follows.
  meshes.OnLostDevice();
  instance.Draw();
  EXPECT_TRUE(dev->draws.empty());
  meshes.OnResetDevice(dev);
  instance.Draw();
  EXPECT_EQ(dev->draws.size(), 1u);
}

}  // namespace
