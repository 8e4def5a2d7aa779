// Debug annotations: lines, axes and boxes for one frame, queued by the annotation stage and
// deleted at the frame's end; the line's drawing on the recording device.
#include <gtest/gtest.h>

#include <algorithm>

#include "math_compare.h"
#include "quenlor_annotation.h"
#include "quenlor_baseeffect.h"
#include "quenlor_rsannotation.h"
#include "world_support.h"

using namespace Quenlor;
using namespace worldtest;
using testsupport::VectorNear;

namespace {

// Counts the render items and notes the lines among them.
struct Recorder : IRenderRecorder {
  // Every item adds its container's name, but only items whose target is a line add to lines, so
  // the two vectors can differ in length.
  void OnAdd(const CRenderItem& item, const std::string& container) override {
    if (auto* line = dynamic_cast<CLineRenderTarget*>(item.pTarget)) lines.push_back(line);
    containers.push_back(container);
  }
  std::vector<CLineRenderTarget*> lines;
  std::vector<std::string> containers;
};

// Deletions counted.
struct Counted : CNode {
  // The counter lives outside the object, so deletions can still be read after the object is gone.
  explicit Counted(int* deaths) : deaths(deaths) {}
  ~Counted() override { ++*deaths; }
  // Counts the requests to queue it and reports one item queued each time.
  int QueueForRendering() override {
    ++queued;
    return 1;
  }
  int* deaths;
  int queued = 0;
};

class AnnotationTest : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    // Diffuse.fx is copied from the game's effects folder into the test data and the resources are
    // rescanned, so that the line targets can load it.
    WriteData("Diffuse.fx", testsupport::ReadFile(std::string(QUENLOR_DATA_EFFECTS) + "/Diffuse.fx"));
    Rescan();
    // From here on, the recorder sees every item added to the queue.
    queue->SetRecorder(&recorder);
  }
  void TearDown() override {
    // The recorder is detached before the base teardown, so the queue keeps no pointer to this
    // fixture's member.
    queue->SetRecorder(nullptr);
    ModelFixture::TearDown();
  }
  // What the annotation stage queues this frame.
  std::vector<CLineRenderTarget*> Queued(CAnnotation& handler) {
    // Only lines is cleared; containers keeps growing across calls, and the first test reads only
    // its last entry.
    recorder.lines.clear();
    // Executing the annotation stage queues whatever the handler holds for this frame.
    CRSAnnotation(&handler).Execute();
    return recorder.lines;
  }

  Recorder recorder;
  CFrameEvent event;
};

TEST_F(AnnotationTest, OffMakesNothingOnDrawsForOneFrame) {
  CAnnotation handler;
  handler.AddLine(CVector3(), CVector3(1, 0, 0), 0xFFFFFFFFu, nullptr);
  handler.AddAxes(1.0f, nullptr);
  handler.AddBox(CVector3(), CVector3(1, 1, 1), 0xFFFFFFFFu, nullptr);
  // While annotations are off, the three add calls store nothing, so both counts stay 0.
  EXPECT_EQ(handler.GetDrawCount(), 0u);
  EXPECT_EQ(handler.GetDeleteCount(), 0u);

  // Toggle turns annotations on.
  handler.Toggle();
  CMatrix world(true);
  world.SetRow(3, CVector3(5, 6, 7), 1.0f);
  // The world matrix only translates by (5, 6, 7). The vertices keep the given points and colour:
  // the second vertex's z is the end point's 6.
  handler.AddLine(CVector3(1, 2, 3), CVector3(4, 5, 6), 0xFF102030u, &world);
  std::vector<CLineRenderTarget*> lines = Queued(handler);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(recorder.containers.back(), "nosort") << "drawn through Diffuse.fx";
  ASSERT_NE(lines[0]->GetMaterial(0)->effect, nullptr);
  EXPECT_EQ(lines[0]->GetMaterial(0)->effect->GetName(), "Diffuse.fx");
  EXPECT_TRUE(VectorNear(lines[0]->GetWorldMatrix(0).GetRow(3), CVector3(5, 6, 7)));
  EXPECT_EQ(lines[0]->GetVertices()[0].colour, 0xFF102030u);
  EXPECT_FLOAT_EQ(lines[0]->GetVertices()[1].z, 6.0f);
  EXPECT_TRUE(Queued(handler).size() == 1u) << "queued until the frame ends";
  // The queue is emptied before FrameEnded deletes the lines, so no queued item is left pointing
  // at a deleted line.
  queue->ClearContainers();
  EXPECT_TRUE(handler.FrameEnded(event));
  EXPECT_TRUE(Queued(handler).empty()) << "deleted at the frame's end (AddressSanitizer)";
  // A second Toggle turns annotations off.
  handler.Toggle();
  handler.AddLine(CVector3(), CVector3(1, 0, 0), 0xFFFFFFFFu, nullptr);
  EXPECT_TRUE(Queued(handler).empty()) << "off again";
}

