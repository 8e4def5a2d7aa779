/*
 * Builds the level-end message panel once and toggles it. The constructor creates a hidden
 * full-screen root holding wrapped, centred text and an OK button, and it loads the background
 * sprite. show fills in the localized text, starts the music and shows the root, hide reverses the
 * showing, and render draws the picture only while the panel is shown.
 */
#include "messagewindow.h"

#include <CEGUI/CEGUI.h>

#include "Services/guistrings.h"
#include "Services/soundmanager.h"
#include "Services/xmllocale.h"
#include "Sprites/sprite.h"
#include "basewindow.h"
#include "quenlor_cegui.h"

CMessageWindow::CMessageWindow() : m_pPicture(new CSprite("message_bg.png", 0xFFFFFFFFu, false, false)) {
  CEGUI::WindowManager& windows = CEGUI::WindowManager::getSingleton();
  m_pRoot = windows.createWindow("DefaultWindow", makeWindowName());
  // The relative area spans the whole screen, from 0 to 1 on both axes.
  m_pRoot->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
  m_pText = windows.createWindow(WINDOW_CENTERED_TEXT, makeWindowName());
  m_pText->setPosition(pixelPosition(290, 210));
  m_pText->setSize(pixelSize(220, 100));
  m_pText->setFont("Stylo");
  m_pText->setProperty("NormalTextColour", "FF601C02");
  // The texts are longer than the box is wide.
  m_pText->setProperty("HorzFormatting", "WordWrapCentreAligned");
  m_pRoot->addChild(m_pText);
  m_pOk = CBaseDialogWindow::createButton(Quenlor::ToGuiString("\xCE\x4B"), pixelPosition(352, 338));
  m_pRoot->addChild(m_pOk);
  m_pRoot->hide();
}

CMessageWindow::~CMessageWindow() {
  delete m_pPicture;
  // The sprite is deleted in every case, but the windows only while the GUI system still exists.
  if (CEGUI::System::getSingletonPtr()) CEGUI::WindowManager::getSingleton().destroyWindow(m_pRoot);
}

void CMessageWindow::show(bool noLivesLeft) {
  // The text is re-read on every show, so the text ids 58 and 59 are looked up again each time.
  m_pText->setText(Quenlor::ToGuiString(CXMLLocale::getText(noLivesLeft ? 59 : 58)));
  CSoundManager::getSingleton().playMusic("Muz Losser.ogg", 1.0f, 1.0f, false);
  m_shown = true;
  m_pRoot->show();
}

void CMessageWindow::hide() {
  m_pRoot->hide();
  m_shown = false;
}

void CMessageWindow::render() {
  // The picture is drawn at the sprite-space origin.
  if (m_shown) m_pPicture->drawAt(Quenlor::CVector3(0.0f, 0.0f, 0.0f));
}
