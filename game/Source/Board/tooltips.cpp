/*
 * Keeps the board's item tooltips. A singleton owns every CItemTooltip in m_All, holds extra
 * lookups by item type, by number and in a fixed sequence, and shows at most one at a time as
 * m_pCurrent. A show call picks a tooltip that is not closed, makes it current, highlights its
 * cells and may place it beside them. Closing marks it closed and moves it to m_Closing, where
 * update fades it out, unhighlights its cells and posts GE_BOARD_SETTLED. The global
 * g_bTooltipsOn, toggled by the check mark, stops every show call, and the closed flags are saved
 * and restored as a string of '0' and '1'.
 */
#include "tooltips.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>

#include "Services/services.h"
#include "Services/singleton.h"
#include "Services/xmllocale.h"
#include "Sprites/sprite.h"
#include "cell.h"
#include "quenlor_cegui.h"
#include "quenlor_log.h"
#include "quenlor_timer.h"

extern const CSingletonCreator g_itemTooltipsCreator;

// Read by every show call; handleClick toggles it and reset turns it back on.
bool g_bTooltipsOn = true;

// The text is looked up once, at construction, from textId.
CItemTooltip::CItemTooltip(int32_t textId, const Quenlor::CVector3& position, CGameCell* cell1, CGameCell* cell2)
    : textId(textId),
      position(position),
      cells{cell1, cell2},
      background(new CSprite("tooltip_bg.png", 0xFFFFFFFFu, false, true)),
      text(CXMLLocale::getText(textId)) {}

CItemTooltip::~CItemTooltip() { delete background; }

// A function-local static built on the first call; the creator is touched on every call.
CItemTooltips& CItemTooltips::getSingleton() {
  static CItemTooltips instance;
  g_itemTooltipsCreator.touch();
  return instance;
}

CItemTooltips::~CItemTooltips() { clear(); }

// Deletes every tooltip and both shared pictures. The lookups and m_Closing only pointed into
// m_All, so they are just emptied.
void CItemTooltips::clear() {
  for (CItemTooltip* tooltip : m_All) delete tooltip;
  m_All.clear();
  m_pCurrent = nullptr;
  m_Closing.clear();
  m_ByType.clear();
  m_ByNumber.clear();
  m_Sequence.clear();
  delete m_pClosePicture;
  delete m_pCheckMark;
  m_pClosePicture = nullptr;
  m_pCheckMark = nullptr;
}

void CItemTooltips::getShownData(std::string& out) const {
  out.clear();
  // One character per tooltip, in m_All order, with '1' for open. With tooltips off every
  // character is '0', so saving and then restoring closes all of them.
  for (const CItemTooltip* tooltip : m_All) out += (!tooltip->closed && g_bTooltipsOn) ? '1' : '0';
}

void CItemTooltips::setShownData(const std::string& data) {
  // A shorter string closes the rest: "10" over three tooltips opens the first and closes the
  // other two.
  for (size_t i = 0; i < m_All.size(); ++i) m_All[i]->closed = !(i < data.size() && data[i] == '1');
  // A tooltip on screen that no longer takes clicks would let them through to the board.
  if (m_pCurrent && m_pCurrent->closed) closeCurrent();
}

void CItemTooltips::add(CItemTooltip* tooltip) {
  m_All.push_back(tooltip);
  // Numbers start at 1 in adding order and are separate from the keys of m_ByNumber.
  tooltip->number = static_cast<int32_t>(m_All.size());
  // A new tooltip shares the pictures set so far; setSharedPictures later updates every tooltip.
  tooltip->closePicture = m_pClosePicture;
  tooltip->checkMark = m_pCheckMark;
}

void CItemTooltips::addForType(int32_t itemType, CItemTooltip* tooltip) {
  add(tooltip);
  // A second tooltip for the same type replaces the lookup, but the first stays in m_All, still
  // owned and saved.
  m_ByType[itemType] = tooltip;
}

void CItemTooltips::addForNumber(int32_t number, CItemTooltip* tooltip) {
  add(tooltip);
  m_ByNumber[number] = tooltip;
}

