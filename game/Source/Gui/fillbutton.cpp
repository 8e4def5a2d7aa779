/*
 * Draws a button that fills from empty to full with sprites, while a CEGUI button window with its
 * images cleared lies over it and takes the clicks. The owner adds fill with addFill, places the
 * button with setPosition and calls update once per frame. update enables the window only while
 * the fill is exactly 1 and the button is enabled, crops the fill picture to the fill, and picks
 * the pictures from the window's pushed and hover state. Reaching full starts an optional one-shot
 * animation that update draws and then frees once it has finished.
 */
#include "fillbutton.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>

#include "Services/guistrings.h"
#include "Sprites/sprite.h"
#include "basewindow.h"

CFillButton::CFillButton(const std::string& empty, const std::string& fill, const std::string& hover,
                         const std::string& pushed, float windowWidth, float windowHeight,
                         const std::string& filledAnimation, bool horizontal)
    : m_pPictures{new CSprite(empty, 0xFFFFFFFFu, false, false), new CSprite(fill, 0xFFFFFFFFu, false, false),
                  new CSprite(hover, 0xFFFFFFFFu, false, false), new CSprite(pushed, 0xFFFFFFFFu, false, false)},
      m_animationName(filledAnimation),
      m_horizontal(horizontal) {
  // Every picture is anchored at its top left, then the fill picture is set to anchor 2; update
  // lowers it by its own height to match.
  for (CSprite* picture : m_pPictures) picture->setAnchor(0);  // top left
  m_pPictures[1]->setAnchor(2);                                  // bottom left
  m_pWindow = CEGUI::WindowManager::getSingleton().createWindow(WINDOW_DIALOG_BUTTON, makeWindowName());
  m_pWindow->setSize(pixelSize(windowWidth, windowHeight));
  // With both images cleared the window draws nothing, so only the sprites show; it starts
  // disabled and update sets its state after that.
  m_pWindow->setProperty("Image", "");
  m_pWindow->setProperty("HoverImage", "");
  m_pWindow->setDisabled(true);
}

CFillButton::~CFillButton() {
  for (CSprite* picture : m_pPictures) delete picture;
  delete m_pAnimation;
  // The window is destroyed only while the CEGUI system still exists, so the button may outlive
  // the GUI.
  if (m_pWindow && CEGUI::System::getSingletonPtr()) CEGUI::WindowManager::getSingleton().destroyWindow(m_pWindow);
}

Quenlor::CVector3 CFillButton::animationPosition() const {
  const CSprite* fill = m_pPictures[1];
  // The fill picture's centre, 5 units lower (y grows upwards).
  return Quenlor::CVector3(m_position.x + fill->getWidth() / 2.0f, m_position.y - fill->getHeight() / 2.0f - 5.0f,
                           m_position.z);
}

void CFillButton::playFilledAnimation() {
  if (m_animationName.empty()) return;
  // Any animation still running is replaced, so the animation starts over.
  delete m_pAnimation;
  m_pAnimation = new CSpriteWrap(m_animationName);
  m_pAnimation->setPosition(animationPosition());
}

void CFillButton::addFill(float amount) {
  const bool wasFull = isFull();
  m_fill += amount;
  if (m_fill >= 1.0f) m_fill = 1.0f;
  // Only the step from not full to full plays the animation; adding fill while already full does
  // not.
  if (!wasFull && isFull()) playFilledAnimation();
}

void CFillButton::setPosition(const Quenlor::CVector3& position) {
  m_position = position;
  // World to GUI pixels: world (0, 0) is pixel (400, 300), and y flips.
  m_pWindow->setPosition(pixelPosition(position.x + 400.0f, 300.0f - position.y));
  if (m_pAnimation) m_pAnimation->setPosition(animationPosition());
}

void CFillButton::update() {
  m_pWindow->setDisabled(!(isFull() && m_enabled));
  CSprite* fill = m_pPictures[1];
  const float fillValue = std::max(0.0f, std::min(1.0f, m_fill));
  if (fill->getWidth() > 0.0f && fill->getHeight() > 0.0f) {
    if (m_horizontal) {
      // Horizontal: the visible width is 135 times the fill in pixels, and the texture's right
      // edge is cut at the same share; a fill of 0.5 shows 67 pixels.
      const int shown = static_cast<int>(135.0f * fillValue);
      const float rect[4] = {0.0f, static_cast<float>(shown) / fill->getWidth(), 1.0f, 0.0f};
      const int size[2] = {shown, static_cast<int>(fill->getHeight())};
      fill->buildQuad(0xFFFFFFFFu, rect, size, false);
    } else {
      const int shown = static_cast<int>(fill->getHeight() * fillValue);
      // Vertical: the bottom of the texture stays; a height of 80 at fill 0.25 shows 20 pixels,
      // the texture from 1 down to 0.75.
      const float rect[4] = {0.0f, 1.0f, 1.0f, 1.0f - static_cast<float>(shown) / fill->getHeight()};
      const int size[2] = {static_cast<int>(fill->getWidth()), shown};
      fill->buildQuad(0xFFFFFFFFu, rect, size, false);
    }
  }
  const auto* button = dynamic_cast<const CEGUI::ButtonBase*>(m_pWindow);
  const bool pushed = button && button->isPushed();
  const bool hovered = button && button->isHovering();
  // The fill picture stands on the button's bottom edge so that a vertical fill grows upwards.
  const Quenlor::CVector3 lowered(m_position.x, m_position.y - fill->getHeight(), m_position.z);
  // A full button shows only its pushed or hover picture; otherwise the empty picture (while not
  // full) and then the cropped fill are drawn.
  if (isFull() && pushed) {
    m_shown = 3;
    m_pPictures[3]->drawAt(m_position);
  } else if (isFull() && hovered) {
    m_shown = 2;
    m_pPictures[2]->drawAt(m_position);
  } else {
    m_shown = isFull() ? 1 : 0;
    if (!isFull()) m_pPictures[0]->drawAt(m_position);
    fill->drawAt(lowered);
  }
  if (m_pAnimation) {
    m_pAnimation->update();
    m_pAnimation->draw();
    if (m_pAnimation->isFinished()) {
      delete m_pAnimation;
      m_pAnimation = nullptr;
    }
  }
}
