#pragma once
#include <string>

// Receives the name of an animation event that has finished ("falling", "delete", ...).
class IAnimationCallback {
 public:
  virtual ~IAnimationCallback() = default;
  virtual void onAnimationEvent(const std::string& name) = 0;
};
