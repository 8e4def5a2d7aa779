// Geometry, mesh nodes and the fade quad on the recording fake.
#include <gtest/gtest.h>

#include <cstring>

#include "fake_clock.h"
#include "math_compare.h"
#include "platform/fx_format.h"
#include "platform/vertex_format.h"
#include "quenlor_meshnode.h"
#include "quenlor_timer.h"
#include "render_support.h"

using namespace Quenlor;
using namespace rendertest;

namespace {

// Three floats, twelve bytes, which is the stride the recorded SetStreamSource line reports for
// geometry built from these.
struct Vertex {
  float x, y, z;
};

// `count` vertices along x from `x0` with a step of 1, at y and z 0.
std::vector<Vertex> Row(uint32_t count, float x0 = 0.0f) {
  std::vector<Vertex> vertices;
  for (uint32_t i = 0; i < count; ++i) vertices.push_back({x0 + static_cast<float>(i), 0.0f, 0.0f});
  return vertices;
}

// Each test's nodes queue into the "rec" container, and the effect E is registered with that
// container's name and the fixture's lines, so queued items show up in container->items.
class MeshNodeTest : public QueueFixture {
 protected:
  void SetUp() override {
    QueueFixture::SetUp();
    container = new RecordingContainer();
    // The container is added before E is registered, so the container named "rec" already exists
    // when E refers to it.
    queue->AddContainer("rec", 50, container);
    effect = queue->RegisterEffect(new RecordingEffect("E", "rec", lines));
  }

  // Index bytes are count times two because the indices are uint16_t. An empty list passes
  // nullptr, which makes the geometry draw without an index buffer.
  CGeometryPtr Geometry(const std::vector<Vertex>& vertices, const std::vector<uint16_t>& indices = {}) {
    auto geometry = std::make_shared<CGeometry>();
    EXPECT_TRUE(geometry->SetData(vertices.data(), static_cast<uint32_t>(vertices.size() * sizeof(Vertex)),
                                  indices.empty() ? nullptr : indices.data(),
                                  static_cast<uint32_t>(indices.size() * 2), 0x002));
    return geometry;
  }

  // A node with a two-unit square's geometry and one material drawn by E.
  CMeshNode* Square(const char* name, float x) {
    CMatrix local(true);
    // Row 3, column 0 moves the node along x. For example, x = 5000 gives a world box from 4999 to
    // 5001 in the tree test.
    local.m[3][0] = x;
    auto* node = new CMeshNode(name, local);
    node->SetGeometry(Geometry({{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}}, {0, 1, 2, 2, 1, 3}));
    CMaterial material;
    material.effect = effect;
    node->AddMaterial(material);
    return node;
  }

  Lines lines;
  RecordingContainer* container = nullptr;  // owned by the queue
  CBaseEffect* effect = nullptr;
};

}  // namespace

// Only materials with an effect are queued. Of the three materials here the middle one has none,
// so two items come back, with material indices 0 and 2.
TEST_F(MeshNodeTest, QueuesOneItemPerMaterialWithAnEffect) {
  CMeshNode node;
  CMaterial drawn;
  drawn.effect = effect;
  node.AddMaterial(drawn);
  node.AddMaterial(CMaterial());
  node.AddMaterial(drawn);
  EXPECT_EQ(node.GetMaterialCount(), 3u);
  EXPECT_EQ(node.QueueForRendering(), 2);
  ASSERT_EQ(container->items.size(), 2u);
  EXPECT_EQ(container->items[0].pTarget, &node);
  EXPECT_EQ(container->items[0].dwMaterial, 0u);
  EXPECT_EQ(container->items[1].dwMaterial, 2u);

  // With the current queue gone, QueueForRendering has nowhere to put items and returns 0.
  getCurrentRenderQueue().reset();
  EXPECT_EQ(node.QueueForRendering(), 0) << "no queue to queue into";
}

