// The screen after a won level. For now the dialog is a stand-in recording the controller's
// calls; its shower of board items falling into the chest is complete.
#pragma once
#include <list>
#include <string>
#include <vector>

#include "animation_callback.h"

class CGameItem;

class CAfterWinDialog {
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

  void show(int score, int first, int second, int third) {
    calls.push_back("show " + std::to_string(score) + " " + std::to_string(first) + " " + std::to_string(second) +
                    " " + std::to_string(third));
  }
  void render() {}
  void setRise(int rise) { m_rise = rise; }
  int getRise() const { return m_rise; }

  std::vector<std::string> calls;

 private:
  int m_rise = 0;
};
