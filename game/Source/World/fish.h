// The fish of the background and the foreground: steered vehicles whose bodies are chains of
// segments that bend as they turn. They cross the screen between waypoints, rush to food, flee
// a nearby cursor and an active attraction point. CFishManager creates, owns and draws them.
#pragma once
#include <list>
#include <string>
#include <vector>

#include "quenlor_proximity.h"
#include "quenlor_vehicle.h"

namespace Quenlor {
class CChainNode;
class CNode;
class CSteerFrameHandler;
}  // namespace Quenlor

class CFish : public Quenlor::CVehicleImpl {
 public:
  using Database = Quenlor::CBruteForceProximityDatabase<CFish*>;

  enum { MODE_CRUISING = 0, MODE_RUSHING = 1 };
  static const int WAYPOINT_COUNT = 6;

  // Takes a token in the database (which must outlive the fish; null for none); k scales speeds
  // and forces.
  CFish(Database* database, float k);
  // Deletes the token, the chain root with the instance, and the body's chain links with their
  // segments. The steering handler must have dropped the fish already.
  ~CFish() override;
  CFish(const CFish&) = delete;
  CFish& operator=(const CFish&) = delete;

  // The steering handler's per-frame call.
  void Update(const Quenlor::CFrameEvent& event) override { steer(event); }
  virtual void steer(const Quenlor::CFrameEvent& event);
  // The force wanted for this frame; sets the mode and may brake, pick waypoints and eat.
  Quenlor::CVector3 computeSteering(float dt);
  // A waypoint on the other side; see the source for the high pair.
  void chooseWaypoint(bool force);
  // Faces the current waypoint, leaning into the depth so that later turns can go round.
  void headForWaypoint();

  float getSizeFactor() const { return m_fK; }
  int getMode() const { return m_nMode; }
  float getFoodCooldown() const { return m_fFoodCooldown; }
  void setFoodCooldown(float seconds) { m_fFoodCooldown = seconds; }
  bool getNoFood() const { return m_bNoFood; }
  void setNoFood(bool noFood) { m_bNoFood = noFood; }
  float getPhase() const { return m_fPhase; }
  float getAnimatedTime() const { return m_fAnimatedTime; }
  float getModeTimer() const { return m_fModeTimer; }
  void setModeTimer(float seconds) { m_fModeTimer = seconds; }
  const Quenlor::CVector3& getWaypoint(int index) const { return m_Waypoints[index]; }
  int getWaypointIndex() const { return m_nWaypointIndex; }
  void setWaypointIndex(int index) { m_nWaypointIndex = index; }
  bool getFollowWaypoints() const { return m_bFollowWaypoints; }
  void setFollowWaypoints(bool follow) { m_bFollowWaypoints = follow; }
  bool isFollower() const { return m_bFollower; }
  void setFollower(bool follower, CFish* leader);
  CFish* getLeader() const { return m_pLeader; }
  Quenlor::CChainNode* getChainRoot() const { return m_pChainRoot; }
  void setChainRoot(Quenlor::CChainNode* root) { m_pChainRoot = root; }
  bool isBackground() const { return m_bBackground; }
  void setBackground(bool background) { m_bBackground = background; }
  Database::elementType* getToken() const { return m_pToken; }
  // The body's chain links under the manager's parent node, head first; the fish deletes them.
  std::vector<Quenlor::CChainNode*>& getChainLinks() { return m_ChainLinks; }
  // Waypoint changes since creation (for the swim statistics).
  int getWaypointChanges() const { return m_nWaypointChanges; }

 private:
  float m_fK;
  float m_fFoodCooldown = 0.0f;
  bool m_bNoFood = false;
  Database::elementType* m_pToken = nullptr;
  int m_nMode = MODE_CRUISING;
  float m_fPhase = 0.0f;
  float m_fAnimatedTime = 0.0f;
  float m_fModeTimer = 0.0f;
  Quenlor::CVector3 m_Waypoints[WAYPOINT_COUNT];
  int m_nWaypointIndex = 0;
  bool m_bFollowWaypoints = true;
  bool m_bFollower = false;
  CFish* m_pLeader = nullptr;
  Quenlor::CChainNode* m_pChainRoot = nullptr;
  std::vector<Quenlor::CChainNode*> m_ChainLinks;
  bool m_bBackground = true;
  int m_nWaypointChanges = 0;
  std::vector<CFish*> m_Neighbours;
};

class CFishManager {
 public:
  static CFishManager& getSingleton();

  static const int SPECIES_COUNT = 7;
  static const char* const SPECIES_MODELS[SPECIES_COUNT];
  static const float SPECIES_SCALES[SPECIES_COUNT];

  CFishManager() = default;
  CFishManager(const CFishManager&) = delete;
  CFishManager& operator=(const CFishManager&) = delete;
  // Touches nothing: at exit the parent node and the handler may be gone. Shutdown calls clear.
  ~CFishManager() = default;

  void setSteerHandler(Quenlor::CSteerFrameHandler* handler) { m_pSteerHandler = handler; }
  Quenlor::CSteerFrameHandler* getSteerHandler() const { return m_pSteerHandler; }
  // Where the body links hang; it must outlive the fish.
  void setParentNode(Quenlor::CNode* node) { m_pParentNode = node; }
  Quenlor::CNode* getParentNode() const { return m_pParentNode; }

  // Deletes every fish, then the neighbour database (shutdown); a later creation makes a new one.
  void clear();
  // Deletes every fish and empties the steering handler (a level or the mini-game rebuilds).
  void removeAll();
  // Deletes one fish (the mini-game, one per frame); unknown fish are ignored.
  void removeFish(CFish* fish);
  // A foreground fish joins the background.
  void moveToBackground(CFish* fish);

  // counts[i] fish of species i; entries past the seventh are ignored.
  void createSpecies(bool background, const std::vector<int>& counts);
  // `count` fish of a model; with the follower flag the batch follows its first fish. A model
  // that does not load makes none.
  std::vector<CFish*> createFishes(const std::string& model, int count, bool background, float scale, bool follower);

  // Queues, animates and moves the body of every background fish.
  void processFish();
  // The same for the foreground fish, under the board's fog colour.
  void processFishInFog();

  const std::list<CFish*>& getBackgroundFish() const { return m_BackgroundFish; }
  const std::list<CFish*>& getForegroundFish() const { return m_ForegroundFish; }
  CFish::Database* getProximity() const { return m_pProximity; }

 private:
  void destroy(CFish* fish);

  Quenlor::CSteerFrameHandler* m_pSteerHandler = nullptr;
  CFish::Database* m_pProximity = nullptr;
  std::list<CFish*> m_BackgroundFish;
  std::list<CFish*> m_ForegroundFish;
  Quenlor::CNode* m_pParentNode = nullptr;
};
