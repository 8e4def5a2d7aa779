// The render queue's recording seam: every Add reported in call order, the containers as before.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "device_fixture.h"
#include "quenlor_baseeffect.h"
#include "quenlor_fxeffect.h"
#include "quenlor_material.h"
#include "quenlor_renderqueue.h"
#include "quenlor_texture.h"

namespace {

// Render target that counts its Render calls and offers a material only when it was given an
// effect, so a null effect stands for an item with no material.
struct Target : Quenlor::IRenderTarget {
  explicit Target(Quenlor::CBaseEffect* effect) { material.effect = effect; }
  unsigned IsVisible() const override { return 1; }
  plat::DeviceResult Render(uint32_t) override {
    ++renders;
    return plat::DEV_OK;
  }
  Quenlor::CMaterial* GetMaterial(uint32_t) override { return material.effect ? &material : nullptr; }
  Quenlor::CMaterial material;
  int renders = 0;
};

// Keeps each reported target with the container name it was filed under, in the order OnAdd is
// called.
struct Recorder : Quenlor::IRenderRecorder {
  void OnAdd(const Quenlor::CRenderItem& item, const std::string& containerName) override {
    heard.emplace_back(item.pTarget, containerName);
  }
  std::vector<std::pair<Quenlor::IRenderTarget*, std::string>> heard;
};

class RenderRecorderTest : public testsupport::DeviceFixture {};

}  // namespace

TEST_F(RenderRecorderTest, HearsEveryAddInOrderAndTheContainersWorkAsBefore) {
  std::string asc = Quenlor::GetDefaultEffectText();
  // 8 is the length of the quoted "\"nosort\"" token, quotes included, so the effect written as
  // asc.fx files its items under ascsort instead.
  asc.replace(asc.find("\"nosort\""), 8, "\"ascsort\"");
  WriteData("asc.fx", asc);
  Rescan();
  Quenlor::CRenderQueue queue;
  Target plain(queue.GetDefaultEffect());
  Target sorted(queue.GetEffect("asc.fx", true));
  // With no material the queue reports this item with an empty container name and never renders
  // it.
  Target bare(nullptr);
  ASSERT_EQ(sorted.material.effect->GetContainerName(), "ascsort");

  Recorder recorder;
  queue.SetRecorder(&recorder);
  queue.Add(Quenlor::CRenderItem(&plain, 0));
  queue.Add(Quenlor::CRenderItem(&sorted, 0));
  queue.Add(Quenlor::CRenderItem(&bare, 0));
  queue.Add(Quenlor::CRenderItem(&plain, 1));
  // Once the recorder is cleared, the fifth Add is not heard but still reaches its container,
  // which is why sorted renders twice below.
  queue.SetRecorder(nullptr);
  queue.Add(Quenlor::CRenderItem(&sorted, 0));

  using Heard = std::vector<std::pair<Quenlor::IRenderTarget*, std::string>>;
  EXPECT_EQ(recorder.heard, (Heard{{&plain, "nosort"}, {&sorted, "ascsort"}, {&bare, ""}, {&plain, "nosort"}}));
  queue.RenderContainers();
  EXPECT_EQ(plain.renders, 2);
  EXPECT_EQ(sorted.renders, 2);
  EXPECT_EQ(bare.renders, 0);
}