TEST_F(AnnotationTest, AxesAreRedGreenBlueOfTheGivenLength) {
  CAnnotation handler;
  handler.Toggle();
  // The lines run from the origin, one along each axis, each ending 2.5 along it.
  handler.AddAxes(2.5f, nullptr);
  std::vector<CLineRenderTarget*> lines = Queued(handler);
  ASSERT_EQ(lines.size(), 3u);
  const uint32_t colours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
  const CVector3 ends[3] = {CVector3(2.5f, 0, 0), CVector3(0, 2.5f, 0), CVector3(0, 0, 2.5f)};
  for (int i = 0; i < 3; ++i) {
    const CLineRenderTarget::Vertex* v = lines[static_cast<size_t>(i)]->GetVertices();
    EXPECT_TRUE(VectorNear(CVector3(v[0].x, v[0].y, v[0].z), CVector3())) << i;
    EXPECT_TRUE(VectorNear(CVector3(v[1].x, v[1].y, v[1].z), ends[i])) << i;
    EXPECT_EQ(v[0].colour, colours[i]) << i;
    EXPECT_EQ(v[1].colour, colours[i]) << i;
  }
  // FrameEnded frees the lines queued in this test.
  handler.FrameEnded(event);
}

TEST_F(AnnotationTest, BoxIsFifteenLinesBetweenTheSelectedCorners) {
  CAnnotation handler;
  handler.Toggle();
  // min and max differ on every axis, so each coordinate shows which corner it came from.
  const CVector3 min(-1, -2, -3), max(4, 5, 6);
  handler.AddBox(min, max, 0xFF00FFFFu, nullptr);
  std::vector<CLineRenderTarget*> lines = Queued(handler);
  ASSERT_EQ(lines.size(), 15u);
  // Each selector holds six characters: the first three pick the start corner and the last three
  // the end, with 1 taking max and 0 taking min per axis. For example, "010110" runs from (-1, 5,
  // -3) to (4, 5, -3). The list follows the order in which the box adds its lines.
  const char* const selectors[15] = {"000010", "010110", "110100", "100000", "001011", "011111", "111101", "101001",
                                     "010011", "011111", "110111", "000100", "000001", "001101", "100101"};
  auto pick = [&](const char* s) {
    return CVector3(s[0] == '1' ? max.x : min.x, s[1] == '1' ? max.y : min.y, s[2] == '1' ? max.z : min.z);
  };
  for (size_t i = 0; i < 15; ++i) {
    const CLineRenderTarget::Vertex* v = lines[i]->GetVertices();
    EXPECT_TRUE(VectorNear(CVector3(v[0].x, v[0].y, v[0].z), pick(selectors[i]))) << i;
    // Adding 3 to the pointer skips to the end corner's three characters.
    EXPECT_TRUE(VectorNear(CVector3(v[1].x, v[1].y, v[1].z), pick(selectors[i] + 3))) << i;
    EXPECT_EQ(v[0].colour, 0xFF00FFFFu);
  }
  handler.FrameEnded(event);
}

