// The rules picture with a small live demonstration (two board items that swap places and back
// every five seconds, three animated sprites), a close button and a button to the credits
// picture. Both draw through the dialog manager's render call while they are current.
#pragma once
#include <vector>

#include "Services/animation_callback.h"
#include "Sprites/countdown.h"
#include "basewindow.h"
#include "quenlor_math.h"

class CGameItem;

class CCreditsWindow : public CBaseDialogWindow {
 public:
  CCreditsWindow() = default;
  ~CCreditsWindow() override = default;

  // Its own close button; the image buttons hidden.
  void create() override;
  CEGUI::Window* getCloseButton() const { return closeButton; }

 private:
  bool onClose(const CEGUI::EventArgs& args);

  CEGUI::Window* closeButton = nullptr;
};

class CRulesWindow : public CBaseDialogWindow, public IAnimationCallback {
 public:
  CRulesWindow() = default;
  ~CRulesWindow() override;

  void create() override;
  // The demonstration, built on the first frame and kept afterwards.
  void render() override;
  // The first "move" report of a swap swaps back; the rest are ignored.
  void onAnimationEvent(const std::string& name) override;

  CCreditsWindow* getCredits() const { return credits; }
  CEGUI::Window* getCloseButton() const { return closeButton; }
  CEGUI::Window* getCreditsButton() const { return creditsButton; }
  CGameItem* getItemA() const { return itemA; }
  CGameItem* getItemB() const { return itemB; }
  const Quenlor::CVector3& getPositionA() const { return positionA; }
  const Quenlor::CVector3& getPositionB() const { return positionB; }
  const std::vector<CSprite*>& getSprites() const { return sprites; }
  bool isSwapping() const { return swapping; }
  const CCountdown& getTimer() const { return timer; }

 private:
  void setupDemo();
  void swapItems();
  bool onClose(const CEGUI::EventArgs& args);
  bool onShowCredits(const CEGUI::EventArgs& args);

  std::vector<CSprite*> sprites;
  CGameItem* itemA = nullptr;
  CGameItem* itemB = nullptr;
  Quenlor::CVector3 positionA;
  Quenlor::CVector3 positionB;
  CCreditsWindow* credits = nullptr;
  CEGUI::Window* closeButton = nullptr;
  CEGUI::Window* creditsButton = nullptr;
  bool needsSetup = true;
  bool swapping = false;
  CCountdown timer;
};
