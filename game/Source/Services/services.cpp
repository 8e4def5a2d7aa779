/*
 * Implements the game-wide service object, a function-local singleton holding the volumes, the
 * desktop-size hook and the event queue. Producers append records with postEvent or
 * postEventRecord; the controller reads with peekEvent and then popEvent, so a record leaves the
 * queue only once it has been handled. Sound calls scale their factor by the stored effects or
 * music volume before reaching the sound manager, and two static geometry helpers serve hit tests
 * and directions.
 */
#include "services.h"

#include <algorithm>
#include <cmath>

#include "platform/folders.h"
#include "quenlor_log.h"
#include "singleton.h"
#include "soundmanager.h"

extern const CSingletonCreator g_gameServicesCreator;

// fadeOutAllMusic names only these files, so a track played under any other name is not faded.
const char* const GAME_MUSIC_TRACKS[7] = {"muz.ogg",          "muz intro.ogg",  "muz var 1.ogg",
                                          "muz var 2.ogg",    "muz_minigame.ogg", "Muz Losser.ogg",
                                          "ocean_map.ogg"};

CGameServices& CGameServices::getSingleton() {
  static CGameServices services;
  g_gameServicesCreator.touch();
  return services;
}

CGameServices::CGameServices() = default;

CGameServices::~CGameServices() { clearEvents(); }

void CGameServices::clearEvents() {
  // Score records belong to the consumer; whatever it never took dies with the queue.
  for (const GAME_EVENT& record : eventQueue) {
    // Only these records carry an owned heap pointer; deferred calls belong to whoever posted them
    // and are left alone.
    if (record.code == GE_ITEM_DESTROYED) delete reinterpret_cast<EFFECT_DATA*>(record.argument);
  }
  eventQueue.clear();
}

std::string CGameServices::getUserDataFolder() const {
  return plat::DocumentsFolder() + "/Thalvery 1.0";
}

void CGameServices::getDesktopSize(int& width, int& height) const {
  if (m_desktopSizeQuery) {
    m_desktopSizeQuery(width, height);
    return;
  }
  // Static, so the error is logged once per run however often the size is asked for.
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

void CGameServices::playSound(const char* name, bool loop, float volumeFactor, int) {
  // Factor 0.5 with effectsVolume 0.8 plays at 0.4; the loop flag moves to the last argument of
  // the sound manager's play, and the int argument is ignored.
  CSoundManager::getSingleton().play(name, volumeFactor * effectsVolume, loop);
}

void CGameServices::setMusicTrackVolume(const char* trackName, float factor) {
  // Same scaling with musicVolume: factor 1 at musicVolume 0.6 sets 0.6.
  CSoundManager::getSingleton().setVolume(trackName, factor * musicVolume);
}

void CGameServices::fadeOutAllMusic(float speed) {
  CSoundManager& sounds = CSoundManager::getSingleton();
  for (const char* track : GAME_MUSIC_TRACKS) sounds.fadeOutMusic(track, speed);
}

void CGameServices::postEvent(GameEventCode code) { eventQueue.push_back(GAME_EVENT(code)); }

void CGameServices::postEventRecord(const GAME_EVENT& record) { eventQueue.push_back(record); }

bool CGameServices::peekEvent(GAME_EVENT& record) const {
  if (eventQueue.empty()) return false;
  record = eventQueue.front();
  return true;
}

void CGameServices::popEvent() {
  // A pop on an empty queue does nothing; popping a GE_ITEM_DESTROYED record does not free its
  // data, so the consumer must take the pointer from the peeked copy first.
  if (!eventQueue.empty()) eventQueue.pop_front();
}

bool CGameServices::isPointInRect(const Quenlor::CVector3& point, const Quenlor::CVector3& cornerA,
                                  const Quenlor::CVector3& cornerB) {
  // Each axis is sorted first, so corners (10, 0) and (0, 10) describe the same box, and a point
  // with x = 10 on its edge counts as inside.
  return std::min(cornerA.x, cornerB.x) <= point.x && point.x <= std::max(cornerA.x, cornerB.x) &&
         std::min(cornerA.y, cornerB.y) <= point.y && point.y <= std::max(cornerA.y, cornerB.y);
}

float CGameServices::getAngle(const Quenlor::CVector3& a, const Quenlor::CVector3& b) {
  const double dx = static_cast<double>(a.x) - b.x;
  const double dy = static_cast<double>(a.y) - b.y;
  const double dz = static_cast<double>(a.z) - b.z;
  const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
  // Equal points have no direction; asin(0 / 0) would be NaN.
  if (!(length > 0.0)) return 0.0f;
  // Clamped because rounding can push dy / length just past 1, where asin gives NaN.
  float angle = static_cast<float>(std::asin(std::clamp(dy / length, -1.0, 1.0)));
  // d = (-1, 1): asin(0.707) = 0.785, and dy > 0 gives 3.1415 - 0.785 = 2.356; d = (-1, -1):
  // -3.1415 - (-0.785) = -2.356; d = (-1, 0) gives -3.1415.
  if (dx < 0.0) angle = dy > 0.0 ? 3.1415f - angle : -3.1415f - angle;
  return angle;
}
