// Game B's key-frame figure: loading the base mesh and key frames, the tween loop and its smooth
// factor, what a draw hands the device, the device hooks, and loading the built game's figure.
#include "game_b/morpher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/edition.h"
#include "engine/globals.h"
#include "engine/pack_file.h"
#include "platform/recording_device.h"
#include "platform/win32.h"
#include "platform/winfile.h"
#include "tests/resource_test_fixture.h"

namespace {

// A square of two triangles; the key frame moves it by dx and turns its normals by nz.
std::string Square(float dx, float nz = -1.0f) {
  char text[1024];
  std::snprintf(text, sizeof text,
                "Faces:2\nIndexes:6\n0 1 2\n2 1 3\nVerts:4\n"
                "p[%g 0 0] n[0 0 %g] t[0 0]\n"
                "p[%g 0 0] n[0 0 %g] t[1 0]\n"
                "p[%g 10 0] n[0 0 %g] t[0 1]\n"
                "p[%g 10 0] n[0 0 %g] t[1 1]\n",
                dx, 2 * nz, dx + 10, nz, dx, nz, dx + 10, nz);
  return text;
}

class MorpherTest : public ResourceFolderTest {
 protected:
  void SetUp() override {
    ResourceFolderTest::SetUp();
    SetEdition(kOltavaEdition);
    dev = platform::RecordingDevice::Create();
    SetMessageBoxHandlerForTests([this](std::u16string text, std::u16string caption, UINT type) {
      boxes.push_back({ToUtf8(text), ToUtf8(caption), type});
      return IDOK;
    });
    ASSERT_EQ(morpher.OnCreateDevice(dev), 0);
    ASSERT_EQ(morpher.OnResetDevice(dev), 0);
  }
  void TearDown() override {
    morpher.OnLostDevice();
    morpher.OnDestroyDevice();
    SetMessageBoxHandlerForTests(nullptr);
    EXPECT_EQ(dev->Release(), 0u);
    SetEdition(kBrakmereEdition);
    ResourceFolderTest::TearDown();
  }

  // Writes a text mesh file into the test folder and gives its wide path.
  std::u16string MeshFile(const std::string& name, const std::string& text) {
    std::ofstream(root_ / name) << text;
    return FromUtf8((root_ / name).string());
  }
  // Loads a base square and key frames moved by each dx in turn.
  void LoadSquares(const std::vector<float>& keyFrameDx) {
    ASSERT_EQ(morpher.LoadBaseMesh(MeshFile("base.msh", Square(0)).c_str()), 0);
    for (float dx : keyFrameDx) {
      int index = -1;
      ASSERT_EQ(morpher.AddKeyFrame(MeshFile("key.msh", Square(dx)).c_str(), index), 0);
      EXPECT_EQ(index, morpher.FrameCount() - 1);
    }
  }
  // Six frames with the durations of the loading step.
  void LoadSixFrames() {
    LoadSquares({10, 20, 30, 40, 50});
    const float durations[6] = {1.5f, 1.5f, 1.0f, 1.5f, 1.5f, 1.5f};
    for (int f = 0; f < 6; ++f) ASSERT_TRUE(morpher.SetFrameDuration(f, durations[f]));
  }

