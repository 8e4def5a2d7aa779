// The render queue: drawables put render items (a target and one of its materials) into it;
// each item goes to the container its material's effect names; the render stages later draw
// every container in ascending priority and empty them. The queue also owns the stage list of
// the frame and the effects by file name, and knows the cameras, the lights and the spatial
// tree of the scene. CRenderQueues keeps the queues by name and runs them for the root.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "quenlor_binarytree.h"
#include "quenlor_effectcamera.h"
#include "quenlor_rendertarget.h"
#include "quenlor_root.h"

namespace Quenlor {

class CBaseEffect;
class CCamera;
class CNode;
class IRenderStage;

using CSpatialTree = CBinaryTree<CNode*>;

// Hears of every item given to a render queue, in call order; tests watch a frame with it.
class IRenderRecorder {
 public:
  virtual ~IRenderRecorder() = default;
  // containerName: the container the item went to; empty when the queue skipped it.
  virtual void OnAdd(const CRenderItem& item, const std::string& containerName) = 0;
};

class IRenderQueueContainer {
 public:
  virtual ~IRenderQueueContainer() = default;
  virtual void Add(const CRenderItem& item) = 0;
  // Draws every item, each through its effect.
  virtual void Render() = 0;
  // Forgets every item without drawing.
  virtual void Clear() = 0;
  // The position, in the order Render draws them, of the last item that hides what is behind it
  // (IRenderTarget::HidesWhatIsBehind); -1 when none does. Base: -1.
  virtual long LastHidingItem(const CMatrix& /*viewProjection*/) { return -1; }
  // Draws the items from position `first` of the drawing order on. Base: Render, from 0 only.
  virtual void RenderFrom(size_t first) {
    if (first == 0) Render();
  }
};

class CRenderQueue {
 public:
  // "nosort", priority 400: every item, in the order added.
  class CNoSortingContainer : public IRenderQueueContainer {
   public:
    void Add(const CRenderItem& item) override;
    void Render() override { RenderFrom(0); }
    void Clear() override { m_Items.clear(); }
    long LastHidingItem(const CMatrix& viewProjection) override;
    void RenderFrom(size_t first) override;

   private:
    std::vector<std::pair<CRenderItem, CBaseEffect*>> m_Items;
  };

  // Items whose target offers a world matrix, keyed by the squared distance from the queue's
  // current camera (the origin while it has none) to the target. A run of items sharing an
  // effect is bracketed by one more Begin and End of that effect.
  class CDepthSortingContainer : public IRenderQueueContainer {
   public:
    explicit CDepthSortingContainer(const CRenderQueue& queue) : m_Queue(queue) {}
    void Add(const CRenderItem& item) override;
    void Clear() override { m_Items.clear(); }

   protected:
    using CItems = std::multimap<float, std::pair<CRenderItem, CBaseEffect*>>;
    template <class Iterator>
    static void DrawRuns(Iterator begin, Iterator end);
    template <class Iterator>
    static long LastHiding(Iterator begin, Iterator end, const CMatrix& viewProjection);
    CItems m_Items;

   private:
    const CRenderQueue& m_Queue;
  };

  // "ascsort", priority 100: nearest first; equal distances in the order added.
  class CAscDepthSortingContainer : public CDepthSortingContainer {
   public:
    using CDepthSortingContainer::CDepthSortingContainer;
    void Render() override { RenderFrom(0); }
    long LastHidingItem(const CMatrix& viewProjection) override;
    void RenderFrom(size_t first) override;
  };

  // "descsort", priority 300: farthest first; equal distances in reverse order of adding.
  class CDescDepthSortingContainer : public CDepthSortingContainer {
   public:
    using CDepthSortingContainer::CDepthSortingContainer;
    void Render() override { RenderFrom(0); }
    long LastHidingItem(const CMatrix& viewProjection) override;
    void RenderFrom(size_t first) override;
  };

  // Registers the three containers and makes the default effect (CreateDefaultEffect), owned
  // as "::default". Without a device there is no default effect: names that fail then give null.
  CRenderQueue();
  virtual ~CRenderQueue();
  CRenderQueue(const CRenderQueue&) = delete;
  CRenderQueue& operator=(const CRenderQueue&) = delete;

  // Owned from now on.
  void AddContainer(const std::string& name, int priority, IRenderQueueContainer* container);
  // The first container of that name in ascending priority; null when there is none.
  IRenderQueueContainer* GetContainer(const std::string& name) const;

