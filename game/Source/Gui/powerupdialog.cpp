/*
 * Runs the powerup choice screen of five items, each with a box, still and animated pictures, a
 * check box, a tick and a hint area. Items are kept both by kind and in display order.
 * setAvailableCount enables the first items in display order and keeps one available item ticked.
 * handleClick moves the tick to the hovered available item, and onOk stores the ticked kind in the
 * game services and posts GE_POWERUP_CHOSEN. The GUI windows are created only when the GUI system
 * exists.
 */
#include "powerupdialog.h"

#include <CEGUI/CEGUI.h>

#include "Services/guistrings.h"
#include "Services/services.h"
#include "Services/xmllocale.h"
#include "Sprites/sprite.h"
#include "basewindow.h"
#include "quenlor_cegui.h"

namespace {
CSprite* makePicture(const char* name, const Quenlor::CVector3& position) {
  CSprite* sprite = new CSprite(name, 0xFFFFFFFFu, false, false);
  sprite->setPosition(position);
  return sprite;
}

// Squared distances: within 32 units of the creature or 16 of the check box.
const float CREATURE_RADIUS_SQ = 1024.0f;
// 1024 and 256 are 32 and 16 squared, so squared distances can be compared without a square root.
const float CHECK_BOX_RADIUS_SQ = 256.0f;

float squaredDistance(const Quenlor::CVector3& a, const Quenlor::CVector3& b) {
  const Quenlor::CVector3 d = a - b;
  return d.x * d.x + d.y * d.y + d.z * d.z;
}

struct ItemData {
  int kind;
  const char* still;
  const char* animation;
  int hintText;
};
// Display order differs from kind order: slots 0 to 4 hold kinds 3, 1, 4, 2 and 0.
const ItemData ITEMS[5] = {{3, "ray_0000.dds", "ray.ifl", 46},
                           {1, "pearl_0000.dds", "pearl.ifl", 43},
                           {4, "cara_0000.dds", "cara.ifl", 45},
                           {2, "turtle_stay_0000.dds", "turtle_stay.ifl", 44},
                           {0, "seaurchin_0000.dds", "seaurchin.ifl", 47}};
}  // namespace

CPowerupChooseDialog::CItem::CItem(int kind, const Quenlor::CVector3& position, const char* stillName,
                                   const char* animationName, int hintText)
    : position(position),
      box(makePicture("bonuses-boxes.dds", position)),
      still(makePicture(stillName, position)),
      animation(makePicture(animationName, position)),
      checkBox(makePicture("check-box.dds", getCheckBoxPosition())),
      tick(makePicture("check_check.dds", getCheckBoxPosition())),
      hintArea(new CHintManager::CItemRoundArea("powerup_hint.png", false, Quenlor::CVector3(-343, 100, 0), position,
                                                30.0f, CXMLLocale::getText(hintText), this)),
      hintText(hintText),
      kind(kind) {
  // The hint area is registered with the hint manager for as long as the item lives.
  CHintManager::getSingleton().addItem(hintArea, 0);
}

CPowerupChooseDialog::CItem::~CItem() {
  delete hintArea;  // leaves the hint manager
  delete box;
  delete still;
  delete animation;
  delete checkBox;
  delete tick;
}

void CPowerupChooseDialog::CItem::updateHovered() {
  const Quenlor::CVector3& mouse = CGameServices::getSingleton().cursorPosition;
  // The hover test takes the cursor's position in the game services and checks the creature or the
  // check box.
  hovered = squaredDistance(mouse, still->getPosition()) < CREATURE_RADIUS_SQ ||
            squaredDistance(mouse, checkBox->getPosition()) < CHECK_BOX_RADIUS_SQ;
}

void CPowerupChooseDialog::CItem::render() {
  updateHovered();
  // An unavailable item shows only its box and check box, while a ticked available item animates.
  if (available) {
    if (selected)
      animation->updateAndDraw();
    else
      still->draw();
  }
  box->draw();
  checkBox->draw();
  if (selected) tick->draw();
}