TEST_F(AnnotationTest, ObjectsToDeleteAreNeverQueuedAndPendingOnesGoWithTheHandler) {
  int deaths = 0;
  auto* drawn = new Counted(&deaths);
  auto* kept = new Counted(&deaths);
  auto* onlyDeleted = new Counted(&deaths);
  {
    CAnnotation handler;
    // Passing true marks drawn for deletion at the frame's end, and passing false leaves kept with
    // the test. onlyDeleted is only to be deleted and is never drawn.
    handler.AddObject(drawn, true);
    handler.AddObject(kept, false);
    handler.AddObjectToDelete(onlyDeleted);
    // QueueAll queues the draw list; the delete-only object is not on it.
    handler.QueueAll();
    EXPECT_EQ(drawn->queued, 1);
    EXPECT_EQ(kept->queued, 1);
    EXPECT_EQ(onlyDeleted->queued, 0);
    handler.FrameEnded(event);
    // drawn and onlyDeleted are gone, and kept survives.
    EXPECT_EQ(deaths, 2);
    handler.QueueAll();
    EXPECT_EQ(kept->queued, 1) << "the draw list is emptied too";

    handler.Toggle();
    handler.AddBox(CVector3(), CVector3(1, 1, 1), 0xFFFFFFFFu, nullptr);
    // The box and this object are still pending when the handler leaves the scope.
    handler.AddObjectToDelete(new Counted(&deaths));
  }
  EXPECT_EQ(deaths, 3) << "the destructor deletes what is pending (and the box's lines: LeakSanitizer)";
  // kept was never handed over for deletion, so the test frees it.
  delete kept;
}

TEST_F(AnnotationTest, LineDrawsOneUnlitLineListFromMemory) {
  CAnnotation handler;
  handler.Toggle();
  handler.AddLine(CVector3(), CVector3(1, 1, 1), 0xFFFFFFFFu, nullptr);
  std::vector<CLineRenderTarget*> lines = Queued(handler);
  ASSERT_EQ(lines.size(), 1u);
  // record() accumulates device calls across the test, so start marks where this render's calls
  // begin.
  const size_t start = record().size();
  EXPECT_EQ(lines[0]->Render(0), plat::DEV_OK);
  const std::vector<std::string> drawn(record().begin() + static_cast<long>(start), record().end());
  const std::vector<std::string> expected = {"SetRenderState 137 0", "SetVertexFormat 0x42",
                                             "DrawPrimitiveFromMemory 2 1 16", "SetRenderState 137 1"};
  size_t found = 0;
  // found advances only on a match, so the expected calls must appear in this order, each as the
  // prefix of a recorded line, with any other calls allowed between them.
  for (const std::string& line : drawn)
    if (found < expected.size() && line.rfind(expected[found], 0) == 0) ++found;
  EXPECT_EQ(found, expected.size()) << ::testing::PrintToString(drawn);
  handler.FrameEnded(event);
}

TEST_F(AnnotationTest, WithoutQueueTheLineHasNoEffectAndIsSkipped) {
  // With no current render queue, the line is created without an effect, and queuing it reports 0
  // items.
  getCurrentRenderQueue().reset();
  CAnnotation handler;
  handler.Toggle();
  handler.AddLine(CVector3(), CVector3(1, 0, 0), 0xFFFFFFFFu, nullptr);
  ASSERT_EQ(handler.GetDrawCount(), 1u);
  CNode* line = handler.GetDrawList().front();
  EXPECT_EQ(line->GetMaterial(0)->effect, nullptr);
  EXPECT_EQ(line->QueueForRendering(), 0);
  handler.FrameEnded(event);
}

}  // namespace
