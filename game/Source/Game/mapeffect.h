// The zoom effect on the map; the application's screen-quad stage implements it.
#pragma once
#include "quenlor_math.h"

class CMapEffect {
 public:
  virtual ~CMapEffect() = default;
  virtual void start(const Quenlor::CVector3& spot) = 0;
  virtual void stop() = 0;
};
