// Game-wide services: the user folder, the desktop size, sound effects at the effects volume,
// the music fade-out, the shared state of the current move, and the first-in first-out queue
// of game events through which the board, panels, dialogs and mini-game reach the controller.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <list>
#include <string>

#include "quenlor_math.h"
#include "quenlor_random.h"

// One record of the game-event queue. The argument carries a value or a pointer (code 11: an
// EFFECT_DATA owned by the consumer; code 23: a deferred callback), so it is pointer-sized.
struct GAME_EVENT {
  GAME_EVENT() = default;
  explicit GAME_EVENT(int32_t code, std::intptr_t argument = 0) : code(code), argument(argument) {}

  int32_t code = 0;
  std::intptr_t argument = 0;
};

// The argument of game event 11: a scored group, created on the heap and owned by the consumer.
struct EFFECT_DATA {
  Quenlor::CVector3 position;
  int32_t count = 0;
  bool combo = false;
};

class CGameServices {
 public:
  static CGameServices& getSingleton();

  CGameServices();
  ~CGameServices();
  CGameServices(const CGameServices&) = delete;
  CGameServices& operator=(const CGameServices&) = delete;

  // The documents folder + "/Thalvery 1.0"; not created here.
  std::string getUserDataFolder() const;

  // The desktop size as the graphics system reports it.
  void getDesktopSize(int& width, int& height) const;

  // Where getDesktopSize asks: the graphics system installs its query, tests a script. With
  // none installed the size is 0 x 0 (logged once).
  using DesktopSizeQuery = std::function<void(int& width, int& height)>;
  void setDesktopSizeQuery(DesktopSizeQuery query);

  // Plays an effect at volumeFactor x effectsVolume; unknown names do nothing.
  void playSound(const char* name, bool loop, float volumeFactor, int unused = 0);

  // Ramps every playing track of the game to silence at the given speed per second; it then stops.
  void fadeOutAllMusic(float speed);

  void postEvent(int32_t code);
  void postEventRecord(const GAME_EVENT& record);
  // False on an empty queue (record untouched); else copies the front record, which stays.
  bool peekEvent(GAME_EVENT& record) const;
  // Removes the front record; only after a successful peek.
  void popEvent();

  // Inclusive on every edge, the corners in either order; z is ignored.
  static bool isPointInRect(const Quenlor::CVector3& point, const Quenlor::CVector3& cornerA,
                            const Quenlor::CVector3& cornerB);

  // The direction from B to A: asin of d.y / |d| with d = A - B, folded into the left half
  // when d.x < 0 (straight left is -3.1415, with that constant). A == B gives 0.
  static float getAngle(const Quenlor::CVector3& a, const Quenlor::CVector3& b);

  Quenlor::CVector3 cursorPosition;
  Quenlor::CVector3 attractionPoint;
  bool attractionActive = false;
  bool cursorOutsideField = false;
  Quenlor::CVector3 fieldOrigin;
  int cellSize = 0;
  bool powerupArmed = false;
  int selectedPowerup = 0;
  bool smoothFalling = false;
  std::list<GAME_EVENT> unusedEvents;
  std::list<GAME_EVENT> eventQueue;
  float effectsVolume = 0.0f;
  float musicVolume = 0.0f;

 private:
  DesktopSizeQuery m_desktopSizeQuery;
};

// The seven tracks that fadeOutAllMusic looks at, in its order.
extern const char* const GAME_MUSIC_TRACKS[7];

// Receives the name of an animation event that has finished ("falling", "delete", ...).
class IAnimationCallback {
 public:
  virtual ~IAnimationCallback() = default;
  virtual void onAnimationEvent(const std::string& name) = 0;
};

// Objects deleted at shutdown; no operation of the game adds to it.
class CShutdownLists {
 public:
  // Something the lists can own and delete.
  class IOwned {
   public:
    virtual ~IOwned() = default;
  };

  static CShutdownLists& getSingleton();

  CShutdownLists() = default;
  ~CShutdownLists();
  CShutdownLists(const CShutdownLists&) = delete;
  CShutdownLists& operator=(const CShutdownLists&) = delete;

  // Deletes every object of both lists, then empties them.
  void clear();

  std::list<IOwned*> first;
  std::list<IOwned*> second;
};

template <typename T>
struct ClampArgument {
  using type = T;
};

// Below the minimum becomes the minimum, then above the maximum becomes the maximum.
template <typename T>
void clampValue(T& value, const typename ClampArgument<T>::type& minimum,
                const typename ClampArgument<T>::type& maximum) {
  if (value < minimum) value = minimum;
  if (value > maximum) value = maximum;
}

// One entry drawn with the engine's random source: the only entry of a one-entry list, a
// value-initialised entry (no draw) of an empty one.
template <typename List>
typename List::value_type pickRandomEntry(const List& list) {
  if (list.empty()) return typename List::value_type{};
  if (list.size() == 1) return *list.begin();
  auto it = list.begin();
  std::advance(it, static_cast<std::ptrdiff_t>(static_cast<size_t>(Quenlor::Random()) % list.size()));
  return *it;
}