  struct Box {
    std::string text, caption;
    UINT type;
  };
  std::vector<Box> boxes;
  platform::RecordingDevice* dev = nullptr;
  CMorpher morpher;
};

TEST_F(MorpherTest, BaseMeshAndKeyFramesFillTheirBuffers) {
  LoadSquares({30});
  EXPECT_EQ(morpher.FrameCount(), 2);
  EXPECT_EQ(morpher.FaceCount(), 2);
  EXPECT_EQ(morpher.IndexCount(), 6);
  EXPECT_EQ(morpher.VertexCount(), 4);
  EXPECT_FLOAT_EQ(morpher.FrameDuration(0), 1.0f);
  EXPECT_FLOAT_EQ(morpher.FrameDuration(1), 1.0f);

  // The key frame holds positions and normalised normals, 24 bytes a vertex.
  morpher.SetFramePair(0, 1);
  IDirect3DVertexBuffer9* stream = nullptr;
  UINT offset = 0, stride = 0;
  morpher.Render();
  ASSERT_EQ(dev->GetStreamSource(1, &stream, &offset, &stride), D3D_OK);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stride, 24u);
  D3DVERTEXBUFFER_DESC desc{};
  stream->GetDesc(&desc);
  EXPECT_EQ(desc.Size, 96u);
  EXPECT_EQ(desc.FVF, kMorphVertexFvf);
  EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
  void* data = nullptr;
  ASSERT_EQ(stream->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
  const MorphVertex* v = static_cast<const MorphVertex*>(data);
  EXPECT_FLOAT_EQ(v[1].position.x, 40.0f);
  EXPECT_FLOAT_EQ(v[0].normal.z, -1.0f);  // (0, 0, -2) read normalised
  stream->Unlock();
  stream->Release();

  // Texture coordinates: 8 bytes a vertex on stream 2.
  ASSERT_EQ(dev->GetStreamSource(2, &stream, &offset, &stride), D3D_OK);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stride, 8u);
  stream->GetDesc(&desc);
  EXPECT_EQ(desc.Size, 32u);
  ASSERT_EQ(stream->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
  const float* uv = static_cast<const float*>(data);
  EXPECT_FLOAT_EQ(uv[2], 1.0f);  // vertex 1: (1, 0)
  EXPECT_FLOAT_EQ(uv[7], 1.0f);  // vertex 3: (1, 1)
  stream->Unlock();
  stream->Release();

  IDirect3DIndexBuffer9* indices = nullptr;
  ASSERT_EQ(dev->GetIndices(&indices), D3D_OK);
  ASSERT_NE(indices, nullptr);
  D3DINDEXBUFFER_DESC ib{};
  indices->GetDesc(&ib);
  EXPECT_EQ(ib.Size, 12u);
  EXPECT_EQ(ib.Format, D3DFMT_INDEX16);
  indices->Release();
  dev->SetStreamSource(0, nullptr, 0, 0);
  dev->SetStreamSource(1, nullptr, 0, 0);
  dev->SetStreamSource(2, nullptr, 0, 0);
  dev->SetIndices(nullptr);
}

TEST_F(MorpherTest, RefusedFilesLeaveTheFramesAsTheyWere) {
  // A key frame without a base mesh has nothing to blend with.
  int index = -1;
  EXPECT_EQ(morpher.AddKeyFrame(MeshFile("key.msh", Square(5)).c_str(), index), 1);
  EXPECT_EQ(morpher.FrameCount(), 0);

  LoadSquares({});
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"fewer vertices than the base mesh",
       "Faces:1\nIndexes:3\n0 1 2\nVerts:3\np[0 0 0] n[0 0 1] t[0 0]\np[1 0 0] n[0 0 1] t[0 0]\n"
       "p[0 1 0] n[0 0 1] t[0 0]\n"},
      {"not a mesh", "Faces:x\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(morpher.AddKeyFrame(MeshFile("bad.msh", c.text).c_str(), index), 1) << c.name;
    EXPECT_EQ(morpher.FrameCount(), 1) << c.name;
  }
  EXPECT_TRUE(boxes.empty());

  // A missing file: the fatal box naming it, result 1.
  const std::u16string missing = FromUtf8((root_ / "none.msh").string());
  EXPECT_EQ(morpher.AddKeyFrame(missing.c_str(), index), 1);
  EXPECT_EQ(morpher.LoadBaseMesh(missing.c_str()), 1);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Failed to open mesh:\n" + (root_ / "none.msh").string());
  EXPECT_EQ(boxes[0].caption, "FATAL ERROR");
  EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONERROR);
  EXPECT_EQ(morpher.FrameCount(), 1);
}

