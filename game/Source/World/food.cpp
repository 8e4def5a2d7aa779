/*
 * Keeps the food pieces dropped into the tank. Each sinks at its own speed until it reaches the
 * floor that CHeights interpolates below its x. Pieces beyond ten at rest are faded out and
 * erased. Fish ask eatNearest for the closest piece, which they either eat or get as a target.
 * Sinking and resting pieces are drawn in separate passes.
 */
#include "food.h"

#include <cmath>
#include <cstdio>

#include "Services/singleton.h"
#include "Sprites/sprite.h"
#include "quenlor_random.h"
#include "quenlor_timer.h"

extern const CSingletonCreator g_foodManagerCreator;

namespace {
const uint32_t WHITE = 0xFFFFFFFFu;
const float DROP_SPREAD = 30.0f;
const float EAT_DISTANCE = 30.0f;
const int MAX_RESTING = 10;
}  // namespace

// ---------------------------------------------------------------------------------------------

void CHeights::setPoints(const std::vector<Quenlor::CVector3>& points) {
  m_Points = points;
  m_nCount = static_cast<int>(points.size());
}

float CHeights::getHeight(float x) const {
  // With no points the floor sits at -300.
  if (m_nCount == 0) return -300.0f;
  const Quenlor::CVector3& first = m_Points.front();
  const Quenlor::CVector3& last = m_Points.back();
  // Left of the first point the floor is level with it; right of the last it is 5 below it.
  if (x < first.x) return first.y;
  if (x > last.x) return last.y - 5.0f;
  for (int i = 0; i + 1 < m_nCount; ++i) {
    const Quenlor::CVector3& a = m_Points[i];
    const Quenlor::CVector3& b = m_Points[i + 1];
    if (a.x <= x && x <= b.x) {
      // Two points at one x would give 0 / 0, and a NaN floor lets food sink for ever.
      const float width = b.x - a.x;
      const float t = width != 0.0f ? (x - a.x) / width : 0.0f;
      // Example: between (0, -200) and (100, -100), x = 25 gives t = 0.25 and a floor of -175 - 5
      // = -180.
      return a.y + (b.y - a.y) * t - 5.0f;
    }
  }
  // One point exactly at x (or points out of order, or a NaN x).
  return last.y - 5.0f;
}

// ---------------------------------------------------------------------------------------------

CFoodManager::CPiece::CPiece() = default;
CFoodManager::CPiece::~CPiece() = default;

CFoodManager& CFoodManager::getSingleton() {
  static CFoodManager instance;
  g_foodManagerCreator.touch();
  return instance;
}

void CFoodManager::dropFood(const Quenlor::CVector3& position) {
  // The observer hears of each drop before the pieces are made.
  if (m_DropObserver) m_DropObserver(position);
  // One or two pieces, each scattered up to 30 units per axis around the drop.
  const int count = 1 + static_cast<int>(Quenlor::rand01() * 2.0);
  for (int i = 0; i < count; ++i) {
    m_Pieces.emplace_back();
    CPiece& piece = m_Pieces.back();
    const float dx = static_cast<float>((2.0 * Quenlor::rand01() - 1.0) * DROP_SPREAD);
    const float dy = static_cast<float>((2.0 * Quenlor::rand01() - 1.0) * DROP_SPREAD);
    const float dz = static_cast<float>((2.0 * Quenlor::rand01() - 1.0) * DROP_SPREAD);
    piece.position = position + Quenlor::CVector3(dx, dy, dz);
    piece.restOffset = static_cast<float>(Quenlor::rand01() * 7.0);
    char name[32];
    std::snprintf(name, sizeof name, "food-0%d.dds", Quenlor::Random() % 7 + 1);
    piece.sprite.reset(new CSprite(name, WHITE, false, false));
    // Each piece sinks at 60 to 66 units per second.
    piece.sinkSpeed = static_cast<float>(Quenlor::rand01() * 6.0 + 60.0);
    piece.alive = true;
    piece.sprite->setPosition(piece.position);
  }
}

void CFoodManager::update() {
  float dt = static_cast<float>(Quenlor::CTimer::Instance().GetElapsed() / 1000.0);
  int resting = 0;
  CPiece* lastResting = nullptr;
  for (CPiece& piece : m_Pieces) {
    const float floor = g_heights.getHeight(piece.position.x);
    // The rest offset lets a piece settle up to 7 units below the floor. Example: floor -180 and
    // offset 4 rest at y of -184 or lower.
    if (piece.position.y + piece.restOffset <= floor) {
      piece.sinking = false;
      ++resting;
      lastResting = &piece;
    } else {
      piece.position.y -= dt * piece.sinkSpeed;
      piece.sinking = true;
    }
    piece.sprite->setPosition(piece.position);
  }
  // At most one resting piece is marked dead per frame: the last one in the container.
  if (resting > MAX_RESTING) lastResting->alive = false;

  // A paused frame still fades.
  if (dt == 0.0f) dt = 0.01f;
  for (auto it = m_Pieces.begin(); it != m_Pieces.end(); ++it) {
    if (it->alive) continue;
    // Dead pieces lose dt of alpha per frame; erase invalidates the loop's iterator, so at most
    // one piece goes per update.
    it->sprite->setAlpha(it->sprite->getAlpha() - dt);
    if (it->sprite->getAlpha() == 0.0f) {
      m_Pieces.erase(it);
      break;
    }
  }
}

void CFoodManager::forEachSinking() {
  for (CPiece& piece : m_Pieces)
    if (piece.sinking) piece.sprite->updateAndDraw();
}

void CFoodManager::forEachResting() {
  for (CPiece& piece : m_Pieces)
    if (!piece.sinking) piece.sprite->updateAndDraw();
}

bool CFoodManager::eatNearest(const Quenlor::CVector3& position, Quenlor::CVector3& target) {
  float best = 4294967296.0f;
  auto nearest = m_Pieces.end();
  // Every piece counts, including ones already fading.
  for (auto it = m_Pieces.begin(); it != m_Pieces.end(); ++it) {
    const float distance = (it->position - position).LengthSquared();
    if (distance < best) {
      best = distance;
      nearest = it;
    }
  }
  if (nearest == m_Pieces.end()) return false;
  // A piece within 30 units is eaten and target is left unchanged.
  if (best < EAT_DISTANCE * EAT_DISTANCE) {
    m_Pieces.erase(nearest);
    return true;
  }
  target = nearest->position;
  // When the fish is within 100 units of the piece in x, the target's y is set to -500.
  if (std::fabs(nearest->position.x - position.x) < 100.0f) target.y = -500.0f;
  return false;
}
