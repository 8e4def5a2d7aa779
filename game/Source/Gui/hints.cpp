/*
 * Keeps hover hints. Areas register with the singleton manager under a group number, `selectGroup`
 * picks the live group, and `update`, run each frame, finds the hovered area and lets each item of
 * that group fade its picture and text. An item's text window is created with the item but is
 * added to the GUI sheet only while its alpha is above zero; `hide` or a fade to zero removes it
 * again. Items take themselves out of the manager in their own destructor, so the manager holds
 * pointers it never deletes. Callbacks can switch a hint off, or force it to show without
 * hovering.
 */
#include "hints.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>

#include "Services/services.h"
#include "Services/singleton.h"
#include "Sprites/sprite.h"
#include "basewindow.h"
#include "quenlor_cegui.h"
#include "quenlor_timer.h"

extern const CSingletonCreator g_hintManagerCreator;

namespace {

// A missing callback counts as enabled and never forced. The interface's methods are non-const and
// return a `bool` reference, hence the `const_cast` for a plain read.
bool callbackEnabled(const IHintEnableCallback* callback) {
  return !callback || const_cast<IHintEnableCallback*>(callback)->isHintEnabled();
}
bool callbackForced(const IHintEnableCallback* callback) {
  return callback && const_cast<IHintEnableCallback*>(callback)->isHintForced();
}
// Windows are only made, attached or destroyed while CEGUI's system exists, so items can be built
// and deleted without the GUI.
bool guiRunning() { return CEGUI::System::getSingletonPtr() != nullptr; }

}  // namespace

CHintManager& CHintManager::getSingleton() {
  static CHintManager instance;
  g_hintManagerCreator.touch();
  return instance;
}

void CHintManager::addItem(CItem* item, int group) {
  // Adding the same item twice lists it twice in both places; `removeItem` drops every copy, since
  // `std::remove` erases all matches.
  m_Groups[group].push_back(item);
  m_Items.push_back(item);
}

void CHintManager::removeItem(CItem* item) {
  m_Items.erase(std::remove(m_Items.begin(), m_Items.end(), item), m_Items.end());
  // Groups emptied here stay in the map.
  for (auto& group : m_Groups) group.second.erase(std::remove(group.second.begin(), group.second.end(), item), group.second.end());
}

void CHintManager::selectGroup(int group) {
  m_group = group;
  // With -1, `update` returns at once until a group is chosen.
  if (group == -1) return;
  // `operator[]` makes an empty group for an unknown number. Forced, switched-on items jump to
  // alpha 1 without waiting for their hover timer, and their text is attached on the next update.
  for (CItem* item : m_Groups[group])
    if (callbackForced(item->getCallback()) && callbackEnabled(item->getCallback()) && item->isEnabled())
      item->m_alpha = 1.0f;
}

void CHintManager::update(bool covered) {
  if (m_group == -1) return;
  const std::vector<CItem*> items = m_Groups[m_group];  // an update never adds or removes areas
  if (covered) {
    for (CItem* item : items) item->hide();
    return;
  }
  const CItem* hovered = nullptr;
  // When areas overlap, the last one in the group's order that has the mouse wins.
  for (const CItem* item : items)
    if (item->isMouseOver()) hovered = item;
  for (CItem* item : items) item->update(hovered);
}

CHintManager::CItem::CItem(const std::string& image, bool towardsCentre, const std::string& text,
                           IHintEnableCallback* callback)
    : m_towardsCentre(towardsCentre),
      m_pPicture(new CSprite(image, 0xFFFFFFFFu, false, false)),
      m_text(text),
      m_pCallback(callback) {
  // Placement 0 puts the position at the picture's top-left corner; the picture starts
  // transparent.
  m_pPicture->setAnchor(0);
  m_pPicture->setAlpha(0.0f);
  if (guiRunning()) {
    m_pTextWindow = CEGUI::WindowManager::getSingleton().createWindow("Glimmerlook/CenteredText", makeWindowName());
    m_pTextWindow->setText(Quenlor::ToGuiString(text));
    m_pTextWindow->setProperty("NormalTextColour", "FF601C02");
    m_pTextWindow->setFont("Hint_font");
    // A hint only shows: a click on it belongs to whatever lies under it.
    m_pTextWindow->setMousePassThroughEnabled(true);
  }
}

CHintManager::CItem::~CItem() {
  // Leaving the manager first keeps later updates from reaching this item; the text comes off the
  // sheet before its window is destroyed.
  CHintManager::getSingleton().removeItem(this);
  detachText();
  if (m_pTextWindow && guiRunning()) CEGUI::WindowManager::getSingleton().destroyWindow(m_pTextWindow);
  delete m_pPicture;
}

void CHintManager::CItem::attachText() {
  // Already attached, no window, or no GUI means nothing to do, so calling it each frame while
  // shown costs one check.
  if (m_pSheet || !m_pTextWindow || !guiRunning()) return;
  CEGUI::Window* sheet = CEGUI::System::getSingleton().getDefaultGUIContext().getRootWindow();
  if (!sheet) return;
  sheet->addChild(m_pTextWindow);
  m_pSheet = sheet;
  // The text box is the picture less 33 by 18: a 300 by 100 picture gives 267 by 82.
  m_pTextWindow->setSize(pixelSize(m_pPicture->getWidth() - 33.0f, m_pPicture->getHeight() - 18.0f));
}

void CHintManager::CItem::detachText() {
  // The sheet is forgotten even without the GUI, so a later `attachText` can attach again.
  if (m_pSheet && m_pTextWindow && guiRunning()) m_pSheet->removeChild(m_pTextWindow);
  m_pSheet = nullptr;
}

