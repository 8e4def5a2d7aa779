// Game-wide services: the user folder, the desktop size, sound effects at the effects volume,
// the music fade-out, the shared state of the current move, and the first-in first-out queue
// of game events through which the board, panels, dialogs and mini-game reach the controller.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "game_event.h"
#include "quenlor_math.h"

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

  // The loaded track of that name to factor x musicVolume; unknown names change nothing.
  void setMusicTrackVolume(const char* trackName, float factor);

  // Ramps every playing track of the game to silence at the given speed per second; it then stops.
  void fadeOutAllMusic(float speed);

  void postEvent(GameEventCode code);
  void postEventRecord(const GAME_EVENT& record);
  // False on an empty queue (record untouched); else copies the front record, which stays.
  bool peekEvent(GAME_EVENT& record) const;
  // Removes the front record; only after a successful peek.
  void popEvent();
  // Empties the queue: the program's shutdown leaves no record for a later start.
  void clearEvents();

  // Inclusive on every edge, the corners in either order; z is ignored.
  static bool isPointInRect(const Quenlor::CVector3& point, const Quenlor::CVector3& cornerA,
                            const Quenlor::CVector3& cornerB);

  // The direction from B to A: asin of d.y / |d| with d = A - B, folded into the left half
  // when d.x < 0 (straight left is -3.1415, with that constant). A == B gives 0.
  static float getAngle(const Quenlor::CVector3& a, const Quenlor::CVector3& b);

  // The armed power-up: the index 0 to 4 of the one the next click uses, or -1 when none is
  // armed. The panel arms one, the controller disarms it once it was used.
  int getArmedPowerup() const { return powerupArmed ? selectedPowerup : -1; }
  void armPowerup(int index) {
    selectedPowerup = index;
    powerupArmed = true;
  }
  void disarmPowerup() { powerupArmed = false; }

  Quenlor::CVector3 cursorPosition;
  Quenlor::CVector3 attractionPoint;
  bool attractionActive = false;
  bool cursorOutsideField = false;
  Quenlor::CVector3 fieldOrigin;
  int cellSize = 0;
  bool powerupArmed = false;  // read through getArmedPowerup
  int selectedPowerup = 0;
  bool smoothFalling = false;
  GameEventQueue unusedEvents;
  GameEventQueue eventQueue;
  float effectsVolume = 0.0f;
  float musicVolume = 0.0f;

 private:
  DesktopSizeQuery m_desktopSizeQuery;
};

// The seven tracks that fadeOutAllMusic looks at, in its order.
extern const char* const GAME_MUSIC_TRACKS[7];
