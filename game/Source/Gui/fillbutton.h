// A panel button that fills up (the shuffle and power-up buttons): sprites draw it, a window
// without images takes the clicks, enabled only while the button is full.
#pragma once
#include <string>

#include "quenlor_math.h"

class CSprite;
class CSpriteWrap;
namespace CEGUI {
class Window;
}

class CFillButton {
 public:
  // Pictures: empty, fill, hover, pushed. Window size in pixels. Horizontal buttons fill from the
  // left, vertical ones from the bottom. `filledAnimation` plays once when the button fills.
  CFillButton(const std::string& empty, const std::string& fill, const std::string& hover,
              const std::string& pushed, float windowWidth, float windowHeight, const std::string& filledAnimation,
              bool horizontal);
  ~CFillButton();
  CFillButton(const CFillButton&) = delete;
  CFillButton& operator=(const CFillButton&) = delete;

  void addFill(float amount);
  void setFill(float fill) { m_fill = fill; }
  float getFill() const { return m_fill; }
  bool isFull() const { return m_fill == 1.0f; }
  void setPosition(const Quenlor::CVector3& position);
  const Quenlor::CVector3& getPosition() const { return m_position; }
  void setOffset(const Quenlor::CVector3& offset) { m_offset = offset; }
  void setEnabled(bool enabled) { m_enabled = enabled; }
  bool isEnabled() const { return m_enabled; }
  // Enables the window when full, cuts the fill picture to the fill and draws the button.
  void update();
  // Starts the "filled" animation again.
  void playFilledAnimation();

  CEGUI::Window* getWindow() const { return m_pWindow; }
  CSpriteWrap* getAnimation() const { return m_pAnimation; }
  CSprite* getFillPicture() const { return m_pPictures[1]; }
  // Which picture the last update drew on top: 0 empty (+ fill), 1 fill, 2 hover, 3 pushed.
  int getShownPicture() const { return m_shown; }

 private:
  Quenlor::CVector3 animationPosition() const;

  CSprite* m_pPictures[4];
  // Kept as 32-bit float: ten fills of 0.1 reach exactly 1.0 (through the clamp), and isFull
  // compares exactly.
  float m_fill = 0.0f;
  bool m_enabled = true;
  Quenlor::CVector3 m_position;
  Quenlor::CVector3 m_offset;
  CEGUI::Window* m_pWindow = nullptr;
  std::string m_animationName;
  CSpriteWrap* m_pAnimation = nullptr;
  bool m_horizontal;
  int m_shown = 0;
};
