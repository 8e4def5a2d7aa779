// The two screens before the menu: the partner logo, shown for three seconds of frame time before
// it asks the controller to start loading (game event 24), and the loading screen whose bar and
// moving picture follow the percent of loading jobs done.
#pragma once
#include <memory>

#include "Sprites/countdown.h"
#include "quenlor_math.h"

class CSprite;

class CPreSplash {
 public:
  CPreSplash();
  virtual ~CPreSplash();
  CPreSplash(const CPreSplash&) = delete;
  CPreSplash& operator=(const CPreSplash&) = delete;

  // Counts this frame's time down; the frame that ends the three seconds posts game event 24.
  // Once done it does nothing, so the event goes out once however long the controller calls it.
  void update();
  // The logo's update and draw.
  void render();

  bool isDone() const { return m_done; }
  const CCountdown& getCountdown() const { return m_countdown; }
  CSprite* getLogo() const { return m_logo; }

 private:
  CSprite* m_logo;
  CCountdown m_countdown;
  bool m_done = false;
};

// Three sprites at a base position: the background and the bar with their top-left corners
// there, and a small picture that travels along the bar. The controller draws them each frame.
class CLoadingScreen {
 public:
  // Builds the sprites and shows 0 percent.
  explicit CLoadingScreen(const Quenlor::CVector3& position);
  ~CLoadingScreen();
  CLoadingScreen(const CLoadingScreen&) = delete;
  CLoadingScreen& operator=(const CLoadingScreen&) = delete;

  // percent 0..100 (clamped): moves the picture 3.55 units per percent and cuts the bar to
  // between about a third and about two thirds of its picture.
  void setProgress(int percent);

  const Quenlor::CVector3& getPosition() const { return m_position; }
  CSprite* getBackground() const { return m_background.get(); }
  CSprite* getBar() const { return m_bar.get(); }
  CSprite* getMovingPicture() const { return m_movingPicture.get(); }

 private:
  Quenlor::CVector3 m_position;
  // Owned one by one: a picture that fails to load leaves none of those made before it.
  std::unique_ptr<CSprite> m_background;
  std::unique_ptr<CSprite> m_bar;
  std::unique_ptr<CSprite> m_movingPicture;
};