TEST_F(MeshNodeTest, TheTreeEntryComesWithTheFirstWorldMatrix) {
  CSpatialTree tree(CBox(CVector3(-10000, -10000, -10), CVector3(10000, 10000, 10)), 8000000.0f);
  queue->SetTree(&tree);
  std::unique_ptr<CMeshNode> node(Square("square", 5000.0f));
  // Queueing alone makes no tree entry, and a node without an entry counts as in view.
  node->ProcessTree(CNode::PROCESS_QUEUE);
  EXPECT_FALSE(node->HasTreeEntry());
  EXPECT_TRUE(node->IsInView());
  EXPECT_EQ(container->items.size(), 1u);

  // The world matrix pass is what inserts the node: the square's ±1 extent, moved by 5000, gives
  // the box from (4999, -1, 0) to (5001, 1, 0).
  node->ProcessTree(CNode::PROCESS_WORLD_MATRIX);
  EXPECT_TRUE(node->HasTreeEntry());
  EXPECT_TRUE(testsupport::VectorNear(node->GetWorldBox().min, CVector3(4999, -1, 0)));
  EXPECT_TRUE(testsupport::VectorNear(node->GetWorldBox().max, CVector3(5001, 1, 0)));

  // Only the half x <= 0 is in view: the node is out, until it moves in.
  const CPlane left(CVector3(-1, 0, 0), 0.0f);
  // The query marks the node out because its box lies wholly on the x > 0 side. Queueing then
  // yields nothing until the node moves to -5000 and is re-inserted.
  tree.Query(&left, 1);
  EXPECT_FALSE(node->IsInView());
  container->Clear();
  EXPECT_EQ(node->QueueForRendering(), 0);
  node->GetLocalMatrix().m[3][0] = -5000.0f;
  node->ProcessTree(CNode::PROCESS_WORLD_MATRIX);
  tree.Query(&left, 1);
  EXPECT_TRUE(node->IsInView());
  EXPECT_EQ(node->QueueForRendering(), 1);

  // A node dies with its entry; one that moves to another tree leaves the first.
  CSpatialTree other(CBox(CVector3(-100, -100, -10), CVector3(100, 100, 10)), 1000.0f);
  // Processing with a different tree on the queue moves the entry. The node at -5000 lies outside
  // this tree's ±100 box, and the query still reports it in view.
  queue->SetTree(&other);
  node->ProcessTree(CNode::PROCESS_WORLD_MATRIX);
  other.Query(&left, 1);
  tree.Query(&left, 1);
  EXPECT_TRUE(node->IsInView()) << "outside the other tree's box, in its root cell, on the inside";
  node.reset();
  // Querying after the node is destroyed exercises the tree once the node's entry has gone with
  // it.
  tree.Query(&left, 1);
}

TEST_F(MeshNodeTest, WithoutQueueOrTreeNothingIsKept) {
  std::unique_ptr<CMeshNode> node(Square("square", 0.0f));
  // The queue has no tree set yet, so the world pass makes no entry. Without a queue it makes none
  // either, and the node stays in view.
  node->ProcessTree(CNode::PROCESS_WORLD_MATRIX);
  EXPECT_FALSE(node->HasTreeEntry()) << "the queue has no tree";
  getCurrentRenderQueue().reset();
  node->ProcessTree(CNode::PROCESS_WORLD_MATRIX);
  EXPECT_FALSE(node->HasTreeEntry());
  EXPECT_TRUE(node->IsInView());

  // A tree that dies before its node leaves a harmless entry behind.
  getCurrentRenderQueue() = queue;
  {
    CSpatialTree tree(CBox(CVector3(-10, -10, -10), CVector3(10, 10, 10)), 1.0f);
    queue->SetTree(&tree);
    node->ProcessTree(CNode::PROCESS_WORLD_MATRIX);
    EXPECT_TRUE(node->HasTreeEntry());
    // The tree is unset before it goes out of scope. The node's next world pass then drops its
    // entry instead of keeping it.
    queue->SetTree(nullptr);
  }
  EXPECT_TRUE(node->IsInView());
  node->ProcessTree(CNode::PROCESS_WORLD_MATRIX);
  EXPECT_FALSE(node->HasTreeEntry());
}

