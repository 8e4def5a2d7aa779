/*
 * Steers fish as vehicles whose bodies are chains of segment nodes. Each frame the steering
 * handler calls a CFish's steer, which calls computeSteering. computeSteering blends seeking the
 * waypoint or food, fleeing the cursor or attraction point, and sidestepping neighbours. steer
 * then sets speed limits by mode, applies the force and moves the chain root and the proximity
 * token. CFishManager builds each fish from a model: a chain root holding the instance, plus links
 * for the segments. It keeps fish in a background and a foreground list, draws each list, and
 * deletes fish after taking them out of the steering handler.
 */
#include "fish.h"

#include <algorithm>
#include <cmath>

#include "Services/services.h"
#include "Services/singleton.h"
#include "food.h"
#include "platform/fx_format.h"
#include "quenlor_annotation.h"
#include "quenlor_chainnode.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_log.h"
#include "quenlor_object.h"
#include "quenlor_random.h"
#include "quenlor_steerhandler.h"

extern const CSingletonCreator g_fishManagerCreator;

using Quenlor::CVector3;

namespace {

const float MAX_DT = 0.05f;
const float FOOD_COOLDOWN = 2.0f;
const float FOOD_BRAKE_COOLDOWN = 3.0f;
const float WAYPOINT_REACHED = 30.0f;
// The swimming box; positions are clamped to it widened by BOX_MARGIN on every side, e.g. x to
// [-480, 480].
const CVector3 BOX_MIN(-470.0f, -300.5f, -30.5f);
const CVector3 BOX_MAX(470.0f, 340.3f, 1300.5f);
const float BOX_MARGIN = 10.0f;
const uint32_t FOG_COLOUR = 0xFF0B7FF2u;
// How far a start heading leans into the depth (z per unit of heading toward the waypoint).
const float DEPTH_LEAN = 0.2f;
const float CRUISE_MAX_SPEED = 60.0f;

float ClampFloat(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Debug annotations of the steering (heading, flee line, box); the handler makes nothing while
// debug drawing is off.
void DebugLine(const CVector3& from, const CVector3& to, uint32_t colour = 0xFFFFFFFFu) {
  Quenlor::CAnnotation::Instance().AddLine(from, to, colour, nullptr);
}
void DebugBox(const CVector3& min, const CVector3& max, uint32_t colour) {
  Quenlor::CAnnotation::Instance().AddBox(min, max, colour, nullptr);
}

// The x, y and z entries of all four rows: the node shrinks with its offset.
void ScaleRows(Quenlor::CNode* node, float s) {
  Quenlor::CMatrix& m = node->GetLocalMatrix();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) m.m[r][c] *= s;
}

// x falls between -300 and 0 and y between -100 and 200, at depth 0.
CVector3 RandomStartPosition() {
  const float x = static_cast<float>(Quenlor::rand01() * 300.0 - 300.0);
  const float y = static_cast<float>(Quenlor::rand01() * 300.0 - 100.0);
  return CVector3(x, y, 0.0f);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

CFish::CFish(Database* database, float k) : m_fK(k) {
  // Without a database the fish has no token and never looks for neighbours.
  if (database) m_pToken = database->AllocateToken(this);
  SetMaxSpeed(CRUISE_MAX_SPEED * k);
  SetMaxForce(500.0f * k);
  SetRadius(50.0f);
  SetMass(3.0f);
  SetSpeed(20.0f);
  SetPosition(RandomStartPosition());
  m_Waypoints[0] = CVector3(400.0f, 0.0f, 0.0f);
  m_Waypoints[1] = CVector3(-400.0f, 0.0f, 0.0f);
  m_Waypoints[2] = CVector3(400.0f, 200.0f, 0.0f);
  m_Waypoints[3] = CVector3(-400.0f, 200.0f, 0.0f);
  m_Waypoints[4] = CVector3(400.0f, -50.0f, 0.0f);
  m_Waypoints[5] = CVector3(-400.0f, -50.0f, 0.0f);
  // Waypoints alternate sides: even indices lie at x = 400, odd ones at x = -400, in three height
  // pairs.
  m_nWaypointIndex = Quenlor::Random() % WAYPOINT_COUNT;
  headForWaypoint();
  m_fPhase = static_cast<float>(Quenlor::rand01() * 5.0);
  // The mode is checked every 5 to 9 seconds.
  m_fModeTimer = static_cast<float>(5 + Quenlor::Random() % 5);
  if (m_pToken) {
    m_pToken->SetRadius(GetRadius());
    m_pToken->UpdateForNewPosition(GetPosition());
  }
}

CFish::~CFish() {
  delete m_pToken;
  delete m_pChainRoot;
  // Links are deleted from the tail, each with the segment it holds.
  for (auto it = m_ChainLinks.rbegin(); it != m_ChainLinks.rend(); ++it) delete *it;
}

void CFish::headForWaypoint() {
  // The heading's y is held within 0.3, so a fish that stayed in the plane of its waypoints
  // could never turn back to one behind it and would press against the box's wall for good.
  // Leaning into the depth lets it turn about its up axis, as fish do.
  const CVector3 to = m_Waypoints[m_nWaypointIndex] - GetPosition();
  const float length = to.Length();
  // A fish sitting exactly on its waypoint keeps its current forward.
  CVector3 heading = length > 0.0f ? to / length : GetForward();
  heading.z += DEPTH_LEAN;
  // Example: a waypoint straight along +x gives (1, 0, 0.2), normalised to about (0.98, 0, 0.196).
  RegenerateLocalSpace(heading / heading.Length());
}

void CFish::setFollower(bool follower, CFish* leader) {
  m_bFollower = follower;
  m_pLeader = leader;
}

void CFish::chooseWaypoint(bool force) {
  // A forced change is skipped while the fish has stopped following waypoints.
  if (!m_bFollowWaypoints && force) return;
  // At the high pair (indices 2 and 3), a leaderless-group fish may stop following waypoints half
  // the time instead of switching; followers always switch.
  if ((m_nWaypointIndex == 2 || m_nWaypointIndex == 3) && !force) {
    if (Quenlor::rand01() > 0.5 && !m_bFollower) {
      m_bFollowWaypoints = false;
      return;
    }
  }
  m_bFollowWaypoints = true;
  const int pair = Quenlor::Random() % 3;
  // The parity flips, so the next waypoint lies on the other side. Example: from index 4 at x =
  // 400, pair 1 gives index 3 at (-400, 200).
  m_nWaypointIndex = (m_nWaypointIndex % 2 == 0) ? pair * 2 + 1 : pair * 2;
  ++m_nWaypointChanges;
}

CVector3 CFish::computeSteering(float dt) {
  const float maxSpeed = GetMaxSpeed();
  auto seek = [&](const CVector3& x) { return (x - GetPosition()) * maxSpeed - GetVelocity(); };
  auto flee = [&](const CVector3& x) { return (GetPosition() - x) * maxSpeed - GetVelocity(); };

  CVector3 force;
  CVector3 target = m_Waypoints[m_nWaypointIndex];

  // eatNearest either eats a piece within reach and reports it, or overwrites target with the
  // nearest food.
  if (!m_bNoFood && m_fFoodCooldown <= 0.0f) {
    const CVector3 mouth = GetPosition() - GetForward() * 20.0f;
    if (CFoodManager::getSingleton().eatNearest(mouth, target)) m_fFoodCooldown = FOOD_COOLDOWN;
    if ((mouth - target).LengthSquared() < 50.0f) m_nMode = MODE_CRUISING;
  }
  if (m_fFoodCooldown > FOOD_BRAKE_COOLDOWN) ApplyBrakingForce(3.5f, dt);

  // Within 30 units of the target, another waypoint is asked for; target itself stays as it was
  // for this frame.
  if ((GetPosition() - target).Length() < WAYPOINT_REACHED) chooseWaypoint(false);

  CVector3& position = GetPosition();
  position.x = ClampFloat(position.x, BOX_MIN.x - BOX_MARGIN, BOX_MAX.x + BOX_MARGIN);
  position.y = ClampFloat(position.y, BOX_MIN.y - BOX_MARGIN, BOX_MAX.y + BOX_MARGIN);
  position.z = ClampFloat(position.z, BOX_MIN.z - BOX_MARGIN, BOX_MAX.z + BOX_MARGIN);

  bool crowded = false;
  // Neighbours are looked up on about half the frames. Only the first overlapping one pushes, and
  // only with the part of its offset across the fish's heading.
  if (m_pToken && Quenlor::rand01() > 0.5) {
    const int found = m_pToken->FindNeighbors(position, GetRadius(), m_Neighbours);
    for (CFish* other : m_Neighbours) {
      const CVector3 offset = position - other->GetPosition();
      const float reach = GetRadius() + other->GetRadius();
      if (offset.Length() < reach) {
        force += offset - GetForward() * offset.Dot(GetForward());
        break;
      }
    }
    // Any neighbour found marks the fish crowded, which drops the seek toward the waypoint or
    // leader below.
    crowded = found > 0;
  }

  const CGameServices& services = CGameServices::getSingleton();
  // The cursor point takes the fish's own depth, so the 80-unit cursor test below works in x and y
  // only.
  CVector3 fleePoint(services.cursorPosition.x, services.cursorPosition.y, position.z);
  bool attracted = false;
  // An active attraction point within 300 units replaces the cursor as the point fled from.
  if (services.attractionActive && (services.attractionPoint - position).LengthSquared() < 90000.0f) {
    attracted = true;
    fleePoint = services.attractionPoint;
  }

  m_nMode = MODE_CRUISING;
  if (attracted || ((position - fleePoint).LengthSquared() < 6400.0f && services.cursorOutsideField)) {
    attracted = true;
    // Example: a fish at x = -100 heading for x = 400 with the flee point at x = 0 has the point
    // between them, so it asks for a waypoint on the other side.
    if ((position.x < fleePoint.x && fleePoint.x < target.x) || (position.x > fleePoint.x && fleePoint.x > target.x)) {
      chooseWaypoint(false);
      target = m_Waypoints[m_nWaypointIndex];
    }
    m_nMode = MODE_RUSHING;
    // The flee force replaces the neighbour push rather than adding to it.
    force = flee(fleePoint) * 140.0f;
    DebugLine(position, fleePoint);
  }

  if (!crowded) {
    // A follower with a leader only takes the part of the pull toward the leader that lies across
    // its heading. A fish that has a leader but is not a follower adds no seek.
    if (m_bFollower && m_pLeader)
      force += seek(m_pLeader->GetPosition()).PerpendicularComponent(GetForward()) * 3.0f;
    else if (!m_pLeader)
      force += seek(target) * 40.0f;
  }

  // Keeps the heading within 0.3 of level.
  GetForward().y = ClampFloat(GetForward().y, -0.3f, 0.3f);
  DebugBox(BOX_MIN, BOX_MAX, 0xFFFF0000u);
  // Near the floor, a fleeing fish is not pushed further down.
  if (attracted && force.y < 0.0f && position.y < -250.0f) force.y = -force.y;
  return force;
}

void CFish::steer(const Quenlor::CFrameEvent& event) {
  // The event's times are in milliseconds.
  const float elapsed = static_cast<float>(event.elapsed / 1000.0);
  m_fFoodCooldown -= elapsed;
  // The cooldown runs on real time while steering uses at most 0.05 s. Example: a 200 ms frame
  // takes 0.2 s off the cooldown but steers for 0.05 s.
  const float dt = std::min(elapsed, MAX_DT);
  m_fAnimatedTime = static_cast<float>(event.time / 1000.0) + m_fPhase;

  const CVector3 force = computeSteering(dt);
  // Rushing raises both limits; cruising brakes anything faster than 50 k back toward its cruising
  // speed.
  if (m_nMode == MODE_RUSHING) {
    SetMaxSpeed(150.0f * m_fK);
    SetMaxForce(2650.0f * m_fK);
  } else {
    SetMaxForce(500.0f * m_fK);
    if (GetSpeed() > 50.0f * m_fK) ApplyBrakingForce(1.5f, dt);
    // Back to cruising, the rushing limit comes down with the speed. Kept at 150 k, it would
    // leave a cruising fish so far below 80 % of it that the steering could no longer turn it.
    SetMaxSpeed(std::max(CRUISE_MAX_SPEED * m_fK, GetSpeed()));
  }

  ApplySteeringForce(force, dt);
  // The chain root follows the vehicle's frame, and the links behind it bend after it.
  if (m_pChainRoot) {
    m_pChainRoot->SetSide(GetSide());
    m_pChainRoot->SetUp(GetUp());
    m_pChainRoot->SetForward(GetForward());
    m_pChainRoot->SetPosition(GetPosition());
  }
  if (m_pToken) m_pToken->UpdateForNewPosition(GetPosition());

  m_fModeTimer -= dt;
  if (m_fModeTimer <= 0.0f) {
    // A fish still rushing when its timer runs out is sent to a new waypoint; this does nothing if
    // it has stopped following waypoints.
    if (m_nMode == MODE_RUSHING) chooseWaypoint(true);
    m_fModeTimer = static_cast<float>(5 + Quenlor::Random() % 5);
  }
  DebugLine(GetPosition(), GetPosition() + GetForward() * 100.0f);
}

// ---------------------------------------------------------------------------------------------

const char* const CFishManager::SPECIES_MODELS[SPECIES_COUNT] = {
    "emperiorangel.object", "buterfly.object",      "moorish.object", "picasso.object",
    "Surgeon.object",       "Crown_trigger.object", "percula.object"};
// The last species is drawn smaller than the other six.
const float CFishManager::SPECIES_SCALES[SPECIES_COUNT] = {1.0f / 4.8f, 1.0f / 4.8f, 1.0f / 4.8f, 1.0f / 4.8f,
                                                           1.0f / 4.8f, 1.0f / 4.8f, 1.0f / 6.0f};

// The instance is built on first use; the creator is touched on every call.
CFishManager& CFishManager::getSingleton() {
  static CFishManager instance;
  g_fishManagerCreator.touch();
  return instance;
}

void CFishManager::destroy(CFish* fish) {
  // The handler drops the fish first so it never updates a deleted vehicle.
  if (m_pSteerHandler) m_pSteerHandler->RemoveVehicle(fish);
  // Followers of a fish that goes swim on their own.
  for (std::list<CFish*>* group : {&m_BackgroundFish, &m_ForegroundFish})
    for (CFish* other : *group)
      if (other->getLeader() == fish) other->setFollower(other->isFollower(), nullptr);
  // Callers take the fish out of its list first.
  delete fish;
}

void CFishManager::removeAll() {
  for (std::list<CFish*>* group : {&m_BackgroundFish, &m_ForegroundFish}) {
    std::list<CFish*> fish;
    // The member list is empty before any fish is deleted.
    fish.swap(*group);
    for (CFish* f : fish) {
      if (m_pSteerHandler) m_pSteerHandler->RemoveVehicle(f);
      delete f;
    }
  }
  // The handler is emptied only after each fish has been removed from it one by one.
  if (m_pSteerHandler) m_pSteerHandler->ClearVehicles();
}

void CFishManager::clear() {
  removeAll();
  // Fish tokens belong to this database, so it goes only after every fish is deleted.
  delete m_pProximity;
  m_pProximity = nullptr;
}

void CFishManager::removeFish(CFish* fish) {
  for (std::list<CFish*>* group : {&m_BackgroundFish, &m_ForegroundFish}) {
    auto it = std::find(group->begin(), group->end(), fish);
    if (it == group->end()) continue;
    // Only the first match is removed.
    group->erase(it);
    destroy(fish);
    return;
  }
}

void CFishManager::moveToBackground(CFish* fish) {
  auto it = std::find(m_ForegroundFish.begin(), m_ForegroundFish.end(), fish);
  // Fish not in the foreground list are left where they are.
  if (it == m_ForegroundFish.end()) return;
  m_ForegroundFish.erase(it);
  fish->setBackground(true);
  m_BackgroundFish.push_back(fish);
}

void CFishManager::createSpecies(bool background, const std::vector<int>& counts) {
  if (counts.size() > SPECIES_COUNT) {
    std::string text;
    Quenlor::LogWrite(Quenlor::LOG_ERROR,
                      Quenlor::FormatString(text, "Fish counts for %d species, only %d exist; the rest are ignored",
                                            static_cast<int>(counts.size()), SPECIES_COUNT));
  }
  // Example: nine counts log the error and create only species 0 to 6.
  const size_t n = std::min(counts.size(), static_cast<size_t>(SPECIES_COUNT));
  for (size_t i = 0; i < n; ++i) createFishes(SPECIES_MODELS[i], counts[i], background, SPECIES_SCALES[i], false);
}

std::vector<CFish*> CFishManager::createFishes(const std::string& model, int count, bool background, float scale,
                                               bool follower) {
  std::vector<CFish*> created;
  if (count <= 0) return created;
  Quenlor::CObjectPtr object = Quenlor::CObjectManager::Instance().GetObject(model);
  if (!object || !object->GetRoot()) {
    std::string text;
    Quenlor::LogWrite(Quenlor::LOG_WARN, Quenlor::FormatString(text, "Fish model [%s] did not load: no fish of it",
                                                               model.c_str()));
    return created;
  }
  if (!m_pProximity) m_pProximity = new CFish::Database();
  // k is 1 at scale 0.2. Example: 1/4.8 gives k of about 1.04, and 1/6 gives about 0.83.
  const float k = scale / 0.2f;

  // Each fish gets its own chain root and model instance, while all share the manager's database.
  for (int n = 0; n < count; ++n) {
    Quenlor::CChainNode* root = new Quenlor::CChainNode("ChainRoot", nullptr, 40.0f, k * 25.0f);
    Quenlor::CNode* instance = object->CreateInstance();
    instance->PlayAnimation(true, true, 2.0f);
    root->AddChild(instance);

    CFish* fish = new CFish(m_pProximity, k);
    if (m_pSteerHandler) m_pSteerHandler->AddVehicle(fish);
    (background ? m_BackgroundFish : m_ForegroundFish).push_back(fish);
    fish->setBackground(background);
    fish->setChainRoot(root);

    // The batch's first fish gets no leader even as a follower, so it seeks waypoints and the rest
    // follow it.
    fish->setFollower(follower, follower && !created.empty() ? created.front() : nullptr);
    if (follower) {
      // Followers get a fresh start position and face their waypoint from there.
      fish->SetPosition(RandomStartPosition());
      fish->headForWaypoint();
    }
    // The root takes the fish's frame now, so the body starts where the fish is instead of waiting
    // for the first steer.
    root->SetSide(fish->GetSide());
    root->SetUp(fish->GetUp());
    root->SetForward(fish->GetForward());
    root->SetPosition(fish->GetPosition());
    if (fish->getToken()) fish->getToken()->UpdateForNewPosition(fish->GetPosition());

    ScaleRows(instance, scale);

    // The body: a chain of links behind the root, each holding the segment ahead of it. A model
    // short of segments gets a shorter chain.
    Quenlor::CChainNode* previousLink = root;
    Quenlor::CNode* previousSegment = nullptr;
    float length = 0.1f;
    static const char* const SEGMENTS[] = {"Fish001", "Fish002", "Fish003", "Fish004"};
    for (int s = 1; s <= 4; ++s) {
      Quenlor::CNode* segment = instance->FindChild(SEGMENTS[s - 1]);
      if (!segment) break;
      // The first segment stays under the instance; each later one is taken off its parent before
      // a link holds it.
      if (previousSegment && segment->GetParent()) segment->GetParent()->RemoveChild(segment);
      ScaleRows(segment, scale);
      if (s > 1 && previousSegment) {
        const CVector3 a = segment->GetLocalMatrix().GetRow(3);
        const CVector3 b = previousSegment->GetLocalMatrix().GetRow(3);
        // A link's length is the distance between this segment's offset and the previous one's.
        // That distance also becomes the previous segment's x offset. The first link keeps 0.1.
        length = (a - b).Length();
        previousSegment->GetLocalMatrix().m[3][0] = length;
      }
      Quenlor::CChainNode* link = new Quenlor::CChainNode("ChainChild", previousLink, length, 0.0f);
      if (m_pParentNode) m_pParentNode->AddChild(link);
      // Each link holds the segment found before it. Example: with four segments, link 2 holds
      // Fish001 and link 4 holds Fish003.
      if (previousSegment) link->AddChild(previousSegment);
      fish->getChainLinks().push_back(link);
      previousLink = link;
      previousSegment = segment;
      segment->EnableAnimation(false);
    }
    // The last segment found only gave the last length; detached, it would be lost.
    if (previousSegment && !previousSegment->GetParent()) delete previousSegment;

    created.push_back(fish);
  }
  return created;
}

void CFishManager::processFish() {
  // Only background fish are drawn here; foreground fish go through processFishInFog.
  for (CFish* fish : m_BackgroundFish)
    if (fish->getChainRoot()) fish->getChainRoot()->ProcessTree(Quenlor::CNode::PROCESS_ALL);
}

void CFishManager::processFishInFog() {
  plat::IDevice* device = Quenlor::CD3D9RenderSystem::Instance().GetDevice();
  for (CFish* fish : m_ForegroundFish) {
    if (!fish->getChainRoot()) continue;
    uint32_t saved = 0;
    if (device) {
      // The fog colour is saved and restored around each fish, so later drawing sees the colour it
      // had.
      device->GetRenderState(plat::fx::RS_FOGCOLOR, saved);
      device->SetRenderState(plat::fx::RS_FOGCOLOR, FOG_COLOUR);
    }
    fish->getChainRoot()->ProcessTree(Quenlor::CNode::PROCESS_ALL);
    if (device) device->SetRenderState(plat::fx::RS_FOGCOLOR, saved);
  }
}
