// The full-screen fade that times every change of game state: the value runs from 0 to 1, the
// screen is darkest at 0.5, where the controller enters the new state behind the black frame.
#pragma once
#include <cstdint>

namespace Quenlor {
class CFadeMeshNode;
}

class CFadeValue {
 public:
  // The darkest point, 1.0 / 2.0, set up with the game's other statics.
  static const float MIDPOINT;

  // Starts the fade again: a value past the darkest point is mirrored, so the screen darkens
  // again from where it stands; otherwise (or once finished) it starts from 0.
  void restart();
  // Progress per second: 1 / duration in seconds.
  void setSpeed(float speed) { m_speed = speed; }
  // Steps the fade by the frame time (0 counts as 100 ms) and colours the mesh. True in the
  // frame in which the darkest point is passed.
  bool update(float elapsedMs);

  // The quad that shows the fade (the fade stage's); none until the start-up hands it over.
  void setFadeMesh(Quenlor::CFadeMeshNode* mesh) { m_fadeMesh = mesh; }
  Quenlor::CFadeMeshNode* getFadeMesh() const { return m_fadeMesh; }

  float getValue() const { return m_value; }
  int getAlpha() const { return m_alpha; }
  float getPauseLevel() const { return m_pauseLevel; }
  bool isMidReached() const { return m_midReached; }
  float getSpeed() const { return m_speed; }
  // For tests and the deferred loading, which waits for exactly 1.0.
  void setValue(float value) { m_value = value; }

 private:
  float m_value = 0.51f;
  int m_alpha = 0;
  float m_pauseLevel = 1.0f;
  bool m_midReached = false;
  float m_speed = 1.0f;
  Quenlor::CFadeMeshNode* m_fadeMesh = nullptr;
};
