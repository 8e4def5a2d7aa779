// Particle emitters: a scene node that spawns particles as its own children, each carrying a
// copy of a randomly chosen model, moves them along the emitter's -y axis or along a path, spins
// and fades them, and deletes them when their time is up. CEmitterManager finds emitters by name.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "quenlor_node.h"

namespace Quenlor {

class CSplineNode;
class CParticle;

// Makes the particles of an emitter in place of its object list.
class IParticleSource {
 public:
  virtual ~IParticleSource() = default;
  // A new particle, owned by the caller; null makes none.
  virtual CParticle* CreateParticle() = 0;
};

class CParticle : public CNode {
 public:
  CParticle() = default;
  CParticle(float fLifetime, CSplineNode* pPath) : m_pPath(pPath), m_fLife(fLifetime), m_fLifetime(fLifetime) {}

  // The node's animation, then Move by the frame's seconds, then the subtree's alpha from the
  // life left (0 for a particle of no lifetime).
  void Update() override;
  // Does nothing for a plain particle.
  virtual void Emit(float /*dt*/) {}
  // Along the path or by the velocity, spun, and older by dt.
  void Move(float dt);

  void SetPath(CSplineNode* pPath) { m_pPath = pPath; }
  CSplineNode* GetPath() const { return m_pPath; }
  uint32_t GetSegment() const { return m_nSegment; }
  void SetSpawnOffset(const CVector3& offset) { m_SpawnOffset = offset; }
  const CVector3& GetSpawnOffset() const { return m_SpawnOffset; }
  void SetVelocity(const CVector3& velocity) { m_Velocity = velocity; }
  const CVector3& GetVelocity() const { return m_Velocity; }
  void SetAngularVelocity(const CVector3& velocity) { m_AngularVelocity = velocity; }
  const CVector3& GetAngularVelocity() const { return m_AngularVelocity; }
  // Sets both the life left and the lifetime.
  void SetLifetime(float fLifetime) { m_fLife = m_fLifetime = fLifetime; }
  float GetLife() const { return m_fLife; }
  float GetLifetime() const { return m_fLifetime; }
  void SaveMatrix() { m_mSaved = m_mLocal; }
  const CMatrix& GetSavedMatrix() const { return m_mSaved; }

 private:
  CSplineNode* m_pPath = nullptr;
  uint32_t m_nSegment = 0;
  CVector3 m_SpawnOffset;
  CVector3 m_Velocity;
  CVector3 m_AngularVelocity;
  float m_fLife = 0.0f;
  float m_fLifetime = 0.0f;
  CMatrix m_mSaved{true};
};

class CParticleEmitter : public CNode {
 public:
  CParticleEmitter() = default;
  // Copies the settings; the path, which lies in the other emitter's tree, is not taken.
  CParticleEmitter(const CParticleEmitter& other);
  CParticleEmitter(const char* szName, const CMatrix& local) : CNode(szName, local) {}
  // Leaves the registry if it is registered there.
  ~CParticleEmitter() override;
  CParticleEmitter& operator=(const CParticleEmitter& other);

  // Also clears the remainder.
  void SetGenSpeed(float fRate);
  void SetTTL(float fSeconds) { m_fLifetime = fSeconds; }
  void SetVelocity(float fVelocity) { m_fVelocity = fVelocity; }
  void SetVelocityVariation(float fVariation) { m_fVelocityVariation = fVariation; }
  void SetAVelocity(float fVelocity) { m_fAngularVelocity = fVelocity; }
  void SetPhase(float fSeconds) { m_fPhase = fSeconds; }
  void SetSizeVariation(float fVariation) { m_fSizeVariation = fVariation; }
  void SetSize(float fWidth, float fHeight) {
    m_fWidth = fWidth;
    m_fHeight = fHeight;
  }
  void SetObjects(const std::vector<std::string>& names) { m_ObjectNames = names; }
  void SetEmitting(bool bEmitting) { m_bEmitting = bEmitting; }
  // The spline node of that name below the emitter; a node of that name that is no spline, or
  // no node, leaves the path as it was.
  void SetPath(const char* szName);
  // Not owned; null goes back to the object list.
  void SetParticleSource(IParticleSource* pSource) { m_pSource = pSource; }

  float GetGenSpeed() const { return m_fRate; }
  float GetRemainder() const { return m_fRemainder; }
  float GetTTL() const { return m_fLifetime; }
  float GetVelocity() const { return m_fVelocity; }
  float GetAVelocity() const { return m_fAngularVelocity; }
  float GetPhase() const { return m_fPhase; }
  float GetWidth() const { return m_fWidth; }
  float GetHeight() const { return m_fHeight; }
  bool IsEmitting() const { return m_bEmitting; }
  CSplineNode* GetPath() const { return m_pPath; }
  const std::vector<std::string>& GetObjects() const { return m_ObjectNames; }

  // The node's animation, then Emit with the frame's seconds plus the phase, which is spent.
  void Update() override;
  // Spawns dt's share of particles when emitting, then deletes the particles whose life ran out.
  virtual void Emit(float dt);

 private:
  CParticle* MakeParticle();

  CVector3 m_Reserved[2];
  float m_fRate = 1.0f;
  float m_fRemainder = 0.0f;
  bool m_bEmitting = false;
  float m_fWidth = 0.0f, m_fHeight = 0.0f;
  float m_fVelocity = 0.0f;
  float m_fAngularVelocity = 0.0f;
  float m_fPhase = 0.0f;
  float m_fLifetime = 0.0f;
  float m_fSizeVariation = 0.0f;
  float m_fVelocityVariation = 0.0f;
  CSplineNode* m_pPath = nullptr;
  IParticleSource* m_pSource = nullptr;
  std::vector<std::string> m_ObjectNames;
};

// Emitters by name. It owns none: an emitter belongs to its scene tree and leaves the registry
// when it is deleted.
class CEmitterManager {
 public:
  static CEmitterManager& Instance();
  ~CEmitterManager();
  // Replaces an entry of that name.
  void Add(const std::string& name, CParticleEmitter* pEmitter);
  CParticleEmitter* Get(const std::string& name) const;
  // Drops every entry naming the emitter.
  void Remove(const CParticleEmitter* pEmitter);
  size_t GetCount() const { return m_Emitters.size(); }

 private:
  CEmitterManager() = default;
  std::map<std::string, CParticleEmitter*> m_Emitters;
};

}  // namespace Quenlor
