#include "quenlor_events.h"

#include "quenlor_scripting.h"

namespace Quenlor {

namespace {

struct CEventManagerCreator {
  CEventManagerCreator() { CEventManager::Instance(); }
} g_EventManagerCreator;

bool IsDue(CTimedEvent& record, const CFrameEvent& event) {
  switch (record.type) {
    case EVENT_ABSOLUTE:
      return record.time < event.time;
    case EVENT_RELATIVE:
      record.time = static_cast<float>(record.time - event.elapsed);
      return record.time <= 0.0f;
    default:
      return false;
  }
}

}  // namespace

CEventManager& CEventManager::Instance() {
  static CEventManager manager;
  return manager;
}

CEventManager::CEventManager() { CRoot::Instance().AddFrameHandler(this); }

void CEventManager::Add(const unsigned& type, const float& time, const std::string& command) {
  m_Events.push_back(CTimedEvent{type, time, command});
}

void CEventManager::Clear() {
  m_Events.clear();
  ++m_nClearCount;
}

bool CEventManager::FrameStarted(const CFrameEvent& event) {
  // The walk owns the records it examines; commands only ever see the fresh list, so adding
  // and clearing cannot disturb the walk.
  std::list<CTimedEvent> walk;
  walk.swap(m_Events);

  // Puts the records still waiting back in front of those added meanwhile, also when a
  // command throws.
  struct CRestore {
    std::list<CTimedEvent>& walk;
    std::list<CTimedEvent>& events;
    ~CRestore() {
      walk.splice(walk.end(), events);
      events.swap(walk);
    }
  } restore{walk, m_Events};

  const uint64_t clearCount = m_nClearCount;
  auto it = walk.begin();
  while (it != walk.end()) {
    if (!IsDue(*it, event)) {
      ++it;
      continue;
    }
    std::string command = std::move(it->command);
    it = walk.erase(it);
    CScriptingManager::Instance().ExecuteCommand(command);
    if (m_nClearCount != clearCount) {
      walk.clear();
      break;
    }
  }
  return true;
}

}  // namespace Quenlor