// Sixty indices make 20 triangles overall. Subset 1 starts at primitive 10, so it draws 5
// primitives from index 30 over all 50 vertices.
TEST_F(MeshNodeTest, SubsetsDrawTheirRanges) {
  std::vector<uint16_t> indices;
  for (uint16_t i = 0; i < 60; ++i) indices.push_back(static_cast<uint16_t>(i % 50));
  CMeshNode node;
  node.SetGeometry(Geometry(Row(50), indices));
  node.GetGeometry()->SetSubsets({{0, 10}, {10, 5}});
  EXPECT_EQ(node.GetGeometry()->GetPrimitiveCount(), 20u);
  size_t from = record().size();
  EXPECT_EQ(node.Render(1), plat::DEV_OK);
  EXPECT_EQ(Lines(record().begin() + static_cast<long>(from), record().end()),
            (Lines{"SetStreamSource 0 vb1 12", "SetVertexFormat 0x2", "SetIndices ib2 0",
                   "DrawIndexedPrimitive 4 0 50 30 5"}));
  // ALL_SUBSETS draws the whole index range, starting at 0 with 20 primitives, and a subset index
  // past the list fails.
  EXPECT_EQ(node.Render(CGeometry::ALL_SUBSETS), plat::DEV_OK);
  EXPECT_EQ(record().back(), "DrawIndexedPrimitive 4 0 50 0 20");
  EXPECT_EQ(node.Render(2), plat::DEVERR_INVALIDCALL) << "no such subset";

  CMeshNode plain;
  plain.SetGeometry(Geometry(Row(6)));
  // Without indices the subset start is in vertices: primitive 1 starts at vertex 3. Six vertices
  // count as 2 primitives.
  plain.GetGeometry()->SetSubsets({{1, 1}});
  EXPECT_EQ(plain.GetGeometry()->GetPrimitiveCount(), 2u);
  EXPECT_EQ(plain.Render(0), plat::DEV_OK);
  EXPECT_EQ(record().back(), "DrawPrimitive 4 3 1");
  EXPECT_EQ(CMeshNode().Render(0), plat::DEVERR_INVALIDCALL) << "no geometry";
}

TEST_F(MeshNodeTest, GeometryBuffersAndBox) {
  CGeometry geometry;
  const std::vector<Vertex> vertices = {{1, -2, 3}, {-4, 5, 0}, {2, 2, -6}};
  // The box is the per-axis minimum and maximum of the three vertices: x runs from -4 to 2, y from
  // -2 to 5, and z from -6 to 3.
  ASSERT_TRUE(geometry.SetData(vertices.data(), sizeof(Vertex) * 3, nullptr, 0, 0x002, 0x152));
  EXPECT_EQ(geometry.GetStride(), 36u);
  EXPECT_EQ(geometry.GetVertexCount(), 3u);
  EXPECT_EQ(geometry.GetFVF(), 0x152u);
  EXPECT_TRUE(testsupport::VectorNear(geometry.GetBox().min, CVector3(-4, -2, -6)));
  EXPECT_TRUE(testsupport::VectorNear(geometry.GetBox().max, CVector3(2, 5, 3)));
  EXPECT_EQ(geometry.GetPrimitiveCount(), 1u);
  geometry.SetPrimitiveType(plat::PT_LINELIST);
  // Three vertices make one primitive both as triangles and as a line list, since 3 / 2 rounds
  // down to 1.
  EXPECT_EQ(geometry.GetPrimitiveCount(), 1u);

  // A failed index buffer takes the vertex buffer with it; a format without vertices makes none.
  engine.graphics().ScriptResult(plat::fake::FakeCall::CreateIndexBuffer, plat::DEV_E_OUTOFMEMORY);
  const uint16_t indices[3] = {0, 1, 2};
  EXPECT_FALSE(geometry.SetData(vertices.data(), sizeof(Vertex) * 3, indices, 6, 0x002));
  EXPECT_FALSE(geometry.HasBuffers());
  EXPECT_EQ(geometry.Draw(CGeometry::ALL_SUBSETS), plat::DEVERR_INVALIDCALL);
  EXPECT_FALSE(geometry.SetData(vertices.data(), sizeof(Vertex) * 3, nullptr, 0, 0));
  // Eleven bytes are fewer than one twelve-byte vertex, so SetData fails. A zero format or null
  // data fails too.
  EXPECT_FALSE(geometry.SetData(vertices.data(), 11, nullptr, 0, 0x002)) << "less than one vertex";
  EXPECT_FALSE(geometry.SetData(nullptr, 36, nullptr, 0, 0x002));
}

