/*
 * Items added to the queue go, through their material's effect, into the container that effect was
 * registered with, and RenderContainers draws the containers in ascending priority key order, so
 * ascsort (100) comes first, then descsort (300), then nosort (400). Each item is drawn by
 * DrawItem between its effect's Begin, BeginPass and End, and the depth-sorting containers also
 * wrap every run of items sharing an effect in one outer Begin and End. With a camera and draw
 * skips on, drawing starts at the last item, in drawing order, that hides what is behind it. A
 * file-local pointer hands the filter of the current pass to DrawItem, and only for the length of
 * one RenderContainers call. CRenderQueues makes each named queue current before running its
 * stages, so the effects' camera source reads that queue's camera.
 */
#include "quenlor_renderqueue.h"

#include <algorithm>
#include <cfloat>
#include <iterator>

#include "platform/draw_skips.h"
#include "quenlor_assert.h"
#include "quenlor_baseeffect.h"
#include "quenlor_camera.h"
#include "quenlor_exception.h"
#include "quenlor_fxeffect.h"
#include "quenlor_log.h"
#include "quenlor_material.h"
#include "quenlor_renderstage.h"

namespace Quenlor {

namespace {

// Null when there is no target, no material, or the material has no effect; every Add path drops
// such items.
CBaseEffect* EffectOf(const CRenderItem& item) {
  if (!item.pTarget) return nullptr;
  CMaterial* material = item.GetMaterial();
  return material ? material->effect : nullptr;
}

// Items the pass being drawn leaves out (CRenderQueue::RenderContainers); null: none.
const std::function<bool(const CRenderItem&)>* g_pSkip = nullptr;

// One item through its effect: the target draws itself between BeginPass and End.
void DrawItem(const CRenderItem& item, CBaseEffect* effect) {
  // The filter is checked here, so every container honours it; a skipped item still sits inside
  // its run's outer Begin and End.
  if (g_pSkip && (*g_pSkip)(item)) return;
  effect->Begin();
  effect->BeginPass(0, item);
  item.pTarget->Render(item.dwMaterial);
  effect->End();
}

// Row 3 of the world matrix is read as the position.
CVector3 Position(const CMatrix& world) { return world.GetRow(3); }

// Squared distance as a sort key; a position that is not a number sorts as the farthest, so
// the ordering stays strict.
float DistanceKey(const CVector3& a, const CVector3& b) {
  float key = (a - b).LengthSquared();
  // key == key is false only for NaN, so a NaN distance becomes FLT_MAX.
  return key == key ? key : FLT_MAX;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Containers

void CRenderQueue::CNoSortingContainer::Add(const CRenderItem& item) {
  // Items without an effect are dropped; the vector keeps the rest in the order they were added,
  // which is also the order they are drawn in.
  if (CBaseEffect* effect = EffectOf(item)) m_Items.emplace_back(item, effect);
}

long CRenderQueue::CNoSortingContainer::LastHidingItem(const CMatrix& viewProjection) {
  // The walk runs backwards, so the first hit is the last hiding item, and its index is its
  // position in drawing order.
  for (size_t i = m_Items.size(); i-- > 0;)
    if (m_Items[i].first.pTarget->HidesWhatIsBehind(m_Items[i].first.dwMaterial, viewProjection))
      return static_cast<long>(i);
  return -1;
}

void CRenderQueue::CNoSortingContainer::RenderFrom(size_t first) {
  // A first at or past the size draws nothing.
  for (size_t i = first; i < m_Items.size(); ++i) DrawItem(m_Items[i].first, m_Items[i].second);
}

void CRenderQueue::CDepthSortingContainer::Add(const CRenderItem& item) {
  CBaseEffect* effect = EffectOf(item);
  // Targets that report no world matrices are not queued here.
  if (!effect || item.pTarget->IsVisible() == 0) return;
  // The key uses the camera as it is at Add time, so changing the camera later does not re-sort
  // items already queued.
  CVector3 eye = m_Queue.HasCamera() ? Position(m_Queue.GetCamera()->GetWorldMatrix(0)) : CVector3();
  float key = DistanceKey(Position(item.pTarget->GetWorldMatrix(0)), eye);
  // Multimap keeps equal keys in insertion order: ascsort draws them in that order, and descsort,
  // which iterates in reverse, draws them reversed.
  m_Items.emplace(key, std::make_pair(item, effect));
}

template <class Iterator>
void CRenderQueue::CDepthSortingContainer::DrawRuns(Iterator begin, Iterator end) {
  // An empty container has no first effect to begin.
  if (begin == end) return;
  // Runs nest around DrawItem's own calls: with effects A, A, B the calls are A.Begin, two
  // per-item A Begin/End pairs, A.End, then B.Begin, B's item, B.End.
  CBaseEffect* current = begin->second.second;
  current->Begin();
  for (Iterator it = begin; it != end; ++it) {
    CBaseEffect* effect = it->second.second;
    if (effect != current) {
      current->End();
      current = effect;
      current->Begin();
    }
    DrawItem(it->second.first, effect);
  }
  current->End();
}

template <class Iterator>
long CRenderQueue::CDepthSortingContainer::LastHiding(Iterator begin, Iterator end, const CMatrix& viewProjection) {
  // Positions count in iteration order, so with reverse iterators they match descsort's drawing
  // order, as RenderFrom expects.
  long last = -1, position = 0;
  for (Iterator it = begin; it != end; ++it, ++position)
    if (it->second.first.pTarget->HidesWhatIsBehind(it->second.first.dwMaterial, viewProjection)) last = position;
  return last;
}

long CRenderQueue::CAscDepthSortingContainer::LastHidingItem(const CMatrix& viewProjection) {
  return LastHiding(m_Items.begin(), m_Items.end(), viewProjection);
}

void CRenderQueue::CAscDepthSortingContainer::RenderFrom(size_t first) {
  // first is clamped to the size, so std::next never goes past end; a larger first draws nothing.
  DrawRuns(std::next(m_Items.begin(), static_cast<long>(std::min(first, m_Items.size()))), m_Items.end());
}

long CRenderQueue::CDescDepthSortingContainer::LastHidingItem(const CMatrix& viewProjection) {
  return LastHiding(m_Items.rbegin(), m_Items.rend(), viewProjection);
}

void CRenderQueue::CDescDepthSortingContainer::RenderFrom(size_t first) {
  // The same clamp applies on the reverse range.
  DrawRuns(std::next(m_Items.rbegin(), static_cast<long>(std::min(first, m_Items.size()))), m_Items.rend());
}

// ---------------------------------------------------------------------------------------------
// Queue

CRenderQueue::CRenderQueue() {
  // The priority keys fix the drawing order, not the order of these calls.
  AddContainer("nosort", 400, new CNoSortingContainer());
  AddContainer("descsort", 300, new CDescDepthSortingContainer(*this));
  AddContainer("ascsort", 100, new CAscDepthSortingContainer(*this));
  try {
    // Going through RegisterEffect puts the default effect into m_Effects, where the destructor
    // deletes it.
    m_pDefaultEffect = RegisterEffect(CreateDefaultEffect());
  } catch (const Exception&) {
    m_pDefaultEffect = nullptr;  // no device: the exception logged why
  }
}

CRenderQueue::~CRenderQueue() {
  ClearStages();
  for (auto& entry : m_Containers) delete entry.second.container;
  // The default effect is deleted here only as an entry of m_Effects, never on its own.
  for (auto& entry : m_Effects) delete entry.second;
}

void CRenderQueue::AddContainer(const std::string& name, int priority, IRenderQueueContainer* container) {
  // Equal priorities are allowed and stay in the order they were added; GetContainer returns the
  // first match in key order.
  m_Containers.emplace(priority, CContainerEntry{name, container});
}

IRenderQueueContainer* CRenderQueue::GetContainer(const std::string& name) const {
  for (const auto& entry : m_Containers)
    if (entry.second.name == name) return entry.second.container;
  return nullptr;
}

CBaseEffect* CRenderQueue::GetEffect(const char* fileName, bool load) {
  // A null name gives the default effect without any lookup.
  if (!fileName) return m_pDefaultEffect;
  auto found = m_Effects.find(fileName);
  if (found != m_Effects.end()) return found->second;
  // Names in m_DefaultNames failed before, so they are not loaded again.
  if (!load || m_DefaultNames.count(fileName)) return m_pDefaultEffect;
  CBaseEffect* loaded = LoadEffect(fileName);
  if (!loaded) {
    m_DefaultNames.insert(fileName);
    return m_pDefaultEffect;
  }
  // RegisterEffect can still give back the default effect, for example when the container is
  // absent, and it then records the name itself.
  return RegisterEffect(loaded);
}

CBaseEffect* CRenderQueue::RegisterEffect(CBaseEffect* effect) {
  if (!effect) return m_pDefaultEffect;
  // The name is copied first, because the effect may be deleted below.
  const std::string name = effect->GetName();
  std::string text;
  auto found = m_Effects.find(name);
  if (found != m_Effects.end()) {
    LogWrite(LOG_INFO,
             FormatString(text, "Trying to add effect with dublicate name \"%s\". Will return previous effect.",
                          name.c_str()));
    // This guard keeps the registered effect alive when the same pointer is registered twice.
    if (found->second != effect) delete effect;
    return found->second;
  }
  IRenderQueueContainer* container = GetContainer(effect->GetContainerName());
  if (!container) {
    LogWrite(LOG_ERROR, FormatString(text, "Effect container \"%s\" declared in effect \"%s\" is absent. Ignoring effect.",
                                     effect->GetContainerName().c_str(), name.c_str()));
    delete effect;
    m_DefaultNames.insert(name);
    return m_pDefaultEffect;
  }
  effect->SetContainer(container);
  m_Effects[name] = effect;
  // A name that failed earlier loses its failure mark once an effect registers under it.
  m_DefaultNames.erase(name);
  return effect;
}

void CRenderQueue::Add(const CRenderItem& item) {
  CBaseEffect* effect = EffectOf(item);
  IRenderQueueContainer* container = effect ? effect->GetContainer() : nullptr;
  // The recorder hears of the item before any check, even one without a target; the name is empty
  // whenever no container takes it.
  if (m_pRecorder) m_pRecorder->OnAdd(item, container ? effect->GetContainerName() : std::string());
  if (!item.pTarget) return;
  if (!container) {
    // insert().second is true only the first time a target shows up, so each target is logged once
    // for the queue's lifetime; items with a null target returned earlier and are never logged.
    if (m_SkippedTargets.insert(item.pTarget).second) {
      std::string text;
      LogWrite(LOG_ERROR, FormatString(text, "Render item of material %u skipped: it has no effect to draw it",
                                       static_cast<unsigned>(item.dwMaterial)));
    }
    return;
  }
  container->Add(item);
}

void CRenderQueue::RenderContainers() { RenderContainers(nullptr, std::string()); }

void CRenderQueue::RenderContainers(const std::function<bool(const CRenderItem&)>& skip, const std::string& skipUntil) {
  // Reset clears g_pSkip on every exit, exceptions included, so no later DrawItem sees a pointer
  // to a filter that no longer exists.
  struct Reset {
    ~Reset() { g_pSkip = nullptr; }
  } reset;
  auto from = m_Containers.begin();
  long first = 0;
  if (m_pCamera && plat::DrawSkipsOn()) {
    const CMatrix viewProjection = m_pCamera->GetView() * m_pCamera->GetProjection();
    // The walk goes from the container drawn last down to the first, and the first container that
    // reports a hiding item sets the start. Example: nosort reports position 2, so ascsort and
    // descsort are not drawn at all and nosort starts at its item 2. Containers without an
    // override report -1 and never set the start.
    for (auto it = m_Containers.end(); it != m_Containers.begin();) {
      --it;
      const long hiding = it->second.container->LastHidingItem(viewProjection);
      if (hiding >= 0) {
        from = it;
        first = hiding;
        break;
      }
    }
  }
  bool skipping = static_cast<bool>(skip);
  for (auto it = from; it != m_Containers.end(); ++it) {
    // Skipping stops at the container named skipUntil and stays off after it. If that container
    // lies before the start, it is never reached, so skipping stays on for every container drawn.
    skipping = skipping && it->second.name != skipUntil;
    g_pSkip = skipping ? &skip : nullptr;
    // Only the starting container begins partway through.
    it->second.container->RenderFrom(it == from ? static_cast<size_t>(first) : 0);
  }
}

void CRenderQueue::ClearContainers() {
  for (auto& entry : m_Containers) entry.second.container->Clear();
  // Lights are queued each frame like render items; a list kept across frames would grow
  // without end and keep disabled and deleted lights.
  m_Lights.clear();
}

void CRenderQueue::AddStage(IRenderStage* stage, bool owned) {
  if (stage) m_Stages.push_back({stage, owned});
}

void CRenderQueue::ClearStages() {
  std::vector<CStageEntry> stages;
  // Swapping first means m_Stages is already empty while the owned stages are being deleted.
  stages.swap(m_Stages);
  for (CStageEntry& entry : stages)
    if (entry.owned) delete entry.stage;
}

void CRenderQueue::ExecuteStages() {
  // By index: a stage may add stages.
  for (size_t i = 0; i < m_Stages.size(); ++i) m_Stages[i].stage->Execute();
}

void CRenderQueue::SetCamera(unsigned nIndex) {
  QUENLOR_ASSERT(nIndex < m_Cameras.size());
  // The pointer is stored as is; the camera is not owned.
  m_pCamera = m_Cameras[nIndex];
}

CCamera* CRenderQueue::GetCameraAt(size_t nIndex) const {
  QUENLOR_ASSERT(nIndex < m_Cameras.size());
  return m_Cameras[nIndex];
}

CCamera* CRenderQueue::GetCamera() const {
  QUENLOR_ASSERT(m_pCamera);
  return m_pCamera;
}

int CRenderQueue::GetNearestLights(const CVector3& position, CNode** out, int maxCount) const {
  // A null out or a non-positive maxCount writes nothing and returns 0.
  if (!out || maxCount <= 0) return 0;
  std::vector<std::pair<float, CNode*>> byDistance;
  for (CNode* light : m_Lights)
    byDistance.emplace_back(DistanceKey(Position(light->GetWorldMatrix(0)), position), light);
  // Equal distances keep the order the lights were added in.
  std::stable_sort(byDistance.begin(), byDistance.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // Example: with 5 lights and maxCount 3, the 3 nearest are written and 3 is returned.
  int count = std::min(maxCount, static_cast<int>(byDistance.size()));
  for (int i = 0; i < count; ++i) out[i] = byDistance[static_cast<size_t>(i)].second;
  return count;
}

std::shared_ptr<CRenderQueue>& getCurrentRenderQueue() {
  // There is one shared slot for the program. RunQueues overwrites it and does not reset it, so
  // after a run it still holds the last queue that was run.
  static std::shared_ptr<CRenderQueue> current;
  return current;
}

// ---------------------------------------------------------------------------------------------
// Queues

CRenderQueues& CRenderQueues::Instance() {
  static CRenderQueues queues;
  return queues;
}

CRenderQueues::CRenderQueues() {
  // Registration goes to whatever CRoot::Instance returns when the construction happens, which may
  // be a replacement root.
  CRoot::Instance().SetRenderQueues(this);
  SetEffectCameraSource(&m_CameraSource);
}

CRenderQueues::~CRenderQueues() {
  // Each undo happens only if the registration is still this object's own, so a later replacement
  // is left alone.
  if (GetEffectCameraSource() == &m_CameraSource) SetEffectCameraSource(nullptr);
  CRoot& root = CRoot::Instance();
  if (root.GetRenderQueues() == this) root.SetRenderQueues(nullptr);
}

// operator[] inserts an empty pointer for a new name, and RunQueues skips such entries.
std::shared_ptr<CRenderQueue>& CRenderQueues::GetQueue(const std::string& name) { return m_Queues[name]; }

void CRenderQueues::RunQueues() {
  for (auto& entry : m_Queues) {
    // Held here, so the queue outlives its own run whatever its stages do.
    std::shared_ptr<CRenderQueue> queue = entry.second;
    if (!queue) continue;
    // The queue is made current before its stages run, so CCurrentCamera and getCurrentRenderQueue
    // both see it during the stages.
    getCurrentRenderQueue() = queue;
    queue->ExecuteStages();
  }
}

bool CRenderQueues::CCurrentCamera::GetCameraMatrices(CMatrix& view, CMatrix& projection) const {
  const std::shared_ptr<CRenderQueue>& queue = getCurrentRenderQueue();
  // A false result leaves view and projection untouched.
  if (!queue || !queue->HasCamera()) return false;
  const CCamera* camera = queue->GetCamera();
  view = camera->GetView();
  projection = camera->GetProjection();
  return true;
}

}  // namespace Quenlor