void CHintManager::CItem::hide() {
  m_alpha = 0.0f;
  m_hoverTime = 0.0f;
  m_pPicture->setAlpha(0.0f);
  detachText();
}

void CHintManager::CItem::update(const CItem* hovered) {
  // Switched off, it is not drawn; a text it showed before (a box no longer offered) goes too.
  if (!callbackEnabled(m_pCallback) || !m_enabled) {
    hide();
    return;
  }
  // `t` is three times the frame's seconds, so the hover timer passes 2 after about two thirds of
  // a second and a fade from 0 to 1 takes about a third.
  const float t = static_cast<float>(Quenlor::CTimer::Instance().GetElapsedSeconds() * 3.0);
  if (m_hoverTime < 2.0f) m_hoverTime += t;
  const bool forced = callbackForced(m_pCallback);
  // A hovered area without a callback counts as enabled: it hides a forced hint.
  const bool wantShow = forced ? (hovered == nullptr || hovered == this || !callbackEnabled(hovered->getCallback()))
                               : hovered == this;
  if (wantShow && m_hoverTime > 2.0f) {
    m_alpha += t;
  } else if (!wantShow && hovered != this) {
    // A hint that wants to show waits for its timer without fading: a forced one over a
    // switched-off area too, which would otherwise restart its timer every frame.
    m_alpha -= t;
    m_hoverTime = 0.0f;
    if (m_alpha <= 0.0f) detachText();
  }
  m_alpha = std::min(1.0f, std::max(0.0f, m_alpha));
  m_pPicture->setAlpha(m_alpha);

  const float w = m_pPicture->getWidth(), h = m_pPicture->getHeight();
  Quenlor::CVector3 place = m_picturePosition;
  if (m_towardsCentre) {
    // An anchor at or right of x 0 puts the picture to its left, with its right edge 10 from the
    // point; an anchor above y 0 puts the top 10 below it. Example: width 200 at (150, 80) gives
    // (-40, 70).
    place.x = m_anchor.x >= 0.0f ? m_picturePosition.x - (w - 10.0f) : m_picturePosition.x + 10.0f;
    place.y = m_anchor.y > 0.0f ? m_picturePosition.y - 10.0f : m_picturePosition.y + h + 10.0f;
  } else {
    place.x = m_picturePosition.x + 10.0f;
    place.y = m_picturePosition.y + h + 10.0f;
  }
  m_place = place;
  m_pPicture->setPosition(place);
  m_pPicture->updateAndDraw();
  // The text goes up with the picture, whatever raised it: a forced hint stands at full alpha
  // from the moment its group is selected, long before its hover timer has run.
  if (m_alpha != 0.0f) attachText();
  if (m_alpha != 0.0f && m_pTextWindow) {
    m_pTextWindow->setAlpha(m_alpha);
    // World place to pixels: x shifted by 400, y flipped about 300, plus 5 of margin; the place
    // (-40, 70) puts the text at (365, 235).
    m_pTextWindow->setPosition(pixelPosition(place.x + 400.0f + 5.0f, 300.0f - place.y + 5.0f));
  }
}

CHintManager::CItemRoundArea::CItemRoundArea(const std::string& image, bool towardsCentre,
                                             const Quenlor::CVector3& picturePosition, const Quenlor::CVector3& centre,
                                             float radius, const std::string& text, IHintEnableCallback* callback)
    : CItem(image, towardsCentre, text, callback), m_radius(radius) {
  // The centre is used for the mouse test; the picture is placed from its own position.
  m_anchor = centre;
  m_picturePosition = picturePosition;
}

bool CHintManager::CItemRoundArea::isMouseOver() const {
  const Quenlor::CVector3& mouse = CGameServices::getSingleton().cursorPosition;
  const float dx = mouse.x - m_anchor.x, dy = mouse.y - m_anchor.y;
  // Compares squared distances; a cursor exactly on the circle's edge is outside.
  return dx * dx + dy * dy < m_radius * m_radius;
}

void CHintManager::CItemRoundArea::setPosition(const Quenlor::CVector3& position) {
  // Moving a round area puts its centre and its picture on the same point.
  m_anchor = position;
  m_picturePosition = position;
}

CHintManager::CItemRectArea::CItemRectArea(const std::string& image, bool towardsCentre,
                                           const Quenlor::CVector3& corner, const Quenlor::CVector3& size,
                                           const std::string& text)
    : CItem(image, towardsCentre, text, nullptr), m_corner(corner), m_size(size) {
  // Puts the anchor and the picture at the rectangle's centre; the mouse test uses the stored
  // corner and size.
  setPosition(corner);
}

bool CHintManager::CItemRectArea::isMouseOver() const {
  const Quenlor::CVector3& mouse = CGameServices::getSingleton().cursorPosition;
  const float x = mouse.x - m_corner.x, y = mouse.y - m_corner.y;
  // Strict bounds: a cursor on an edge is outside.
  return x > 0.0f && x < m_size.x && y > 0.0f && y < m_size.y;
}

void CHintManager::CItemRectArea::setPosition(const Quenlor::CVector3& position) {
  // Example: corner (10, 20, 0) and size (40, 60, 0) give the centre (30, 50, 0).
  const Quenlor::CVector3 centre(position.x + m_size.x / 2.0f, position.y + m_size.y / 2.0f, position.z + m_size.z / 2.0f);
  m_anchor = centre;
  m_picturePosition = centre;
}
