// The item tooltips: first-time explanations on the board (a bonus item, a double item, a
// possible move, a new rule). Each is shown once per profile; the player can switch them all
// off. The board creates the tooltips when it is built; clear deletes them.
//
// This is the data part: the tooltips, the lists they are offered from, and which of them are
// still to be shown. Showing, drawing and clicks come later.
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
  // "1" makes a tooltip still to be shown; any other character, or none, marks it closed.
  void setShownData(const std::string& data);

  // Each takes ownership, appends the tooltip to the all-tooltips list (which numbers it) and
  // enters it into one of the lists the game offers tooltips from.
  void addForType(int32_t itemType, CItemTooltip* tooltip);
  void addForNumber(int32_t number, CItemTooltip* tooltip);
  void addToSequence(CItemTooltip* tooltip);
  // The close picture and the check-box mark that every tooltip shows; owned from now on.
  void setSharedPictures(CSprite* closePicture, CSprite* checkMark);

  // Showing comes later; for now the controller's calls are recorded and isShowing is settable.
  bool isShowing() const { return showing; }
  void showHint(CGameCell* first, CGameCell* second) { calls.push_back("showHint"); (void)first; (void)second; }
  bool showByNumber(int32_t number) { calls.push_back("showByNumber " + std::to_string(number)); return false; }
  bool showForCell(int32_t key, CGameCell* cell) { calls.push_back("showForCell " + std::to_string(key)); (void)cell; return false; }
  bool showNextPending() { calls.push_back("showNextPending"); return false; }
  int getPendingCount() const { return pendingCount; }
  void queueByNumber(int32_t number) { calls.push_back("queueByNumber " + std::to_string(number)); }
  bool handleClick(const Quenlor::CVector3&) { return true; }
  void closeCurrent() { showing = false; }
  void update() {}
  // New game: none current, tooltips on, every tooltip still to be shown.
  void reset() { calls.push_back("reset"); showing = false; g_bTooltipsOn = true; }
  bool showing = false;
  int pendingCount = 0;
  std::vector<std::string> calls;

  const std::vector<CItemTooltip*>& getAll() const { return m_All; }
  CItemTooltip* getCurrent() const { return m_pCurrent; }
  const std::map<int32_t, CItemTooltip*>& getByType() const { return m_ByType; }
  const std::map<int32_t, CItemTooltip*>& getByNumber() const { return m_ByNumber; }
  const std::vector<CItemTooltip*>& getSequence() const { return m_Sequence; }
  CSprite* getClosePicture() const { return m_pClosePicture; }
  CSprite* getCheckMark() const { return m_pCheckMark; }

 private:
  void add(CItemTooltip* tooltip);

  std::vector<CItemTooltip*> m_All;
  CItemTooltip* m_pCurrent = nullptr;
  std::list<CItemTooltip*> m_Closing;
  std::map<int32_t, CItemTooltip*> m_ByType;
  std::map<int32_t, CItemTooltip*> m_ByNumber;
  std::vector<CItemTooltip*> m_Sequence;
  CSprite* m_pClosePicture = nullptr;
  CSprite* m_pCheckMark = nullptr;
};
