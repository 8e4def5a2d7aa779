// Neighbour search for steered objects: a database hands out tokens, each token carries its
// object's position and radius and finds the other tokens near a point. The brute-force
// database looks at every token, which suits flocks of tens.
#pragma once
#include <algorithm>
#include <vector>

#include "quenlor_math.h"

namespace Quenlor {

template <class Object>
class CAbstractProximityDatabase {
 public:
  class CToken {
   public:
    virtual ~CToken() = default;
    virtual void UpdateForNewPosition(const CVector3& position) = 0;
    virtual void SetRadius(float radius) = 0;
    // Empties `results`, then appends the objects of the other tokens near the centre.
    virtual int FindNeighbors(const CVector3& centre, float radius, std::vector<Object>& results) = 0;
  };

  virtual CToken* AllocateToken(Object object) = 0;
  virtual ~CAbstractProximityDatabase() = default;
};

template <class Object>
class CBruteForceProximityDatabase;

// One object's entry; deleting it takes it out of its database. The database must outlive it.
template <class Object>
class CAbstractProximityElement : public CAbstractProximityDatabase<Object>::CToken {
 public:
  CAbstractProximityElement(CBruteForceProximityDatabase<Object>* pDatabase, Object object)
      : m_pDatabase(pDatabase), m_Object(object) {}
  ~CAbstractProximityElement() override { m_pDatabase->Remove(this); }
  CAbstractProximityElement(const CAbstractProximityElement&) = delete;
  CAbstractProximityElement& operator=(const CAbstractProximityElement&) = delete;

  void UpdateForNewPosition(const CVector3& position) override { m_Position = position; }
  void SetRadius(float radius) override { m_fRadius = radius; }
  // Strictly inside (radius + the other's radius), never this token, in creation order.
  int FindNeighbors(const CVector3& centre, float radius, std::vector<Object>& results) override {
    results.clear();
    for (const CAbstractProximityElement* other : m_pDatabase->GetTokens()) {
      if (other == this) continue;
      const float reach = radius + other->m_fRadius;
      if ((other->m_Position - centre).LengthSquared() < reach * reach) results.push_back(other->m_Object);
    }
    return static_cast<int>(results.size());
  }

  Object GetObject() const { return m_Object; }
  const CVector3& GetPosition() const { return m_Position; }
  float GetRadius() const { return m_fRadius; }

 private:
  CBruteForceProximityDatabase<Object>* m_pDatabase;
  Object m_Object;
  CVector3 m_Position;
  float m_fRadius = 0.0f;
};

template <class Object>
class CBruteForceProximityDatabase : public CAbstractProximityDatabase<Object> {
 public:
  using elementType = CAbstractProximityElement<Object>;

  CBruteForceProximityDatabase() = default;
  CBruteForceProximityDatabase(const CBruteForceProximityDatabase&) = delete;
  CBruteForceProximityDatabase& operator=(const CBruteForceProximityDatabase&) = delete;
  // Tokens are their owners'; they must be gone first.
  ~CBruteForceProximityDatabase() override = default;

  // The caller owns the token.
  elementType* AllocateToken(Object object) override {
    elementType* token = new elementType(this, object);
    m_Tokens.push_back(token);
    return token;
  }

  const std::vector<elementType*>& GetTokens() const { return m_Tokens; }
  int GetTokenCount() const { return static_cast<int>(m_Tokens.size()); }
  void Remove(elementType* token) { m_Tokens.erase(std::remove(m_Tokens.begin(), m_Tokens.end(), token), m_Tokens.end()); }

 private:
  std::vector<elementType*> m_Tokens;
};

}  // namespace Quenlor