TEST_F(MeshNodeTest, ClonesShareTheGeometryButNotTheTreeEntry) {
  CSpatialTree tree(CBox(CVector3(-100, -100, -10), CVector3(100, 100, 10)), 100.0f);
  queue->SetTree(&tree);
  std::unique_ptr<CMeshNode> node(Square("square", 3.0f));
  node->AddChild(Square("child", 1.0f));
  node->ProcessTree(CNode::PROCESS_WORLD_MATRIX);
  ASSERT_TRUE(node->HasTreeEntry());
  // The clone holds the same geometry pointer and copies the materials, the world box and the
  // child node. It does not copy the tree entry.
  std::unique_ptr<CNode> copy(node->Clone());
  auto* mesh = dynamic_cast<CMeshNode*>(copy.get());
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetGeometry(), node->GetGeometry());
  EXPECT_FALSE(mesh->HasTreeEntry());
  EXPECT_EQ(mesh->GetMaterialCount(), 1u);
  EXPECT_EQ(mesh->GetMaterial(0)->effect, effect);
  EXPECT_TRUE(testsupport::VectorNear(mesh->GetWorldBox().min, node->GetWorldBox().min));
  ASSERT_EQ(mesh->GetChildCount(), 1);
  EXPECT_NE(dynamic_cast<CMeshNode*>(mesh->GetChild(0)), nullptr);
  EXPECT_STREQ(mesh->GetChild(0)->GetName(), "child");
  node.reset();
  // After the original is destroyed, only the clone references the geometry.
  EXPECT_EQ(mesh->GetGeometry().use_count(), 1) << "the clone keeps the geometry alive";
}

TEST_F(MeshNodeTest, UpdateAdvancesTheTexturesByTheFramesSeconds) {
  testsupport::FakeClock clock;
  testsupport::ScopedTimerClock scoped(&clock);
  // The first Update sets the timer's start point. Moving the fake counter by 80 makes the next
  // Update report 80 elapsed.
  CTimer::Instance().Update();
  clock.counter += 80;
  CTimer::Instance().Update();
  ASSERT_DOUBLE_EQ(CTimer::Instance().GetElapsed(), 80.0);
  CMeshNode node;
  CMaterial material;
  material.textures[0].SetTime(1.0f);
  material.textures[3].SetTime(-0.5f);
  node.AddMaterial(material);
  node.AddMaterial(material);
  // Each texture's time advances by a thousandth of the elapsed value, in every material: 1.0
  // becomes 1.08 and -0.5 becomes -0.42.
  node.Update();
  EXPECT_FLOAT_EQ(node.GetMaterial(0)->textures[0].GetTime(), 1.08f);
  EXPECT_FLOAT_EQ(node.GetMaterial(0)->textures[3].GetTime(), -0.42f);
  EXPECT_FLOAT_EQ(node.GetMaterial(1)->textures[0].GetTime(), 1.08f);
}

using MeshNodeDeathTest = MeshNodeTest;

TEST_F(MeshNodeDeathTest, AMaterialPastTheEndStops) {
  CMeshNode node;
  node.AddMaterial(CMaterial());
  EXPECT_NE(node.GetMaterial(0), nullptr);
  // The pattern matches the assertion message from the mesh node source, so the test passes only
  // if that bounds check stops the process.
  EXPECT_DEATH(node.GetMaterial(1), "Assertion failed: dwMaterial < m_Materials.size\\(\\), file .*quenlor_meshnode");
}