void CItemTooltips::addToSequence(CItemTooltip* tooltip) {
  add(tooltip);
  m_Sequence.push_back(tooltip);
}

void CItemTooltips::setSharedPictures(CSprite* closePicture, CSprite* checkMark) {
  // An old picture is deleted only when a different one replaces it, so passing the same pointer
  // again keeps it.
  if (closePicture != m_pClosePicture) delete m_pClosePicture;
  if (checkMark != m_pCheckMark) delete m_pCheckMark;
  m_pClosePicture = closePicture;
  m_pCheckMark = checkMark;
  for (CItemTooltip* tooltip : m_All) {
    tooltip->closePicture = closePicture;
    tooltip->checkMark = checkMark;
  }
}

// --- showing ---

void CItemTooltips::highlight(CItemTooltip* tooltip, bool on) {
  for (CGameCell* cell : tooltip->cells)
    if (cell) cell->setSelected(on);
}

void CItemTooltips::makeCurrent(CItemTooltip* tooltip) {
  // Shown again while still fading out: its event 1 comes with its next close.
  m_Closing.remove(tooltip);
  m_pCurrent = tooltip;
}

void CItemTooltips::place(CItemTooltip* tooltip, const CGameCell* cell, const CGameCell* second) const {
  const Quenlor::CVector3& at = cell->getPosition();
  const float w = tooltip->background->getWidth(), h = tooltip->background->getHeight();
  // The rows it spans take in the first cell's, so it keeps clear of both cells sideways.
  float right = at.x, left = at.x;
  if (second) {
    right = std::max(right, second->getPosition().x);
    left = std::min(left, second->getPosition().x);
  }
  // With the cell on the left half (x < 0) it goes right of the rightmost cell, otherwise left of
  // the leftmost by its width plus 30. E.g. cells at x = -100 and -50 put it at x = -20.
  tooltip->position.x = at.x < 0.0f ? right + 30.0f : left - w - 30.0f;
  // Below y = 0 its top edge is raised h - 30 above the cell, otherwise set 30 below it.
  tooltip->position.y = at.y < 0.0f ? at.y - (-h + 30.0f) : at.y - 30.0f;
  tooltip->position.z = 0.0f;
}

bool CItemTooltips::showForCell(int32_t key, CGameCell* cell) {
  if (!g_bTooltipsOn) return false;
  auto found = m_ByType.find(key);
  // A closed tooltip counts as none; then the current tooltip is dropped without being closed or
  // unhighlighted.
  CItemTooltip* tooltip = found != m_ByType.end() && !found->second->closed ? found->second : nullptr;
  if (!tooltip) {
    m_pCurrent = nullptr;
    return false;
  }
  makeCurrent(tooltip);
  std::string text;
  Quenlor::FormatString(text, "Creating tooltip for type [%d]", key);
  Quenlor::LogWrite(Quenlor::LOG_INFO, text);
  tooltip->cells[0] = cell;
  // Only this cell is kept, so a later highlight(false) unselects just this one.
  tooltip->cells[1] = nullptr;
  if (cell) {
    cell->setSelected(true);
    place(tooltip, cell);
  }
  return true;
}

bool CItemTooltips::showByNumber(int32_t number) {
  if (!g_bTooltipsOn) return false;
  auto found = m_ByNumber.find(number);
  if (found == m_ByNumber.end() || found->second->closed) return false;
  makeCurrent(found->second);
  highlight(m_pCurrent, true);
  return true;
}

void CItemTooltips::queueByNumber(int32_t number) {
  if (!g_bTooltipsOn) return;
  auto found = m_ByNumber.find(number);
  // Reopens the tooltip without showing it; an unknown number does nothing.
  if (found != m_ByNumber.end()) found->second->closed = false;
}

bool CItemTooltips::showForMove(CGameCell* first, CGameCell* second) {
  if (!g_bTooltipsOn) return false;
  // The tooltip under key 0 serves the two-cell move.
  auto found = m_ByNumber.find(0);
  if (found == m_ByNumber.end() || found->second->closed) return false;
  CItemTooltip* tooltip = found->second;
  makeCurrent(tooltip);
  if (first) place(tooltip, first, second);
  tooltip->cells[0] = first;
  // The second cell is kept only along with a first one.
  tooltip->cells[1] = first ? second : nullptr;
  highlight(tooltip, true);
  return true;
}

