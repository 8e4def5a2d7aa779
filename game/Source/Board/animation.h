// How board items look in every state, as data: the store of animation entries per item type
// and state (filled by the start-up script), and CItemAnimator, the controller each item owns.
//
// On a state change the controller starts the entries registered for its type and state, moves
// them along a motion path when the state is a movement, and reports the name of every entry
// that ends to its listener. The names are the board's event names ("move", "falling",
// "delete", ...).
#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "quenlor_math.h"

class CBasePath;
class CSprite;
class IAnimationCallback;

// Item states, shared with the script's constant class "at".
enum AnimationType : int32_t {
  eCursor = 0,
  eNormal = 1,
  eMoving = 2,
  eAppearing = 3,
  eClick1 = 4,
  eClick2 = 5,
  eClick3 = 6,
  eMatching = 7,
  eDeleting = 8,
  eDeleting2 = 9,
  ePickUp = 10,
  eShaking = 11,  // no script name; plays the eNormal entries along a shaking path
  eGameOver = 12,
  eFalling = 13,
  eTrunkFall = 14,
  eTrunkOpen = 15,
};

// Which colour of the type's COLOR_INFO an entry is tinted with (script class "ct").
enum UseColorType : int32_t {
  eUseWhiteColor = 0,
  eUseColor1 = 1,
  eUseColor2 = 2,
  eUseColor3 = 3,
};

// Repeat counts from here on never end; from 256 on an entry starts at the item's own phase.
constexpr int32_t ANIDATA_ENDLESS_REPEATS = 65535;
constexpr int32_t ANIDATA_PHASED_REPEATS = 256;

// One animation entry of the store.
struct ANIDATA {
  std::string name;          // reported when the entry ends; "X:Y" also stops entry "Y"
  std::string file;          // ".map" sheet, or a texture or ".ifl" image list
  bool endsAfterRepeats = true;  // false: never ends by itself
  int32_t colorType = eUseWhiteColor;
  int32_t repeatCount = 1;
  bool blocking = false;     // the item is not idle while it plays
  bool fitDuration = false;  // image lists: stretched to the state's duration when it has one
};

// The store: item type -> state -> entries in the order added. One static table, filled at
// start-up and kept to the end, with the sprites that preload the entries' textures.
class CAnimationManager {
 public:
  // Logs the entry, preloads a non-sheet file through a deferred sprite, refuses a second
  // "falling" entry for one type and state, and appends a copy.
  static void addAniData(int32_t type, int32_t state, const ANIDATA& data);
  // Every type with data needs an eFalling list holding an entry named "falling".
  static void checkAniData();
  // What the board cannot play a kind without, for each of `kinds`: an entry in every state it
  // puts the kind in, and the entries whose ends it waits for ("move", "falling", "delete",
  // "delete2", "delete_pickup"; the chest's "trunk_fall" and "trunk_open"); every file they
  // name present, a ".map" sheet readable with its picture present, each picture decoding. A
  // gap throws code 0 with `script` and what is missing.
  static void checkKinds(const std::vector<int32_t>& kinds, const std::string& script);
  // Null when the type or state has no list.
  static const std::vector<ANIDATA>* getAniData(int32_t type, int32_t state);
  // Empties the table and deletes the preload sprites (tests start from an empty table).
  static void clear();

  struct Store {
    Store() = default;
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    std::map<int32_t, std::map<int32_t, std::vector<ANIDATA>>> data;
    std::vector<CSprite*> preload;
  };

 private:
  // Defined in singletons.cpp, at its place in the static initialisation order.
  static Store s_Store;
};

// One playing entry: a copy of its data, its colour and duration, and for an image list its own
// sprite (a sheet draws through the sheet registry). It keeps its clock in render, as the sheet
// animations do, and remembers where it was last drawn.
class CAnimationEntry {
 public:
  // duration: the state's duration in seconds (0 when the state has none).
  CAnimationEntry(const ANIDATA& data, int32_t itemType, float angle, float duration);
  ~CAnimationEntry();
  CAnimationEntry(const CAnimationEntry&) = delete;
  CAnimationEntry& operator=(const CAnimationEntry&) = delete;

