// The item tooltips: first-time explanations on the board (a bonus item, a double item, a
// possible move, a new rule). Each is shown once per profile; the player can switch them all
// off. The board creates the tooltips when it is built; clear deletes them.
//
// An open tooltip highlights its cells and holds the board's turn (the controller waits while
// one shows); once closed it fades out and posts game event 1 so the board goes on.
#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "quenlor_math.h"

class CGameCell;
class CSprite;

// The tooltip key of the double item (item types are the other keys).
constexpr int32_t TOOLTIP_DOUBLE_ITEM = 17;

// Mirrors the profile's tooltips flag; the check box on a tooltip toggles it.
extern bool g_bTooltipsOn;

// One tooltip: its text beside one or two highlighted cells, on the picture "tooltip_bg.png".
class CItemTooltip {
 public:
  // The text comes from the locale table; the background picture is loaded at once.
  CItemTooltip(int32_t textId, const Quenlor::CVector3& position, CGameCell* cell1 = nullptr,
               CGameCell* cell2 = nullptr);
  ~CItemTooltip();
  CItemTooltip(const CItemTooltip&) = delete;
  CItemTooltip& operator=(const CItemTooltip&) = delete;

  int32_t number = 0;   // place in the all-tooltips list, 1 for the first
  int32_t textId;
  bool closed = false;  // false while still to be shown
  Quenlor::CVector3 position;
  CGameCell* cells[2];
  CSprite* background;       // owned
  CSprite* closePicture = nullptr;  // shared, owned by CItemTooltips
  CSprite* checkMark = nullptr;     // shared, owned by CItemTooltips
  std::string text;
  float alpha = 0.0f;
};

class CItemTooltips {
 public:
  static CItemTooltips& getSingleton();

  CItemTooltips() = default;
  ~CItemTooltips();
  CItemTooltips(const CItemTooltips&) = delete;
  CItemTooltips& operator=(const CItemTooltips&) = delete;

  // Deletes every tooltip and the shared pictures; none is current.
  void clear();
  // One character per tooltip, in order: "1" when it is still to be shown and tooltips are on.
  void getShownData(std::string& out) const;
  // "1" makes a tooltip still to be shown; any other character, or none, marks it closed. A
  // current tooltip marked closed is closed as closeCurrent does.
  void setShownData(const std::string& data);

  // Each takes ownership, appends the tooltip to the all-tooltips list (which numbers it) and
  // enters it into one of the lists the game offers tooltips from.
  void addForType(int32_t itemType, CItemTooltip* tooltip);
  void addForNumber(int32_t number, CItemTooltip* tooltip);
  void addToSequence(CItemTooltip* tooltip);
  // The close picture and the check-box mark that every tooltip shows; owned from now on.
  void setSharedPictures(CSprite* closePicture, CSprite* checkMark);

  // --- showing; every show is refused while tooltips are off ---
  // The tooltip of an item type (or TOOLTIP_DOUBLE_ITEM) beside the cell, when still to be
  // shown; true when one is current now.
  bool showForCell(int32_t key, CGameCell* cell);
  // Tooltip number 0..3, when still to be shown; its cells are highlighted.
  bool showByNumber(int32_t number);
  // Tooltip number n is to be shown again.
  void queueByNumber(int32_t number);
  // A possible move: tooltip number 0, when still to be shown, beside the pair and covering
  // neither cell, both highlighted; true when it is current now. Without a first cell it keeps
  // its last place and points at nothing.
  bool showForMove(CGameCell* first, CGameCell* second);
  // The idle hint: tooltip number 0 again, as showForMove; only while none is current.
  void showHint(CGameCell* first, CGameCell* second);
  // The first tooltip of the sequence still to be shown.
  bool showNextPending();
  int getPendingCount() const;
  // A current tooltip exists and is still open.
  bool isShowing() const { return m_pCurrent && !m_pCurrent->closed; }
  // A click at a world point: true when no tooltip is current or the click closed it.
  bool handleClick(const Quenlor::CVector3& point);
  // The current tooltip is closed and fades out; event 1 follows once it has.
  void closeCurrent();
  // The screen the tooltips spoke of is gone: the current one counts as closed, it and the
  // fading ones vanish at once with their highlights, and no event 1 follows.
  void dismiss();
  // Per frame: fades, event 1 for a faded tooltip, the current one drawn.
  void update();
  // New game: highlights off, none current or closing, tooltips on, every tooltip still to be
  // shown.
  void reset();
  // The board deletes its cells: no tooltip may keep pointing at them.
  void forgetCells();

  // Where the close picture and the check box stand on a tooltip (centres, world units).
  Quenlor::CVector3 getClosePlace(const CItemTooltip& tooltip) const;
  Quenlor::CVector3 getCheckPlace(const CItemTooltip& tooltip) const;
  const std::list<CItemTooltip*>& getClosing() const { return m_Closing; }

  const std::vector<CItemTooltip*>& getAll() const { return m_All; }
  CItemTooltip* getCurrent() const { return m_pCurrent; }
  const std::map<int32_t, CItemTooltip*>& getByType() const { return m_ByType; }
  const std::map<int32_t, CItemTooltip*>& getByNumber() const { return m_ByNumber; }
  const std::vector<CItemTooltip*>& getSequence() const { return m_Sequence; }
  CSprite* getClosePicture() const { return m_pClosePicture; }
  CSprite* getCheckMark() const { return m_pCheckMark; }

 private:
  void add(CItemTooltip* tooltip);
  void makeCurrent(CItemTooltip* tooltip);
  // Beside the first cell, 30 units from its centre, on the side away from the screen's
  // nearer edge; a second cell on that side pushes it past that cell too.
  void place(CItemTooltip* tooltip, const CGameCell* cell, const CGameCell* second = nullptr) const;
  static void highlight(CItemTooltip* tooltip, bool on);

  std::vector<CItemTooltip*> m_All;
  CItemTooltip* m_pCurrent = nullptr;
  std::list<CItemTooltip*> m_Closing;
  std::map<int32_t, CItemTooltip*> m_ByType;
  std::map<int32_t, CItemTooltip*> m_ByNumber;
  std::vector<CItemTooltip*> m_Sequence;
  CSprite* m_pClosePicture = nullptr;
  CSprite* m_pCheckMark = nullptr;
};