CPowerupChooseDialog::CPowerupChooseDialog()
    : background(makePicture("kayuta.jpg", Quenlor::CVector3())),
      frame(makePicture("ramka&backgr.dds", Quenlor::CVector3(0, 44, 0))) {
  if (CEGUI::System::getSingletonPtr()) {
    CEGUI::WindowManager& windows = CEGUI::WindowManager::getSingleton();
    sheet = windows.createWindow(WINDOW_DEFAULT, makeWindowName());
    child = windows.createWindow(WINDOW_DEFAULT, makeWindowName());
    // Both windows are sized to fill their parent.
    for (CEGUI::Window* window : {sheet, child}) window->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    sheet->addChild(child);
    okButton = CBaseDialogWindow::createButton(Quenlor::ToGuiString(CXMLLocale::getText(18)), pixelPosition(422, 352));
    okButton->subscribeEvent(CEGUI::PushButton::EventClicked,
                             CEGUI::Event::Subscriber(&CPowerupChooseDialog::onOk, this));
    child->addChild(okButton);
  }
  for (int i = 0; i < 5; ++i) {
    const ItemData& data = ITEMS[i];
    // The items sit 115 units apart from x = -230 to x = 230 at y = 60.
    auto* item = new CItem(data.kind, Quenlor::CVector3(-230.0f + 115.0f * static_cast<float>(i), 60, 0), data.still,
                           data.animation, data.hintText);
    byKind[data.kind] = item;
    displayOrder.push_back(item);
  }
  // Three items start available, and the first one in display order starts ticked.
  setAvailableCount(3);
  displayOrder.front()->setSelected(true);
}

CPowerupChooseDialog::~CPowerupChooseDialog() {
  // The GUI system may be gone already at the very end; it took the windows along.
  if (sheet && CEGUI::System::getSingletonPtr()) CEGUI::WindowManager::getSingleton().destroyWindow(sheet);
  delete background;
  delete frame;
  for (CItem* item : displayOrder) delete item;
}

void CPowerupChooseDialog::setAvailableCount(int count) {
  availableCount = count;
  // Only the first count items in display order become available.
  for (size_t i = 0; i < displayOrder.size(); ++i) displayOrder[i]->setAvailable(static_cast<int>(i) < count);
  // Without any box to offer nothing is shown or given: the last choice stays for later levels.
  if (count <= 0) return;
  bool ticked = false;
  for (CItem* item : displayOrder) {
    // Unavailable items lose their tick, and if no tick is left the first item takes it. With a
    // count of 2 and item 3 ticked, item 0 ends up ticked.
    if (!item->isAvailable()) item->setSelected(false);
    ticked = ticked || item->isSelected();
  }
  if (!ticked) displayOrder.front()->setSelected(true);
}

void CPowerupChooseDialog::render() {
  background->updateAndDraw();
  frame->updateAndDraw();
  for (CItem* item : displayOrder) item->render();
}

bool CPowerupChooseDialog::handleClick() {
  // Hover is recomputed at click time rather than taken from the last render.
  for (CItem* item : displayOrder) item->updateHovered();
  bool hit = false;
  // Hovering an unavailable item is not a hit, so the tick stays where it was.
  for (CItem* item : displayOrder) hit = hit || (item->isHovered() && item->isAvailable());
  if (hit) {
    // Every available item's tick follows its hover state, which moves the tick to the clicked
    // item.
    for (CItem* item : displayOrder)
      if (item->isAvailable()) item->setSelected(item->isHovered());
  }
  // The click sound plays on every click, hit or miss.
  CGameServices::getSingleton().playSound("Click.ogg", false, 1.0f);
  return hit;
}

int CPowerupChooseDialog::getFirstKind() const {
  for (CItem* item : displayOrder)
    if (item->isSelected() && item->isAvailable()) return item->getKind();
  // With nothing ticked and available, such as after a count of 0, the first item's kind is the
  // fallback.
  return displayOrder.front()->getKind();
}

bool CPowerupChooseDialog::onOk(const CEGUI::EventArgs&) {
  CGameServices& services = CGameServices::getSingleton();
  services.playSound("Click.ogg", false, 1.0f);
  // The chosen kind is stored before the event is posted, so the event's handlers can read it.
  services.selectedPowerup = getFirstKind();
  services.postEvent(GE_POWERUP_CHOSEN);
  return true;
}