  // Looks one frame ahead, as the sheet animations do. An entry that never ends always plays;
  // one without length or without passes to play does not.
  bool isPlaying() const;
  // Advances the clock, then draws the current frame, or the last one once ended.
  void render(const Quenlor::CVector3& position);

  const ANIDATA& getData() const { return m_Data; }
  CSprite* getSprite() const { return m_pSprite; }
  uint32_t getColour() const { return m_dwColour; }
  float getDuration() const { return m_fDuration; }
  float getElapsed() const { return m_fElapsed; }
  void setElapsed(float seconds) { m_fElapsed = seconds; }
  // Zero before the first draw.
  const Quenlor::CVector3& getLastPosition() const { return m_LastPosition; }

 private:
  CSprite* m_pSprite = nullptr;
  ANIDATA m_Data;
  uint32_t m_dwColour = 0xFFFFFFFFu;
  float m_fDuration = 0.0f;
  float m_fAngle = 0.0f;
  float m_fElapsed = 0.0f;
  Quenlor::CVector3 m_LastPosition;
};

class CItemAnimator {
 public:
  struct Element {
    CBasePath* path = nullptr;  // owned
    CAnimationEntry* entry = nullptr;  // owned
    bool active = true;
  };

  CItemAnimator();
  ~CItemAnimator();
  CItemAnimator(const CItemAnimator&) = delete;
  CItemAnimator& operator=(const CItemAnimator&) = delete;

  void init(int32_t type, IAnimationCallback* listener);
  // A delay (ms) other than 0 postpones the change; otherwise the entries of the state start,
  // replacing the current ones except when the state is eDeleting.
  void setState(int32_t state, const Quenlor::CVector3& start, const Quenlor::CVector3& end, float delayMs);
  // Advances paths and checks ends; the listener hears every name that ended, in list order.
  // After the first call to the listener nothing of the animator is touched again, so the
  // listener may delete the animator's owner when no further name follows.
  void update(const Quenlor::CVector3& position);
  void render(const Quenlor::CVector3& position);
  bool isIdle() const;
  // First element of that name, active or not; null when none.
  Element* findEntry(const std::string& name);
  // True when an active element has that name.
  bool isEntryPlaying(const std::string& name) const;
  // Where the first element was last drawn; zero without elements or before a draw.
  Quenlor::CVector3 getSpritePosition() const;
  void clear();

  void setPathSpeed(float speed) { m_fPathSpeed = speed; }
  float getPathSpeed() const { return m_fPathSpeed; }
  // Whether the falls started from now on begin with their short pause at the start point (on
  // until set); the board sets it for every fall it starts.
  void setFallPause(bool pause) { m_bFallPause = pause; }
  bool getFallPause() const { return m_bFallPause; }
  int32_t getState() const { return m_nState; }
  int32_t getType() const { return m_nType; }
  bool isReady() const { return m_bReady; }
  float getClock() const { return m_fClock; }
  float getDelay() const { return m_fDelay; }
  const std::list<Element>& getEntries() const { return m_Entries; }
  const std::map<std::string, std::string>& getReplacements() const { return m_Replacements; }

 private:
  void startState(int32_t state);
  static void deleteElement(Element& element);

  int32_t m_nType = 0;
  bool m_bReady = false;
  float m_fPathSpeed = 100.0f;
  bool m_bFallPause = true;
  float m_fClock;
  int32_t m_nState = eNormal;
  std::map<std::string, std::string> m_Replacements;
  std::list<Element> m_Entries;
  Quenlor::CVector3 m_Start;
  Quenlor::CVector3 m_End;
  IAnimationCallback* m_pListener = nullptr;
  float m_fDelay = 0.0f;
  int32_t m_nPendingState = eNormal;
  Quenlor::CVector3 m_PendingStart;
  Quenlor::CVector3 m_PendingEnd;
};
