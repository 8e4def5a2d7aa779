/*
 * Defines the game-services and shutdown-lists singletons: each getter builds its object on the
 * first call and touches the creator defined in singletons.cpp. The services answer the desktop
 * size through the installed query, or with 0 x 0 when none is installed. They keep the event
 * queue first in, first out, with reading the front (peekEvent) and removing it (popEvent) as
 * separate steps.
 */
#include "services.h"

#include "platform/folders.h"
#include "quenlor_log.h"
#include "singleton.h"

extern const CSingletonCreator g_gameServicesCreator;
extern const CSingletonCreator g_shutdownListsCreator;

const char* const GAME_MUSIC_TRACKS[7] = {"muz.ogg",          "muz intro.ogg",  "muz var 1.ogg",
                                          "muz var 2.ogg",    "muz_minigame.ogg", "Muz Losser.ogg",
                                          "ocean_map.ogg"};

CGameServices& CGameServices::getSingleton() {
  static CGameServices services;
  g_gameServicesCreator.touch();
  return services;
}

CGameServices::CGameServices() = default;

CGameServices::~CGameServices() = default;

std::string CGameServices::getUserDataFolder() const {
  return plat::DocumentsFolder() + "/Thalvery 1.0";
}

void CGameServices::getDesktopSize(int& width, int& height) const {
  if (m_desktopSizeQuery) {
    m_desktopSizeQuery(width, height);
    return;
  }
  // Only the first call without a query logs; every such call still writes 0 x 0.
  static bool logged = false;
  if (!logged) {
    logged = true;
    Quenlor::LogWrite(Quenlor::LOG_ERROR, "No graphics system answers the desktop size; using 0x0");
  }
  width = 0;
  height = 0;
}

void CGameServices::setDesktopSizeQuery(DesktopSizeQuery query) {
  m_desktopSizeQuery = std::move(query);
}

void CGameServices::postEvent(int32_t code) { eventQueue.push_back(GAME_EVENT(code)); }

void CGameServices::postEventRecord(const GAME_EVENT& record) { eventQueue.push_back(record); }

bool CGameServices::peekEvent(GAME_EVENT& record) const {
  if (eventQueue.empty()) return false;
  record = eventQueue.front();
  return true;
}

// A pop on an empty queue does nothing.
void CGameServices::popEvent() {
  if (!eventQueue.empty()) eventQueue.pop_front();
}

CShutdownLists& CShutdownLists::getSingleton() {
  static CShutdownLists lists;
  g_shutdownListsCreator.touch();
  return lists;
}

// Whatever the lists still hold when the singleton is destroyed is deleted, the first list before
// the second.
CShutdownLists::~CShutdownLists() { clear(); }

void CShutdownLists::clear() {
  for (IOwned* object : first) delete object;
  for (IOwned* object : second) delete object;
  first.clear();
  second.clear();
}