TEST_F(MorpherTest, SixFramesLoopInEightAndAHalfSeconds) {
  LoadSixFrames();
  // The first update starts the loop at 0 -> 1.
  morpher.Update(0.0f);
  ASSERT_TRUE(morpher.IsPlaying());
  EXPECT_EQ(morpher.FromFrame(), 0);
  EXPECT_EQ(morpher.ToFrame(), 1);
  // Steps of 1/64 s add up exactly. Pairs begin at 0, 1.5, 3.0, 4.0, 5.5 and 7.0 s; 5 -> 0 ends
  // at 8.5 s, where 0 -> 1 begins again.
  struct Step {
    float at;
    int from, to;
  };
  const Step steps[] = {{1.484375f, 0, 1}, {1.5f, 1, 2}, {2.984375f, 1, 2}, {3.0f, 2, 3},
                        {3.984375f, 2, 3}, {4.0f, 3, 4}, {5.5f, 4, 5},      {7.0f, 5, 0},
                        {8.484375f, 5, 0}, {8.5f, 0, 1}};
  int ticks = 0;
  for (const Step& s : steps) {
    for (; ticks < static_cast<int>(s.at * 64.0f); ++ticks) morpher.Update(1.0f / 64.0f);
    EXPECT_EQ(morpher.FromFrame(), s.from) << s.at;
    EXPECT_EQ(morpher.ToFrame(), s.to) << s.at;
  }
}

TEST_F(MorpherTest, TheFactorEasesInAndOutAndTheExcessIsDropped) {
  LoadSixFrames();
  morpher.SetFramePair(0, 1);
  struct Case {
    float time, factor;
  };
  // Frame 0 lasts 1.5 s: a quarter is 0.375 s, a half 0.75 s.
  const Case cases[] = {{0.0f, 0.0f}, {0.375f, 0.15625f}, {0.75f, 0.5f}, {1.125f, 0.84375f}};
  for (const Case& c : cases) {
    morpher.SetFramePair(0, 1);
    morpher.Update(c.time);
    EXPECT_NEAR(morpher.TweenFactor(), c.factor, 1e-5f) << c.time;
  }
  // An update of 2 s steps one pair and starts the next at time 0.
  morpher.SetFramePair(0, 1);
  morpher.Update(2.0f);
  EXPECT_EQ(morpher.FromFrame(), 1);
  EXPECT_EQ(morpher.ToFrame(), 2);
  EXPECT_FLOAT_EQ(morpher.TweenTime(), 0.0f);
  EXPECT_FLOAT_EQ(morpher.TweenFactor(), 0.0f);
}

TEST_F(MorpherTest, AnInvalidPairStopsAndASingleFrameNeverPlays) {
  LoadSixFrames();
  morpher.SetFramePair(2, 3);
  morpher.Update(0.5f);
  EXPECT_EQ(morpher.FromFrame(), 2);
  for (auto [from, to] : {std::pair{0, 6}, std::pair{-1, 2}, std::pair{6, 0}}) {
    morpher.SetFramePair(2, 3);
    morpher.Update(0.5f);
    morpher.SetFramePair(from, to);
    EXPECT_FALSE(morpher.IsPlaying()) << from << " " << to;
    EXPECT_FLOAT_EQ(morpher.TweenTime(), 0.0f);
    // The next update restarts the loop at 0 -> 1.
    morpher.Update(0.3f);
    EXPECT_TRUE(morpher.IsPlaying());
    EXPECT_EQ(morpher.FromFrame(), 0);
    EXPECT_EQ(morpher.ToFrame(), 1);
  }
  EXPECT_FALSE(morpher.SetFrameDuration(6, 1.0f));
  EXPECT_FALSE(morpher.SetFrameDuration(0, 0.0f));

  LoadSquares({});  // a new base mesh starts over with one frame
  EXPECT_EQ(morpher.FrameCount(), 1);
  EXPECT_FALSE(morpher.IsPlaying());
  for (int i = 0; i < 5; ++i) morpher.Update(1.0f);
  EXPECT_FALSE(morpher.IsPlaying());
  EXPECT_FLOAT_EQ(morpher.TweenTime(), 0.0f);
  morpher.SetFramePair(0, 0);  // a pair of one frame with itself is valid
  EXPECT_TRUE(morpher.IsPlaying());
}

