/*
 * Shows the rules and credits pictures as dialogs that hide the base Ok and Cancel buttons and
 * close through their own text button. The rules window creates its credits window once in
 * create() and only shows it afterwards. Its render() also plays a demonstration: a countdown
 * makes two board items swap places, and the items' move report triggers the swap back.
 */
#include "ruleswindow.h"

#include <utility>

#include "Board/animation.h"
#include "Board/item.h"
#include "Services/xmllocale.h"
#include "Sprites/sprite.h"
#include "Sprites/spritevb.h"
#include "quenlor_cegui.h"
#include "quenlor_timer.h"

namespace {
// "OK" with a Cyrillic O, as the close buttons have always shown it.
const char CLOSE_CAPTION[] = "\xCE\x4B";
// Seconds between timed swaps.
const float SWAP_PERIOD = 5.0f;
const float SWAP_SPEED = 100.0f;

CSprite* makePicture(const char* name) { return new CSprite(name, 0xFFFFFFFFu, false, false); }
}  // namespace

void CCreditsWindow::create() {
  CBaseDialogWindow::create();
  okButton->setVisible(false);
  cancelButton->setVisible(false);
  closeButton = createButton(Quenlor::ToGuiString(CLOSE_CAPTION), pixelPosition(348, 487));
  closeButton->subscribeEvent(CEGUI::PushButton::EventClicked, CEGUI::Event::Subscriber(&CCreditsWindow::onClose, this));
  root->addChild(closeButton);
  // At the sprite's own anchor and position.
  background = makePicture("Credits.dds");
}

// No click sound, unlike the image buttons.
bool CCreditsWindow::onClose(const CEGUI::EventArgs&) {
  finish(RESULT_OK);
  return true;
}

CRulesWindow::~CRulesWindow() {
  for (CSprite* sprite : sprites) delete sprite;
  sprites.clear();
  delete itemA;
  delete itemB;
  delete credits;
  itemA = itemB = nullptr;
  credits = nullptr;
}

void CRulesWindow::create() {
  CBaseDialogWindow::create();
  using Sub = CEGUI::Event::Subscriber;
  closeButton = createButton(Quenlor::ToGuiString(CLOSE_CAPTION), pixelPosition(348, 464));
  closeButton->subscribeEvent(CEGUI::PushButton::EventClicked, Sub(&CRulesWindow::onClose, this));
  creditsButton = createButton(Quenlor::ToGuiString(CXMLLocale::getText(61)), pixelPosition(594, 464));
  creditsButton->subscribeEvent(CEGUI::PushButton::EventClicked, Sub(&CRulesWindow::onShowCredits, this));
  root->addChild(closeButton);
  root->addChild(creditsButton);
  // At the sprite's own anchor and position.
  background = makePicture("Rules.dds");
  // Owned by the rules window and deleted in its destructor.
  credits = new CCreditsWindow;
  credits->create();
  okButton->setVisible(false);
  cancelButton->setVisible(false);
}

bool CRulesWindow::onClose(const CEGUI::EventArgs&) {
  finish(RESULT_OK);
  return true;
}

bool CRulesWindow::onShowCredits(const CEGUI::EventArgs&) {
  credits->show();
  return true;
}

// Both items report their animations to this window; that is how onAnimationEvent learns that a
// swap has moved. They start on the same row, 53 units apart.
void CRulesWindow::setupDemo() {
  const Quenlor::CVector3 zero;
  itemA = new CGameItem(2);
  itemB = new CGameItem(1);
  for (CGameItem* item : {itemA, itemB}) {
    item->setState(eNormal, zero, zero, 0.0f);
    item->setListener(this);
  }
  const std::pair<const char*, Quenlor::CVector3> pictures[] = {
      {"trunk.ifl", Quenlor::CVector3(217, 42, 0)},
      {"crab_move.ifl", Quenlor::CVector3(-230, -45, 0)},
      {"coin_horse.ifl", Quenlor::CVector3(219, -116, 0)}};
  for (const auto& picture : pictures) {
    CSprite* sprite = makePicture(picture.first);
    sprite->setPosition(picture.second);
    sprites.push_back(sprite);
  }
  positionA = Quenlor::CVector3(-242, 125, 0);
  positionB = Quenlor::CVector3(-189, 125, 0);
}

// d is each item's old place relative to its new one. From A at (-242,125) and B at (-189,125), d
// is (-53,0,0): A gets (-53,0,0) and B gets (53,0,0) while their targets swap.
void CRulesWindow::swapItems() {
  const Quenlor::CVector3 d = positionA - positionB;
  std::swap(positionA, positionB);
  const Quenlor::CVector3 zero;
  itemA->setStateWithSpeed(eMoving, d, zero, 0.0f, SWAP_SPEED);
  itemB->setStateWithSpeed(eMoving, -d, zero, 0.0f, SWAP_SPEED);
}

void CRulesWindow::render() {
  if (needsSetup) {
    setupDemo();
    needsSetup = false;
  }
  timer.subtract(static_cast<float>(Quenlor::CTimer::Instance().GetElapsedSeconds()));
  // When the countdown runs out, a swap starts, swapping marks that the next move report must swap
  // back, and the countdown restarts.
  if (!timer.isRunning()) {
    swapItems();
    swapping = true;
    timer.reset(SWAP_PERIOD);
  }
  // The background is drawn first so the items and sprites appear over it.
  if (background) background->updateAndDraw();
  // The items draw through the shared sprite sheets, which only the board empties and queues:
  // no board runs behind the menu, so the window does both.
  CSpriteVBArray& sheets = CSpriteVBArray::getSingleton();
  sheets.resetAll();
  itemA->update(positionA);
  itemB->update(positionB);
  itemA->render(positionA);
  itemB->render(positionB);
  sheets.queueAll();
  for (CSprite* sprite : sprites) sprite->updateAndDraw();
}

void CRulesWindow::onAnimationEvent(const std::string& name) {
  // Without the swapping flag, the move report of the swap back would start yet another swap, and
  // the items would never come to rest.
  if (name != "move" || !swapping) return;
  swapping = false;
  swapItems();
}
