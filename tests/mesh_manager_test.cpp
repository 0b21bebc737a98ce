// The mesh manager and its text-mesh parser: registering, building buffers from a pack, refusing
// malformed meshes and rebuilding after a lost device.
#include "engine/mesh_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/recording_device.h"
#include "platform/win32.h"
#include "tests/resource_test_fixture.h"

namespace {

// The normals of vertices 0 and 2 have lengths 2 and 3, so the parser must scale them to unit
// length; vertex 3 has z 0.5 and vertex 0 has v 1, giving distinct values to check after parsing
// and after the buffer upload.
const char kSquare[] =
    "Faces:2\n"
    "Indexes:6\n"
    "0 1 2\n"
    "0 2 3\n"
    "Verts:4\n"
    "p[-1.000000 -1.000000 0.000000] n[0.000000 0.000000 2.000000] t[0.000000 1.000000]\n"
    "p[-1.000000 1.000000 0.000000] n[0.000000 0.000000 -1.000000] t[0.000000 0.000000]\n"
    "p[1.000000 1.000000 0.000000] n[0.000000 3.000000 0.000000] t[1.000000 0.000000]\n"
    "p[1.000000 -1.000000 0.500000] n[0.000000 0.000000 -1.000000] t[1.000000 1.000000]\n";

// Copies the characters of a mesh text into the bytes of a pack entry.
std::vector<std::uint8_t> Bytes(const std::string& s) {
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

// ParseTextMesh reads from a stdio stream, so fmemopen serves the string as a read-only stream
// without a file; a stream that cannot be opened counts as a failed parse.
bool Parse(const std::string& text, TextMesh& out) {
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  if (!f) return false;
  const bool ok = ParseTextMesh(f, out);
  std::fclose(f);
  return ok;
}

TEST(TextMeshParser, ReadsIndicesAndVerticesWithNormalisedNormals) {
  TextMesh mesh;
  ASSERT_TRUE(Parse(kSquare, mesh));
  EXPECT_EQ(mesh.faces, 2);
  EXPECT_EQ(mesh.indices, (std::vector<WORD>{0, 1, 2, 0, 2, 3}));
  ASSERT_EQ(mesh.vertices.size(), 4u);
  // The stored normal (0 0 2) comes back as (0 0 1), and (0 3 0) below as (0 1 0).
  EXPECT_FLOAT_EQ(mesh.vertices[0].normal.z, 1.0f);
  EXPECT_FLOAT_EQ(mesh.vertices[2].normal.y, 1.0f);
  EXPECT_FLOAT_EQ(mesh.vertices[3].position.z, 0.5f);
  EXPECT_FLOAT_EQ(mesh.vertices[0].v, 1.0f);
  EXPECT_FLOAT_EQ(mesh.vertices[2].u, 1.0f);

  // Windows line ends read the same.
  std::string crlf;
  // Turns each newline into a carriage return and a newline.
  for (char c : std::string(kSquare)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  ASSERT_TRUE(Parse(crlf, mesh));
  EXPECT_EQ(mesh.vertices.size(), 4u);
}

TEST(TextMeshParser, RefusesMalformedMeshes) {
  const std::string v = "p[0 0 0] n[0 0 1] t[0 0]\n";
  // A valid three-vertex block, so that each case below fails only on the text placed before it.
  const std::string threeVerts = "Verts:3\n" + v + v + v;
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"empty", ""},
      {"no face count", "Indexes:3\n0 1 2\n" + threeVerts},
      {"index count is not three per face", "Faces:1\nIndexes:4\n0 1 2\n" + threeVerts},
      {"no faces", "Faces:0\nIndexes:0\n" + threeVerts},
      {"negative faces", "Faces:-1\nIndexes:-3\n" + threeVerts},
      {"huge face count", "Faces:300000000\nIndexes:900000000\n0 1 2\n" + threeVerts},
      {"a short triangle line", "Faces:1\nIndexes:3\n0 1\n" + threeVerts},
      {"missing triangle lines", "Faces:2\nIndexes:6\n0 1 2\n" + threeVerts},
      {"an index past the vertices", "Faces:1\nIndexes:3\n0 1 3\n" + threeVerts},
      {"a negative index", "Faces:1\nIndexes:3\n0 -1 2\n" + threeVerts},
      {"an index past 16 bits", "Faces:1\nIndexes:3\n0 1 65536\n" + threeVerts},
      {"no vertex count", "Faces:1\nIndexes:3\n0 1 2\n" + v + v + v},
      {"too many vertices", "Faces:1\nIndexes:3\n0 1 2\nVerts:65537\n" + v + v + v},
      {"missing vertex lines", "Faces:1\nIndexes:3\n0 1 2\nVerts:3\n" + v + v},
      {"a bad vertex line", "Faces:1\nIndexes:3\n0 1 2\nVerts:3\n" + v + v + "p[0 0 0] n[0 0 1]\n"},
      {"an over-long line", "Faces:1\nIndexes:3\n0 1 2\nVerts:3\n" + v + v + "p[0 0 0] n[0 0 1] t[0 " +
                                std::string(300, '0') + "]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextMesh mesh;
    // Faces is preset to a nonzero value to show that a failed parse resets the output, not merely
    // that it leaves it untouched.
    mesh.faces = 9;
    EXPECT_FALSE(Parse(c.text, mesh));
    EXPECT_EQ(mesh.faces, 0);
    EXPECT_TRUE(mesh.indices.empty());
    EXPECT_TRUE(mesh.vertices.empty());
  }
}

class MeshManagerTest : public ResourceFolderTest {
 protected:
  void SetUp() override {
    ResourceFolderTest::SetUp();
    dev = platform::RecordingDevice::Create();
    // Records the text, caption and type of each box, converted to UTF-8, and answers IDOK so that
    // nothing waits.
    SetMessageBoxHandlerForTests([this](std::u16string text, std::u16string caption, UINT type) {
      boxes.push_back({ToUtf8(text), ToUtf8(caption), type});
      return IDOK;
    });
    manager.OnCreateDevice(dev);
  }
  void TearDown() override {
    SetMessageBoxHandlerForTests(nullptr);
    manager.OnDestroyDevice();
    EXPECT_EQ(dev->Release(), 0u);
    ResourceFolderTest::TearDown();
  }
  // The pack holds two entries, in order, so FindOrAdd entry 0 is the first mesh and entry 1 the
  // second.
  void WriteMedia(const std::string& mesh0, const std::string& mesh1) {
    WritePack("media.sfp", {{"square", Bytes(mesh0)}, {"other", Bytes(mesh1)}});
  }

  struct Box {
    std::string text, caption;
    UINT type;
  };
  std::vector<Box> boxes;
  platform::RecordingDevice* dev = nullptr;
  CMeshManager manager;
};

TEST_F(MeshManagerTest, BuildsBuffersOnceForEachNameAndEntry) {
  WriteMedia(kSquare, kSquare);
  int a = -1, b = -1, c = -1, d = -1;
  // A repeated name and entry pair gets back the existing record index 0; entry 1 adds record 1,
  // and the differently cased name adds record 2.
  EXPECT_EQ(manager.FindOrAdd(u"media.sfp", 0, a), 0);
  EXPECT_EQ(manager.FindOrAdd(u"media.sfp", 0, b), 0);
  manager.FindOrAdd(u"media.sfp", 1, c);
  manager.FindOrAdd(u"MEDIA.sfp", 0, d);  // names compare exactly
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(d, 2);
  EXPECT_EQ(manager.Count(), 3);
  // GetRecord answers null outside 0 to Count minus 1.
  EXPECT_EQ(manager.GetRecord(3), nullptr);
  EXPECT_EQ(manager.GetRecord(-1), nullptr);

  EXPECT_EQ(manager.CreateAllBuffers(), 0);
  MeshRecord* r = manager.GetRecord(0);
  ASSERT_NE(r, nullptr);
  ASSERT_TRUE(r->built);
  EXPECT_EQ(r->indexCount, 6);
  EXPECT_EQ(r->faceCount, 2);
  EXPECT_EQ(r->vertexCount, 4);
  D3DINDEXBUFFER_DESC ib{};
  ASSERT_EQ(r->indexBuffer->GetDesc(&ib), D3D_OK);
  // Six 16-bit indices at 2 bytes each make 12 bytes.
  EXPECT_EQ(ib.Size, 12u);
  EXPECT_EQ(ib.Format, D3DFMT_INDEX16);
  EXPECT_EQ(ib.Pool, D3DPOOL_MANAGED);
  D3DVERTEXBUFFER_DESC vb{};
  ASSERT_EQ(r->vertexBuffer->GetDesc(&vb), D3D_OK);
  // Four vertices at a 32-byte stride make 128 bytes.
  EXPECT_EQ(vb.Size, 128u);
  EXPECT_EQ(vb.FVF, 0x112u);
  EXPECT_EQ(vb.Usage, static_cast<DWORD>(D3DUSAGE_WRITEONLY));

  void* data = nullptr;
  ASSERT_EQ(r->indexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
  const WORD* idx = static_cast<const WORD*>(data);
  // Positions 4 and 5 hold the last two indices of the second triangle, 0 2 3.
  EXPECT_EQ(idx[4], 2);
  EXPECT_EQ(idx[5], 3);
  r->indexBuffer->Unlock();
  ASSERT_EQ(r->vertexBuffer->Lock(0, 0, &data, 0), D3D_OK);
  const MeshVertex* verts = static_cast<const MeshVertex*>(data);
  // The buffer holds the normalised normal, 1 and not the stored 2.
  EXPECT_FLOAT_EQ(verts[0].normal.z, 1.0f);
  EXPECT_FLOAT_EQ(verts[3].position.z, 0.5f);
  r->vertexBuffer->Unlock();
}

TEST_F(MeshManagerTest, FailedMeshesStayUnbuiltWithoutBuffers) {
  // Entry 1 refers to vertex 5 with only one vertex given, so the parser refuses it; entry 9 lies
  // past the two entries of the pack.
  WriteMedia(kSquare, "Faces:1\nIndexes:3\n0 1 5\nVerts:1\np[0 0 0] n[0 0 1] t[0 0]\n");
  int bad = -1, missing = -1;
  manager.FindOrAdd(u"media.sfp", 1, bad);
  manager.FindOrAdd(u"media.sfp", 9, missing);
  // Failed records are retried on each call, and both calls leave them unbuilt.
  manager.CreateAllBuffers();
  manager.CreateAllBuffers();
  for (int i : {bad, missing}) {
    const MeshRecord* r = manager.GetRecord(i);
    EXPECT_FALSE(r->built);
    EXPECT_EQ(r->vertexBuffer, nullptr);
    EXPECT_EQ(r->indexBuffer, nullptr);
    EXPECT_EQ(r->faceCount, 0);
  }
  // The missing mesh's box is shown by each of the two tries.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, boxes[0].text);
  EXPECT_EQ(boxes[0].text.rfind("Failed to open mesh:\n", 0), 0u);
  // The scratch file named as the system writes its path.
  EXPECT_EQ(boxes[0].text, "Failed to open mesh:\n" + HostPath(g_tempFilePath));
  // A backslash here would mean the program's own path form was shown instead of the host form.
  EXPECT_EQ(boxes[0].text.find('\\'), std::string::npos) << boxes[0].text;
  EXPECT_EQ(boxes[0].caption, "FATAL ERROR");
  EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONERROR);
  const std::string log = LogText();
  std::size_t lines = 0;
  for (std::size_t p = log.find("Failed to createBuffers in CMeshManager"); p != std::string::npos;
       p = log.find("Failed to createBuffers in CMeshManager", p + 1))
    ++lines;
  // Two failing records times two CreateAllBuffers calls make four log lines.
  EXPECT_EQ(lines, 4u);
}

TEST_F(MeshManagerTest, LostAndResetCycleRebuildsFromThePack) {
  // The face count cannot be read as a number, so entry 1 fails to parse while entry 0 builds.
  WriteMedia(kSquare, "Faces:oops\n");
  int good = -1, broken = -1;
  manager.FindOrAdd(u"media.sfp", 0, good);
  manager.FindOrAdd(u"media.sfp", 1, broken);
  manager.CreateAllBuffers();
  ASSERT_TRUE(manager.GetRecord(good)->built);
  ASSERT_FALSE(manager.GetRecord(broken)->built);

  // OnLostDevice releases the buffers of every record, the good one included, and clears each
  // built flag.
  manager.OnLostDevice();
  for (int i : {good, broken}) {
    EXPECT_FALSE(manager.GetRecord(i)->built);
    EXPECT_EQ(manager.GetRecord(i)->vertexBuffer, nullptr);
    EXPECT_EQ(manager.GetRecord(i)->indexBuffer, nullptr);
  }
  // The device goes through loss, a cooperative level check and a Reset before the manager is told
  // of the reset, the order a real lost device requires.
  platform::SimulateDeviceLost(dev);
  dev->TestCooperativeLevel();
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  ASSERT_EQ(dev->Reset(&pp), D3D_OK);

  // The pack changed meanwhile: the reset reads it again, and the mesh that failed is retried.
  const std::string triangle =
      "Faces:1\nIndexes:3\n0 1 2\nVerts:3\np[0 0 0] n[0 0 1] t[0 0]\np[1 0 0] n[0 0 1] t[1 0]\n"
      "p[0 1 0] n[0 0 1] t[0 1]\n";
  WriteMedia(kSquare, triangle);
  // The reset reads the pack again instead of reusing earlier data, so the entry that failed now
  // builds as the one-triangle mesh.
  manager.OnResetDevice(dev);
  ASSERT_TRUE(manager.GetRecord(good)->built);
  ASSERT_TRUE(manager.GetRecord(broken)->built);
  EXPECT_EQ(manager.GetRecord(broken)->faceCount, 1);
  EXPECT_EQ(manager.GetRecord(broken)->indexCount, 3);
  EXPECT_EQ(manager.GetRecord(good)->vertexCount, 4);

  // OnDestroyDevice drops every record, and no box appeared because every open succeeded.
  manager.OnDestroyDevice();
  EXPECT_EQ(manager.Count(), 0);
  EXPECT_TRUE(boxes.empty());
}

}  // namespace

namespace {

// The page meshes the content builder made for game A, built through the mesh manager.
class BuiltMeshesTest : public ResourceFolderTest {
 protected:
  void SetUp() override {
    ResourceFolderTest::SetUp();
    const std::filesystem::path game = std::filesystem::path(VQ_BIN_DIR) / "brakmere";
    // Without the built pack the test is skipped; TearDown still runs then, with dev left null.
    if (!std::filesystem::exists(game / "Resources" / "media.sfp")) GTEST_SKIP() << "no built content";
    // g_exeFolder is set with a trailing slash so that pack names resolve inside the game folder.
    SetWide(g_exeFolder, game.string() + "/");
    dev = platform::RecordingDevice::Create();
    manager.OnCreateDevice(dev);
  }
  void TearDown() override {
    manager.OnDestroyDevice();
    // dev is null when SetUp skipped before creating the device.
    if (dev) {
      EXPECT_EQ(dev->Release(), 0u);
    }
    ResourceFolderTest::TearDown();
  }
  // The record's vertices, read back from its buffer.
  std::vector<MeshVertex> Vertices(MeshRecord* r) {
    void* data = nullptr;
    EXPECT_EQ(r->vertexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    const auto* v = static_cast<const MeshVertex*>(data);
    // The vertices are copied out before Unlock, since the locked pointer is valid only until
    // then.
    std::vector<MeshVertex> out(v, v + r->vertexCount);
    r->vertexBuffer->Unlock();
    return out;
  }
  std::vector<WORD> Indices(MeshRecord* r) {
    void* data = nullptr;
    EXPECT_EQ(r->indexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    const auto* i = static_cast<const WORD*>(data);
    std::vector<WORD> out(i, i + r->indexCount);
    r->indexBuffer->Unlock();
    return out;
  }
  platform::RecordingDevice* dev = nullptr;
  CMeshManager manager;
};

TEST_F(BuiltMeshesTest, PageMeshesFitThePageCamera) {
  int pageB = -1, pageA = -1, snapshot = -1;
  manager.FindOrAdd(u"media.sfp", 68, pageB);
  manager.FindOrAdd(u"media.sfp", 69, pageA);
  manager.FindOrAdd(u"media.sfp", 70, snapshot);
  manager.CreateAllBuffers();
  for (int i : {pageB, pageA, snapshot}) {
    SCOPED_TRACE(i);
    MeshRecord* r = manager.GetRecord(i);
    ASSERT_TRUE(r->built);
    const std::vector<MeshVertex> v = Vertices(r);
    const std::vector<WORD> idx = Indices(r);
    // Zero is a sound start because only absolute values are compared.
    float maxX = 0, maxY = 0;
    for (const MeshVertex& m : v) {
      maxX = std::max(maxX, std::fabs(m.position.x));
      maxY = std::max(maxY, std::fabs(m.position.y));
    }
    // About the screen at scale 2 (+-690 x +-518), no more than a rim larger.
    EXPECT_GE(maxX, 689.0f);
    EXPECT_LE(maxX, 760.0f);
    EXPECT_GE(maxY, 517.0f);
    EXPECT_LE(maxY, 580.0f);
    // Faces whose normal points at the camera are wound clockwise as the camera sees them
    // (x right, y up): the cross product of their edges points away from it.
    int towardCamera = 0;
    // The bound f + 2 < size stops a trailing partial triangle from being read.
    for (std::size_t f = 0; f + 2 < idx.size(); f += 3) {
      const MeshVertex &a = v[idx[f]], &b = v[idx[f + 1]], &c = v[idx[f + 2]];
      // The z component of the cross product of edges ab and ac in the x-y plane; with y up, a
      // negative value means the corners run clockwise.
      const float cross = (b.position.x - a.position.x) * (c.position.y - a.position.y) -
                          (b.position.y - a.position.y) * (c.position.x - a.position.x);
      if (a.normal.z < 0) {
        ++towardCamera;
        EXPECT_LT(cross, 0.0f);
      } else {
        EXPECT_GT(cross, 0.0f);
      }
    }
    // At least two faces, one quad, must face the camera.
    EXPECT_GE(towardCamera, 2);
  }
  // The photograph maps the 400 x 300 snapshot of its 512 x 512 texture, top row at the top.
  for (const MeshVertex& m : Vertices(manager.GetRecord(snapshot))) {
    // 400 / 512 = 0.78125 and 300 / 512 = 0.5859375: the right and bottom edges of the snapshot
    // inside the texture.
    EXPECT_FLOAT_EQ(m.u, m.position.x < 0 ? 0.0f : 0.78125f);
    EXPECT_FLOAT_EQ(m.v, m.position.y > 0 ? 0.0f : 0.5859375f);
  }
}

}  // namespace

// A user-data folder that cannot take the scratch copy (full, read-only) moves it to the private
// temporary folder: every mesh still builds, no error box, one log line.
TEST_F(MeshManagerTest, AScratchFileTheDataFolderCannotTakeMovesToThePrivateTemporaryFolder) {
  struct Case {
    FileFault op;
    int error;
  };
  // Opening fails with EROFS as on a read-only folder, or writing fails with ENOSPC as on a full
  // one.
  for (const Case& c : {Case{FileFault::kOpen, EROFS}, Case{FileFault::kWrite, ENOSPC}}) {
    // The program's own form of the path, with backslashes.
    std::string windowsForm = (root_ / "data.tmp").string();
    std::replace(windowsForm.begin(), windowsForm.end(), '/', '\\');
    SetWide(g_tempFilePath, windowsForm);
    std::filesystem::remove(root_ / "error.log");
    boxes.clear();
    WriteMedia(kSquare, kSquare);
    const std::string inDataFolder = (root_ / "data.tmp").string();
    // The fault is tied to the scratch path in the data folder, so only that copy fails and the
    // moved copy can succeed.
    InjectFileFaultForTests(c.op, 1, c.error, inDataFolder.c_str());
    // A fresh manager for each case, so both meshes are built from the pack while the fault is
    // active.
    CMeshManager meshes;
    meshes.OnCreateDevice(dev);
    int a = -1, b = -1;
    meshes.FindOrAdd(u"media.sfp", 0, a);
    meshes.FindOrAdd(u"media.sfp", 1, b);
    EXPECT_EQ(meshes.CreateAllBuffers(), 0);
    // Faults are cleared right after the build so that later file work in the test runs normally.
    ClearFileFaultsForTests();
    ASSERT_NE(meshes.GetRecord(1), nullptr);
    EXPECT_TRUE(meshes.GetRecord(0)->built);
    EXPECT_TRUE(meshes.GetRecord(1)->built);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text);
    // g_tempFilePath now holds the new location: a different path that keeps the file name
    // data.tmp.
    const std::string moved = HostPath(g_tempFilePath);
    EXPECT_NE(moved, inDataFolder);
    EXPECT_NE(moved.find("/data.tmp"), std::string::npos);
    const std::string log = LogText();
    // Both paths as the system writes them.
    EXPECT_NE(log.find("\tCould not write " + inDataFolder + " (" + std::strerror(c.error) +
                       "): the scratch file moves to " + moved + "\r\n"),
              std::string::npos)
        << log;
    // Each case's manager is destroyed before the next case, so its records release their device
    // buffers.
    meshes.OnDestroyDevice();
  }
}
