/*
 * Builds and owns the item tooltips. Each add call numbers a tooltip by its place in the all-list,
 * hands it the shared close picture and check mark, and files it under a type key, a number key or
 * the sequence. The shown-data string holds one character per tooltip in that same order, so a
 * saved string only maps back if the tooltips are added in the same order on every build.
 */
#include "tooltips.h"

#include "sprite.h"
#include "singleton.h"
#include "xmllocale.h"

extern const CSingletonCreator g_itemTooltipsCreator;

bool g_bTooltipsOn = true;

// The text is fetched once, at construction, and kept in the tooltip's own string.
CItemTooltip::CItemTooltip(int32_t textId, const Quenlor::CVector3& position, CGameCell* cell1, CGameCell* cell2)
    : textId(textId),
      position(position),
      cells{cell1, cell2},
      background(new CSprite("tooltip_bg.png", 0xFFFFFFFFu, false, true)),
      text(CXMLLocale::getText(textId)) {}

CItemTooltip::~CItemTooltip() { delete background; }

CItemTooltips& CItemTooltips::getSingleton() {
  static CItemTooltips instance;
  g_itemTooltipsCreator.touch();
  return instance;
}

CItemTooltips::~CItemTooltips() { clear(); }

void CItemTooltips::clear() {
  // Tooltips are deleted only through m_All; the type, number and sequence lists hold the same
  // pointers without owning them, so those are just emptied.
  for (CItemTooltip* tooltip : m_All) delete tooltip;
  m_All.clear();
  m_pCurrent = nullptr;
  m_Closing.clear();
  m_ByType.clear();
  m_ByNumber.clear();
  m_Sequence.clear();
  // Every tooltip holding copies of these pointers was deleted above, so none is left pointing at
  // the freed pictures.
  delete m_pClosePicture;
  delete m_pCheckMark;
  m_pClosePicture = nullptr;
  m_pCheckMark = nullptr;
}

void CItemTooltips::getShownData(std::string& out) const {
  out.clear();
  // With tooltips switched off every character is '0': three open tooltips give "111" when on and
  // "000" when off, so saving while off marks them all closed.
  for (const CItemTooltip* tooltip : m_All) out += (!tooltip->closed && g_bTooltipsOn) ? '1' : '0';
}

void CItemTooltips::setShownData(const std::string& data) {
  // A string shorter than the list closes the rest: "1" against three tooltips leaves only the
  // first one open.
  for (size_t i = 0; i < m_All.size(); ++i) m_All[i]->closed = !(i < data.size() && data[i] == '1');
}

void CItemTooltips::add(CItemTooltip* tooltip) {
  m_All.push_back(tooltip);
  // Read after push_back, so the first tooltip gets 1.
  tooltip->number = static_cast<int32_t>(m_All.size());
  tooltip->closePicture = m_pClosePicture;
  tooltip->checkMark = m_pCheckMark;
}

void CItemTooltips::addForType(int32_t itemType, CItemTooltip* tooltip) {
  add(tooltip);
  // A repeated key replaces the map entry; the earlier tooltip stays in m_All, still owned and
  // numbered.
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
  // Passing the picture already held keeps it alive; a different one deletes the old picture.
  if (closePicture != m_pClosePicture) delete m_pClosePicture;
  if (checkMark != m_pCheckMark) delete m_pCheckMark;
  m_pClosePicture = closePicture;
  m_pCheckMark = checkMark;
  for (CItemTooltip* tooltip : m_All) {
    tooltip->closePicture = closePicture;
    tooltip->checkMark = checkMark;
  }
}