void CItemTooltips::showHint(CGameCell* first, CGameCell* second) {
  // Off means no tooltip at all, the possible-move hint included.
  if (m_pCurrent || !g_bTooltipsOn) return;
  // Reopening key 0 first makes the hint show even after the player closed that tooltip.
  queueByNumber(0);
  showForMove(first, second);
}

bool CItemTooltips::showNextPending() {
  if (!g_bTooltipsOn) return false;
  // The first open tooltip in sequence order is shown, so closing it moves the sequence on.
  for (CItemTooltip* tooltip : m_Sequence) {
    if (tooltip->closed) continue;
    makeCurrent(tooltip);
    highlight(tooltip, true);
    return true;
  }
  return false;
}

int CItemTooltips::getPendingCount() const {
  int count = 0;
  for (const CItemTooltip* tooltip : m_Sequence)
    if (!tooltip->closed) ++count;
  return count;
}

Quenlor::CVector3 CItemTooltips::getClosePlace(const CItemTooltip& tooltip) const {
  // At the background's top right, inside it.
  const float w = m_pClosePicture ? m_pClosePicture->getWidth() : 0.0f;
  const float h = m_pClosePicture ? m_pClosePicture->getHeight() : 0.0f;
  // position is the background's top-left corner with y growing upward, so the picture's centre
  // sits half its width in from the right edge and half its height down.
  return Quenlor::CVector3(tooltip.position.x + tooltip.background->getWidth() - w / 2.0f,
                           tooltip.position.y - h / 2.0f, 0.0f);
}

Quenlor::CVector3 CItemTooltips::getCheckPlace(const CItemTooltip& tooltip) const {
  // At the background's bottom left, inside it.
  const float w = m_pCheckMark ? m_pCheckMark->getWidth() : 0.0f;
  const float h = m_pCheckMark ? m_pCheckMark->getHeight() : 0.0f;
  return Quenlor::CVector3(tooltip.position.x + w / 2.0f, tooltip.position.y - tooltip.background->getHeight() + h / 2.0f,
                           0.0f);
}

namespace {

// Within half the small picture's width of its centre.
bool near(const Quenlor::CVector3& point, const Quenlor::CVector3& centre, const CSprite* picture) {
  if (!picture) return false;
  const float dx = point.x - centre.x, dy = point.y - centre.y, r = picture->getWidth() / 2.0f;
  return dx * dx + dy * dy <= r * r;
}

}  // namespace

bool CItemTooltips::handleClick(const Quenlor::CVector3& point) {
  // With no tooltip shown it answers true, the same as a click that closes one.
  if (!m_pCurrent) return true;
  const CItemTooltip& tooltip = *m_pCurrent;
  bool close;
  if (near(point, getCheckPlace(tooltip), m_pCheckMark)) {
    // The check mark switches tooltips off or on and leaves the current one open.
    g_bTooltipsOn = !g_bTooltipsOn;
    close = false;
  } else if (near(point, getClosePlace(tooltip), m_pClosePicture)) {
    close = true;
  } else {
    // The point is measured from the top-left with y downward; a click outside the background
    // closes the tooltip and one inside it does nothing.
    const float x = point.x - tooltip.position.x, y = tooltip.position.y - point.y;
    close = !(x >= 0.0f && x <= tooltip.background->getWidth() && y >= 0.0f && y <= tooltip.background->getHeight());
  }
  if (close) closeCurrent();
  return close;
}

void CItemTooltips::closeCurrent() {
  if (!m_pCurrent) return;
  m_pCurrent->closed = true;
  m_Closing.push_back(m_pCurrent);
  m_pCurrent = nullptr;
}

void CItemTooltips::dismiss() {
  if (m_pCurrent) {
    m_pCurrent->closed = true;
    m_Closing.push_back(m_pCurrent);
    m_pCurrent = nullptr;
  }
  // Unlike update, this ends every fade at once and posts no GE_BOARD_SETTLED.
  for (CItemTooltip* tooltip : m_Closing) {
    highlight(tooltip, false);
    tooltip->alpha = 0.0f;
  }
  m_Closing.clear();
}