TEST_F(MorpherTest, RenderTweensTheTwoFramesOverTheBaseTriangles) {
  LoadSquares({30, 60});
  morpher.SetFramePair(1, 2);
  morpher.Update(0.5f);
  dev->ClearRecord();
  morpher.Render(7);
  ASSERT_EQ(dev->draws.size(), 1u);
  const auto& draw = dev->draws[0];
  EXPECT_EQ(draw.method, "DrawIndexedPrimitive");
  EXPECT_EQ(draw.type, D3DPT_TRIANGLELIST);
  EXPECT_EQ(draw.primitiveCount, 2u);
  EXPECT_EQ(draw.vertexCount, 4u);
  EXPECT_TRUE(draw.tween);
  EXPECT_FLOAT_EQ(draw.tweenFactor, 0.5f);
  EXPECT_EQ(draw.RenderState(D3DRS_VERTEXBLEND), static_cast<DWORD>(D3DVBF_TWEENING));
  EXPECT_FLOAT_EQ(draw.FloatAt(1, 0), 40.0f);  // stream 0 is frame 1 (moved by 30)
  // Afterwards no declaration and no blending.
  IDirect3DVertexDeclaration9* declaration = reinterpret_cast<IDirect3DVertexDeclaration9*>(1);
  dev->GetVertexDeclaration(&declaration);
  EXPECT_EQ(declaration, nullptr);
  DWORD blend = 1;
  dev->GetRenderState(D3DRS_VERTEXBLEND, &blend);
  EXPECT_EQ(blend, static_cast<DWORD>(D3DVBF_DISABLE));

  // Without its declaration (device lost) the figure is not drawn; a reset makes it again.
  morpher.OnLostDevice();
  EXPECT_EQ(morpher.GetDeclaration(), nullptr);
  dev->ClearRecord();
  morpher.Render();
  EXPECT_TRUE(dev->draws.empty());
  ASSERT_EQ(morpher.OnResetDevice(dev), 0);
  morpher.Render();
  EXPECT_EQ(dev->draws.size(), 1u);

  // Released: no frames, nothing drawn, nothing playing.
  morpher.Release();
  EXPECT_EQ(morpher.FrameCount(), 0);
  EXPECT_FALSE(morpher.IsPlaying());
  dev->ClearRecord();
  morpher.Update(0.1f);
  morpher.Render();
  EXPECT_TRUE(dev->draws.empty());
}

TEST_F(MorpherTest, TheDeclarationListsTheTwoFramesAndTheTextureStream) {
  UINT count = 0;
  ASSERT_NE(morpher.GetDeclaration(), nullptr);
  ASSERT_EQ(morpher.GetDeclaration()->GetDeclaration(nullptr, &count), D3D_OK);
  ASSERT_EQ(count, 6u);
  D3DVERTEXELEMENT9 e[6];
  morpher.GetDeclaration()->GetDeclaration(e, &count);
  struct Want {
    WORD stream, offset;
    BYTE type, usage, index;
  };
  const Want want[5] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0},
                        {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0},
                        {1, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 1},
                        {1, 12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 1},
                        {2, 0, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(e[i].Stream, want[i].stream) << i;
    EXPECT_EQ(e[i].Offset, want[i].offset) << i;
    EXPECT_EQ(e[i].Type, want[i].type) << i;
    EXPECT_EQ(e[i].Usage, want[i].usage) << i;
    EXPECT_EQ(e[i].UsageIndex, want[i].index) << i;
  }
  EXPECT_EQ(e[5].Stream, 0xFF);

  // No declaration can be made without a device: the log line, the box and result 1.
  EXPECT_EQ(morpher.OnResetDevice(nullptr), 1);
  EXPECT_EQ(morpher.GetDeclaration(), nullptr);
  EXPECT_NE(LogText().find("Creating MORPHER vertex declaration failed."), std::string::npos);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Failed to create morpher vertex declaration");
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
  morpher.OnResetDevice(dev);
}

