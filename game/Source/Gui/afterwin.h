// The treasure chest screen after a won level: five counters roll one after the other to add up
// the level's results to the new total, a treasure rises with the total, and a shower of board
// items falls into the chest.
#pragma once
#include <list>
#include <string>

#include "Services/animation_callback.h"

class CDigitCounter;
class CGameItem;
class CSprite;

class CAfterWinDialog : public IAnimationCallback {
 public:
  // Drops `count` random board items, one every 0.05 s at most one per frame, from above the
  // screen into the chest, and draws them while they fall.
  class CItemsGenerator {
   public:
    // Hears the end of one item's fall and passes the first event on to the listener.
    struct CALLBACKITEM : public IAnimationCallback {
      CALLBACKITEM(IAnimationCallback* listener, CGameItem* item) : listener(listener), item(item) {}
      void onAnimationEvent(const std::string& name) override;

      IAnimationCallback* listener;
      CGameItem* item;
      bool active = true;
    };

    explicit CItemsGenerator(IAnimationCallback* listener = nullptr) : listener(listener) {}
    ~CItemsGenerator() { clear(); }
    CItemsGenerator(const CItemsGenerator&) = delete;
    CItemsGenerator& operator=(const CItemsGenerator&) = delete;

    // Forgets the previous shower (its records and items) and drops `count` new items.
    void start(int count);
    // One frame, at the engine timer's frame time: drops, updates and draws.
    void update();
    // Deletes every record and its item.
    void clear();

    int getRemaining() const { return remaining; }
    const std::list<CALLBACKITEM*>& getRecords() const { return records; }

   private:
    int remaining = 0;
    float time = 0.0f;
    IAnimationCallback* listener;
    std::list<CALLBACKITEM*> records;
  };

  // Where a message box's corner stands on this screen: under the table of results (x 464 to
  // 716, down to y 236), right of the chest (to x 478) and of the items falling into it.
  static constexpr float NOTICE_LEFT = 480.0f;
  static constexpr float NOTICE_TOP = 252.0f;

  CAfterWinDialog();
  ~CAfterWinDialog() override;
  CAfterWinDialog(const CAfterWinDialog&) = delete;
  CAfterWinDialog& operator=(const CAfterWinDialog&) = delete;

  // Every counter from 0; counter 1 to 3 add first, second and third, counter 4 their sum,
  // counter 5 the total score and the sum. A new shower of 140 items.
  void show(int score, int first, int second, int third);
  // One frame of the screen.
  void render();
  void setRise(int rise) { m_rise = rise; }
  int getRise() const { return m_rise; }
  // How the total lifts the treasure: 2.4 units per divisor points above base. A divisor of 0
  // is refused (false).
  bool setRiseScale(int base, int divisor);
  // Where the last frame drew the treasure.
  float getTreasureY() const { return m_treasureY; }

  void onAnimationEvent(const std::string& name) override;

  CDigitCounter* getCounter(int i) const { return m_counters[i]; }
  CItemsGenerator& getGenerator() { return m_generator; }
  CSprite* getTreasure() const { return m_treasure; }

 private:
  // What the destructor frees; also a constructor that fails half way, whatever it made.
  void release();

  CSprite* m_background = nullptr;
  CSprite* m_panel = nullptr;
  CDigitCounter* m_counters[5] = {};
  int m_riseBase = 0;
  int m_riseDivisor = 10000;
  CItemsGenerator m_generator;
  CSprite* m_treasure = nullptr;
  int m_rise = 20;
  float m_treasureY = 0.0f;
};