void CItemTooltips::update() {
  // Alpha moves 3 per second, so a full fade in or out takes about a third of a second.
  const float step = static_cast<float>(Quenlor::CTimer::Instance().GetElapsedSeconds() * 3.0);
  if (isShowing()) {
    const float before = m_pCurrent->alpha;
    m_pCurrent->alpha = std::min(1.0f, before + step);
    // Once, on the frame it becomes fully visible.
    if (before < 1.0f && m_pCurrent->alpha >= 1.0f) CGameServices::getSingleton().playSound("tooltip.ogg", false, 1.0f);
  }
  // At most one ended fade is removed per frame. erase invalidates the iterator, hence the break,
  // and tooltips after it skip their fade step that frame.
  for (auto it = m_Closing.begin(); it != m_Closing.end(); ++it) {
    CItemTooltip* tooltip = *it;
    if (tooltip->alpha <= 0.0f) {
      CGameServices::getSingleton().postEvent(GE_BOARD_SETTLED);
      highlight(tooltip, false);
      m_Closing.erase(it);
      break;
    }
    tooltip->alpha = std::max(0.0f, tooltip->alpha - step);
  }
  if (!m_pCurrent) return;
  CItemTooltip& tooltip = *m_pCurrent;
  tooltip.background->setAnchor(0);
  tooltip.background->setAlpha(tooltip.alpha);
  tooltip.background->drawAt(tooltip.position);
  if (CEGUI::System* system = CEGUI::System::getSingletonPtr()) {
    if (auto* renderer = dynamic_cast<Quenlor::CCEGUIRenderer*>(system->getRenderer())) {
      // Board coordinates become renderer coordinates, shifted by 400 and 300 with y flipped; the
      // text area is the background inset 30 on every side.
      const float left = tooltip.position.x + 400.0f, top = 300.0f - tooltip.position.y;
      const CEGUI::Rectf area(left + 30.0f, top + 30.0f, left + tooltip.background->getWidth() - 30.0f,
                              top + tooltip.background->getHeight() - 30.0f);
      // Alpha from 0 to 1 is scaled to 0-255 and placed in the top byte of the text colour.
      const uint32_t alpha = static_cast<uint32_t>(std::lround(tooltip.alpha * 255.0f));
      renderer->QueueText(nullptr, tooltip.text, area, Quenlor::CCEGUIRenderer::TEXT_WORDWRAP_LEFT, true,
                          (alpha << 24) | 0x00601C02u, 0.6f);
    }
  }
  const Quenlor::CVector3& cursor = CGameServices::getSingleton().cursorPosition;
  const Quenlor::CVector3 closePlace = getClosePlace(tooltip);
  // The close picture is drawn only while the cursor is over it.
  if (m_pClosePicture && near(cursor, closePlace, m_pClosePicture)) {
    m_pClosePicture->setAlpha(tooltip.alpha);
    m_pClosePicture->drawAt(closePlace);
  }
  // The check mark is drawn only while tooltips are off.
  if (m_pCheckMark && !g_bTooltipsOn) {
    m_pCheckMark->setAlpha(tooltip.alpha);
    m_pCheckMark->drawAt(getCheckPlace(tooltip));
  }
}

// Turns tooltips back on and reopens every tooltip at alpha 0, dropping any fade without posting
// events.
void CItemTooltips::reset() {
  if (m_pCurrent) highlight(m_pCurrent, false);
  for (CItemTooltip* tooltip : m_Closing) highlight(tooltip, false);
  m_pCurrent = nullptr;
  m_Closing.clear();
  g_bTooltipsOn = true;
  for (CItemTooltip* tooltip : m_All) {
    tooltip->closed = false;
    tooltip->alpha = 0.0f;
  }
}

void CItemTooltips::forgetCells() {
  // Only the pointers are dropped; the cells' selection is left as it is.
  for (CItemTooltip* tooltip : m_All) tooltip->cells[0] = tooltip->cells[1] = nullptr;
}
