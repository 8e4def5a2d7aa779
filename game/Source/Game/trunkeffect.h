// The chest effect: when the chest reaches the bottom of its column the board hands it over
// here; a glow lights up, the chest drops off the board and opens.
//
// For now only the interface exists: nothing is drawn or held, isPlaying answers false, and
// start counts its calls so that tests can see the board hand the chest over.
#pragma once
#include <string>

#include "services.h"

class CGameCell;

class CTrunkEffect : public IAnimationCallback {
 public:
  CTrunkEffect() = default;
  ~CTrunkEffect() override = default;
  CTrunkEffect(const CTrunkEffect&) = delete;
  CTrunkEffect& operator=(const CTrunkEffect&) = delete;

  // Makes the effect ready for the next chest and drops a chest still held (the board's reset
  // stops the effect through this).
  void prepare();
  // Takes the chest out of the cell.
  void start(CGameCell* cell);
  // Per frame, from the board's drawing.
  void render();
  // True while a chest is held.
  bool isPlaying() const;
  void onAnimationEvent(const std::string& name) override;

  // How many times start was called.
  int getStartCount() const { return m_nStartCount; }

 private:
  int m_nStartCount = 0;
};
