// One-shot effects: a ".map" sheet or an image list played once at a position and then gone
// (a cell's disintegration, a power-up's flare, a bomb's burst). Owners call update and render
// once per frame and delete the animation once it reports finished.
//
// The clock lives in CBaseSprite::render: time advances only in frames in which the animation
// is drawn, and update only reads it.
#pragma once
#include <string>

#include "quenlor_math.h"

class CBaseSprite;

class CSimpleAnimation {
 public:
  explicit CSimpleAnimation(const std::string& fileName);
  virtual ~CSimpleAnimation();
  CSimpleAnimation(const CSimpleAnimation&) = delete;
  CSimpleAnimation& operator=(const CSimpleAnimation&) = delete;

  // Finished once one more frame step would reach the end.
  void update();
  // Nothing once finished.
  void render(const Quenlor::CVector3& position);
  void renderAtOwnPosition();
  void setPosition(const Quenlor::CVector3& position);
  bool isFinished() const { return m_bFinished; }
  bool isLooping() const { return m_bLoop; }
  // Seconds: the sheet's frame count / fps, or the image list's length.
  float getDuration() const;
  CBaseSprite* getSprite() const { return m_pSprite; }

 private:
  CBaseSprite* m_pSprite;
  bool m_bFinished = false;
  bool m_bLoop = false;  // nothing sets it
};

// The flare "flare.ifl" that bombs and power-ups show on their target cell.
class CFlareAnimation : public CSimpleAnimation {
 public:
  CFlareAnimation() : CSimpleAnimation("flare.ifl") {}
};