TEST_F(MeshNodeTest, FadeQuadIsQueuedOnlyWithAlpha) {
  // Loading fade.fx lets the fade node find its effect when it is constructed.
  UseData({"fade.fx"});
  CFadeMeshNode fade(800, 600);
  ASSERT_EQ(fade.GetMaterialCount(), 1u);
  CBaseEffect* fadeEffect = fade.GetMaterial(0)->effect;
  ASSERT_NE(fadeEffect, nullptr);
  EXPECT_EQ(fadeEffect->GetName(), "fade.fx");
  EXPECT_EQ(fade.GetColour(), 0xAA00FF00u);
  EXPECT_EQ(fade.QueueForRendering(), 1);
  // Only the alpha byte decides queueing: 0x00 skips the node, while 0x01, or the default 0xAA,
  // queues one item.
  fade.SetColour(0x00FFFFFFu);
  EXPECT_EQ(fade.QueueForRendering(), 0);
  fade.SetColour(0x01000000u);
  EXPECT_EQ(fade.QueueForRendering(), 1);
}

TEST_F(MeshNodeTest, FadeQuadDrawsInItsColourAndPutsTheFactorBack) {
  CFadeMeshNode fade(800, 600);
  fade.SetColour(0x80FF0000u);
  // A known factor set beforehand makes the restore at the end of Render observable in the record.
  device().SetRenderState(plat::fx::RS_TEXTUREFACTOR, 0x12345678u);
  size_t from = record().size();
  EXPECT_EQ(fade.Render(0), plat::DEV_OK);
  Lines drawn(record().begin() + static_cast<long>(from), record().end());
  ASSERT_GE(drawn.size(), 3u);
  EXPECT_EQ(drawn[0], "SetTexture 0 null");
  // Render state 60 takes the fade colour, and the texture is unset before drawing, so the colour
  // comes from that factor.
  EXPECT_EQ(drawn[1], "SetRenderState 60 " + std::to_string(0x80FF0000u));
  EXPECT_EQ(drawn[drawn.size() - 2], "DrawIndexedPrimitive 4 0 4 0 2");
  EXPECT_EQ(drawn.back(), "SetRenderState 60 " + std::to_string(0x12345678u));

  const plat::fake::FakeDraw& draw = engine.graphics().GetLastDraw();
  EXPECT_EQ(draw.format, 0x1C4u);
  EXPECT_EQ(draw.stride, 32u);
  EXPECT_EQ(draw.indices, (std::vector<uint16_t>{0, 1, 2, 1, 3, 2}));
  struct FadeVertex {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v;
  };
  // Each vertex is four floats, two colours and two texture floats, 32 bytes, matching the
  // recorded stride.
  ASSERT_EQ(draw.vertices.size(), 4 * sizeof(FadeVertex));
  FadeVertex v[4];
  std::memcpy(v, draw.vertices.data(), sizeof v);
  // The four vertices sit at the screen's corners for 800 x 600, with matching 0 or 1 texture
  // coordinates.
  const float expected[4][4] = {{0, 0, 0, 0}, {0, 600, 0, 1}, {800, 0, 1, 0}, {800, 600, 1, 1}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(v[i].x, expected[i][0]);
    EXPECT_EQ(v[i].y, expected[i][1]);
    EXPECT_EQ(v[i].z, 0.0f);
    EXPECT_EQ(v[i].rhw, 1.0f);
    EXPECT_EQ(v[i].u, expected[i][2]);
    EXPECT_EQ(v[i].v, expected[i][3]);
    EXPECT_EQ(v[i].diffuse, i == 0 ? 0xFF00FF00u : 0xFF000000u);
    EXPECT_EQ(v[i].specular, 0xFFFFFFFFu);
  }
}

TEST_F(MeshNodeTest, FadeQuadWithoutQueueHasNoEffect) {
  // With no current queue at construction the fade node gets no effect, so it never queues.
  getCurrentRenderQueue().reset();
  CFadeMeshNode fade(640, 480);
  EXPECT_EQ(fade.GetMaterial(0)->effect, nullptr);
  EXPECT_EQ(fade.QueueForRendering(), 0);
}