// The built game's figure: texture entry 0, base mesh 52 and key frames 53-57.
class MorpherContentTest : public MorpherTest {
 protected:
  void SetUp() override {
    MorpherTest::SetUp();
    SetWide(g_exeFolder, std::string(VQ_BIN_DIR) + "/oltava/");
  }
};

TEST_F(MorpherContentTest, TheLoadingStepLoadsSixFramesWithTheirDurations) {
  LoadMorpherMedia(morpher);
  ASSERT_EQ(morpher.FrameCount(), 6);
  const float durations[6] = {1.5f, 1.5f, 1.0f, 1.5f, 1.5f, 1.5f};
  for (int f = 0; f < 6; ++f) EXPECT_FLOAT_EQ(morpher.FrameDuration(f), durations[f]) << f;
  ASSERT_NE(morpher.GetTexture(), nullptr);
  EXPECT_GT(morpher.GetTexture()->GetLevelCount(), 1u);  // a full mip chain
  EXPECT_GT(morpher.FaceCount(), 0);
  EXPECT_TRUE(boxes.empty());
  // The key frames really move the figure: frame 1's vertices differ from frame 0's.
  morpher.SetFramePair(0, 1);
  dev->ClearRecord();
  morpher.Render();
  ASSERT_EQ(dev->draws.size(), 1u);
  IDirect3DVertexBuffer9* frames[2] = {};
  UINT offset = 0, stride = 0;
  dev->GetStreamSource(0, &frames[0], &offset, &stride);
  dev->GetStreamSource(1, &frames[1], &offset, &stride);
  ASSERT_TRUE(frames[0] && frames[1]);
  void* a = nullptr;
  void* b = nullptr;
  frames[0]->Lock(0, 0, &a, D3DLOCK_READONLY);
  frames[1]->Lock(0, 0, &b, D3DLOCK_READONLY);
  float largest = 0.0f;
  for (int i = 0; i < morpher.VertexCount(); ++i) {
    const MorphVertex& p = static_cast<const MorphVertex*>(a)[i];
    const MorphVertex& q = static_cast<const MorphVertex*>(b)[i];
    largest = std::max(largest, std::fabs(p.position.y - q.position.y));
  }
  EXPECT_GT(largest, 10.0f);
  frames[0]->Unlock();
  frames[1]->Unlock();
  for (auto* f : frames) f->Release();
}

TEST_F(MorpherContentTest, AnEntryThatCannotBeCopiedIsLeftOut) {
  // A pack that ends after key frame 54: the figure plays the frames it has.
  std::vector<formats::PackSourceEntry> entries;
  SetWide(g_exeFolder, root_.string() + "/");
  for (int i = 0; i <= 54; ++i) {
    std::string mesh = i >= 52 ? Square(static_cast<float>(i)) : std::string("-");
    entries.push_back(
        {std::string("e").append(std::to_string(i)), std::vector<std::uint8_t>(mesh.begin(), mesh.end())});
  }
  WritePack("media.sfp", entries);
  LoadMorpherMedia(morpher);
  EXPECT_EQ(morpher.FrameCount(), 3);
  EXPECT_FLOAT_EQ(morpher.FrameDuration(2), 1.0f);
  EXPECT_EQ(morpher.GetTexture(), nullptr);  // entry 0 is no picture
}

}  // namespace
