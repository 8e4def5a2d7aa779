/*
 * Runs particle emitters as scene nodes that spawn particles as their own children and delete them
 * when their life runs out. Each frame an emitter's Update turns elapsed time (plus any one-off
 * phase) into a whole number of spawns, carrying the fraction to the next frame. Each spawn is
 * placed, scaled, given a speed along -y and a random spin, and then staggered within the frame. A
 * particle's Update moves it freely or along the emitter's spline, spins it, ages it and fades its
 * subtree by the life left. CEmitterManager is a name lookup that owns nothing, and a module-wide
 * flag lets emitters destroyed after it skip deregistration.
 */
#include "quenlor_particles.h"

#include <cmath>

#include "quenlor_log.h"
#include "quenlor_object.h"
#include "quenlor_random.h"
#include "quenlor_splinenode.h"
#include "quenlor_timer.h"

namespace Quenlor {

namespace {

// 0 to 1 in steps of 1/10000.
float R10000() { return static_cast<float>(Random() % 10001) / 10000.0f; }
// A float in [0, 1] from rand01, used for size and speed variation. R10000 is used for the
// symmetric position and spin ranges.
float Rand01() { return static_cast<float>(rand01()); }

// Cleared when the registry goes at exit, so emitters of trees deleted later leave it alone.
bool g_bRegistryAlive = false;

}  // namespace

// ---------------------------------------------------------------------------------------------

void CParticle::Update() {
  CNode::Update();
  Move(static_cast<float>(CTimer::Instance().GetElapsedSeconds()));
  // Alpha is the share of life left. For example, 0.5 of 2 seconds gives 0.25.
  SetAlphaRecursive(m_fLifetime > 0.0f ? m_fLife / m_fLifetime : 0.0f);
}

void CParticle::Move(float dt) {
  CVector3 position = m_mLocal.GetRow(3);
  if (!m_pPath) {
    position += m_Velocity * dt;
  } else {
    const std::vector<CVector3>& points = m_pPath->GetPoints();
    // Path positions are tracked without the spawn offset, which is added back after the walk, so
    // the offset sideways spread is kept along the path.
    position -= m_SpawnOffset;
    float t = dt;
    const float speed = m_Velocity.Length();
    while (t > 0.0f && m_nSegment + 1 < points.size()) {
      const CVector3& a = points[m_nSegment];
      const CVector3& b = points[m_nSegment + 1];
      const float distance = (b - position).Length();
      // If this frame's travel passes the segment's end, the particle snaps to b and the time that
      // reaching it took is spent. For example, at speed 2 with t = 1 and 1.5 to b, 0.25 s remains
      // for the next segment. Past the last point the walk stops, and zero speed never advances.
      if (speed * t > distance) {
        position = b;
        ++m_nSegment;
        t -= distance / speed;
      } else {
        position += (b - a).Normalized() * (speed * t);
        break;
      }
    }
    position += m_SpawnOffset;
  }
  // Only the translation row is replaced, and its fourth component is kept.
  m_mLocal.SetRow(3, position, m_mLocal.m[3][3]);

  const float spin = m_AngularVelocity.Length();
  // Near-zero spin is skipped, which also avoids rotating about an almost zero-length axis.
  if (spin > 0.001f) m_mLocal.Rotate(position, m_AngularVelocity, spin * dt);

  m_fLife -= dt;
  // A plain particle's Emit does nothing. A subclass can spawn from a moving particle here.
  Emit(dt);
}

// ---------------------------------------------------------------------------------------------

CParticleEmitter::CParticleEmitter(const CParticleEmitter& other) : CNode(other) { *this = other; }

CParticleEmitter::~CParticleEmitter() {
  // Tests the flag because CEmitterManager may already be destroyed when an emitter is deleted at
  // exit.
  if (g_bRegistryAlive) CEmitterManager::Instance().Remove(this);
}

CParticleEmitter& CParticleEmitter::operator=(const CParticleEmitter& other) {
  if (this == &other) return *this;
  CNode::operator=(other);
  m_Reserved[0] = other.m_Reserved[0];
  m_Reserved[1] = other.m_Reserved[1];
  m_fRate = other.m_fRate;
  m_fRemainder = other.m_fRemainder;
  m_bEmitting = other.m_bEmitting;
  m_fWidth = other.m_fWidth;
  m_fHeight = other.m_fHeight;
  m_fVelocity = other.m_fVelocity;
  m_fAngularVelocity = other.m_fAngularVelocity;
  m_fPhase = other.m_fPhase;
  m_fLifetime = other.m_fLifetime;
  m_fSizeVariation = other.m_fSizeVariation;
  m_fVelocityVariation = other.m_fVelocityVariation;
  // The path points into the other emitter's subtree, so it is cleared and must be set again with
  // SetPath. The particle source and object names are shared as they are.
  m_pPath = nullptr;
  m_pSource = other.m_pSource;
  m_ObjectNames = other.m_ObjectNames;
  return *this;
}

void CParticleEmitter::SetGenSpeed(float fRate) {
  m_fRate = fRate;
  m_fRemainder = 0.0f;
}

void CParticleEmitter::SetPath(const char* szName) {
  if (auto* spline = dynamic_cast<CSplineNode*>(FindChild(szName))) m_pPath = spline;
}

void CParticleEmitter::Update() {
  CNode::Update();
  // The phase is added to one frame only, which lets an emitter start as if it had already been
  // running that long.
  Emit(static_cast<float>(CTimer::Instance().GetElapsedSeconds()) + m_fPhase);
  m_fPhase = 0.0f;
}

CParticle* CParticleEmitter::MakeParticle() {
  // A particle source, when set, takes the place of the object list entirely.
  if (m_pSource) return m_pSource->CreateParticle();
  if (m_ObjectNames.empty()) return nullptr;
  const std::string& name = m_ObjectNames[static_cast<size_t>(Random()) % m_ObjectNames.size()];
  CObjectPtr object = CObjectManager::Instance().GetObject(name);
  if (!object || !object->GetRoot()) {
    LogWrite(LOG_ERROR, "Particle model without root [" + name + "]");
    return nullptr;
  }
  auto* particle = new CParticle(0.0f, m_pPath);
  // Each particle gets its own clone of the model's root, so deleting the particle never touches
  // the shared object.
  particle->AddChild(object->GetRoot()->Clone());
  return particle;
}

void CParticleEmitter::Emit(float dt) {
  if (m_bEmitting) {
    // Fractional spawns carry over. For example, at rate 30 with dt 0.05 and remainder 0.7, x is
    // 2.2, so 2 particles spawn and 0.2 is kept. A negative x spawns none.
    const float x = dt * m_fRate + m_fRemainder;
    const float whole = std::floor(x);
    m_fRemainder = x - whole;
    const int n = whole > 0.0f ? static_cast<int>(whole) : 0;
    for (int i = 0; i < n; ++i) {
      CParticle* particle = MakeParticle();
      if (!particle) continue;
      CMatrix& local = particle->GetLocalMatrix();
      // Starts from the identity at the emitter, or at the path's first point when a path is set.
      local = CMatrix(true);
      if (m_pPath) local.SetRow(3, m_pPath->GetPoint(0), 1.0f);

      // The offset lies in [-w/2, w/2] on x and [-h/2, h/2] on z, in the emitter's x-z plane.
      const float z = R10000() * m_fHeight - m_fHeight / 2.0f;
      const float ox = R10000() * m_fWidth - m_fWidth / 2.0f;
      const CVector3 offset(ox, 0.0f, z);
      particle->SetSpawnOffset(offset);
      local.SetRow(3, local.GetRow(3) + offset, 1.0f);

      if (m_fSizeVariation > 0.0f) {
        const float factor = 1.0f + Rand01() * m_fSizeVariation;
        // Scales the three upper rows but not the translation row, so the size grows without
        // moving the particle.
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 4; ++c) local.m[r][c] *= factor;
      }
      const float speed = m_fVelocity + Rand01() * m_fVelocity * m_fVelocityVariation;
      particle->SetVelocity(CVector3(0.0f, -1.0f, 0.0f) * speed);
      const float ax = R10000() * m_fAngularVelocity - m_fAngularVelocity / 2.0f;
      const float ay = R10000() * m_fAngularVelocity - m_fAngularVelocity / 2.0f;
      const float az = R10000() * m_fAngularVelocity - m_fAngularVelocity / 2.0f;
      particle->SetAngularVelocity(CVector3(ax, ay, az));
      particle->SetLifetime(m_fLifetime);

      AddChild(particle);
      // Spreads the frame's spawns over the frame. With n = 4 the particles are advanced 0, 1/4,
      // 1/2 and 3/4 of dt, so they do not leave in clumps.
      particle->Move(static_cast<float>(i) * dt / static_cast<float>(n));
    }
  }
  // The index is advanced only when no particle is deleted. Children that are not particles are
  // never removed.
  for (int i = 0; i < GetChildCount();) {
    auto* particle = dynamic_cast<CParticle*>(GetChild(i));
    if (particle && particle->GetLife() < 0.0f)
      delete particle;  // detaches itself: the next child moves to this index
    else
      ++i;
  }
}

// ---------------------------------------------------------------------------------------------

CEmitterManager& CEmitterManager::Instance() {
  static CEmitterManager manager;
  // Set on each call, so any emitter deleted after the first use of the registry deregisters until
  // the manager is destroyed.
  g_bRegistryAlive = true;
  return manager;
}

CEmitterManager::~CEmitterManager() { g_bRegistryAlive = false; }

void CEmitterManager::Add(const std::string& name, CParticleEmitter* pEmitter) { m_Emitters[name] = pEmitter; }

CParticleEmitter* CEmitterManager::Get(const std::string& name) const {
  auto it = m_Emitters.find(name);
  return it == m_Emitters.end() ? nullptr : it->second;
}

void CEmitterManager::Remove(const CParticleEmitter* pEmitter) {
  for (auto it = m_Emitters.begin(); it != m_Emitters.end();)
    it = it->second == pEmitter ? m_Emitters.erase(it) : std::next(it);
}

}  // namespace Quenlor