  // The effect registered under the name. An absent name is loaded and registered when `load`
  // is set; a name that failed to load or register, and any absent name without `load`, gives
  // the default effect. A failed name is remembered: it is not loaded again.
  CBaseEffect* GetEffect(const char* fileName, bool load);
  // Takes the effect: registers it with the container it names and returns it. A duplicate name
  // returns the registered effect, an absent container the default effect; in both cases the
  // given effect is deleted.
  CBaseEffect* RegisterEffect(CBaseEffect* effect);
  CBaseEffect* GetDefaultEffect() const { return m_pDefaultEffect; }
  // Not taken: give one of this queue's effects.
  void SetDefaultEffect(CBaseEffect* effect) { m_pDefaultEffect = effect; }

  // Into the container of the item's effect. An item without material or effect is skipped and
  // logged once for its target. The recorder, if any, hears of every call.
  void Add(const CRenderItem& item);
  // Not owned; null stops recording.
  void SetRecorder(IRenderRecorder* recorder) { m_pRecorder = recorder; }
  // Every container in ascending priority; clearing also empties the light list. With a current
  // camera, what lies before the last item that hides what is behind it (in the order of
  // drawing) is left out: it would not show (not while plat::DrawSkipsOn() is off).
  void RenderContainers();
  // The same, leaving out every item `skip` answers true for, up to the container named
  // `skipUntil` (from there on nothing is left out; empty: no such container).
  void RenderContainers(const std::function<bool(const CRenderItem&)>& skip, const std::string& skipUntil);
  void ClearContainers();

  void AddStage(IRenderStage* stage, bool owned);
  // Deletes the owned stages.
  void ClearStages();
  void ExecuteStages();
  size_t GetStageCount() const { return m_Stages.size(); }
  IRenderStage* GetStage(size_t index) const { return m_Stages.at(index).stage; }

  // Cameras and lights are not owned.
  void AddCamera(CCamera* camera) { m_Cameras.push_back(camera); }
  void SetCamera(unsigned nIndex);
  CCamera* GetCamera() const;
  bool HasCamera() const { return m_pCamera != nullptr; }
  size_t GetCameraCount() const { return m_Cameras.size(); }
  // Asserts "nIndex < m_Cameras.size()".
  CCamera* GetCameraAt(size_t nIndex) const;

  // For this frame: ClearContainers empties the list.
  void AddLight(CNode* light) { m_Lights.push_back(light); }
  size_t GetLightCount() const { return m_Lights.size(); }
  // The lights nearest to `position` (by their world positions), nearest first; at most
  // maxCount of them are written to `out`. Returns how many were written.
  int GetNearestLights(const CVector3& position, CNode** out, int maxCount) const;

  // The spatial tree mesh nodes register their boxes in; not owned, null by default.
  void SetTree(CSpatialTree* tree) { m_pTree = tree; }
  CSpatialTree* GetTree() const { return m_pTree; }

 private:
  struct CContainerEntry {
    std::string name;
    IRenderQueueContainer* container;
  };
  struct CStageEntry {
    IRenderStage* stage;
    bool owned;
  };

  std::map<std::string, CBaseEffect*> m_Effects;  // owned
  std::set<std::string> m_DefaultNames;           // bound to the default effect
  std::multimap<int, CContainerEntry> m_Containers;
  std::vector<CStageEntry> m_Stages;
  std::vector<CNode*> m_Lights;
  std::vector<CCamera*> m_Cameras;
  CCamera* m_pCamera = nullptr;
  CBaseEffect* m_pDefaultEffect = nullptr;
  CSpatialTree* m_pTree = nullptr;
  std::set<const IRenderTarget*> m_SkippedTargets;
  IRenderRecorder* m_pRecorder = nullptr;
};

// The render queue being run (or the one the application made current); empty at first.
std::shared_ptr<CRenderQueue>& getCurrentRenderQueue();

class CRenderQueues : public IRenderQueueRunner {
 public:
  static CRenderQueues& Instance();
  // Registers with the root as its queue runner and connects the effects' camera to the
  // current queue's camera; the destructor undoes both when they are still its own.
  CRenderQueues();
  ~CRenderQueues() override;
  CRenderQueues(const CRenderQueues&) = delete;
  CRenderQueues& operator=(const CRenderQueues&) = delete;

  // An absent name makes an empty entry.
  std::shared_ptr<CRenderQueue>& GetQueue(const std::string& name);
  // Every queue in name order: it becomes the current queue, then its stages run.
  void RunQueues() override;

 private:
  class CCurrentCamera : public IEffectCameraSource {
   public:
    bool GetCameraMatrices(CMatrix& view, CMatrix& projection) const override;
  };

  std::map<std::string, std::shared_ptr<CRenderQueue>> m_Queues;
  CCurrentCamera m_CameraSource;
};

}  // namespace Quenlor
