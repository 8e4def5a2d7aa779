// The power-up choice before a level with power-ups: five boxes in a row, the first n of them
// available. A click on an available box ticks it; OK stores the ticked power-up's kind in the
// game services and posts GE_POWERUP_CHOSEN. The selection lasts from level to level.
#pragma once
#include <CEGUI/EventArgs.h>

#include <vector>

#include "hints.h"
#include "quenlor_math.h"

namespace CEGUI {
class Window;
}
class CSprite;

class CPowerupChooseDialog {
 public:
  // One box: the creature (still or animated while ticked), the box, the check box, the tick and
  // a hint in hint group 0 about its power-up.
  class CItem final : public IHintEnableCallback {
   public:
    CItem(int kind, const Quenlor::CVector3& position, const char* still, const char* animation, int hintText);
    ~CItem();
    CItem(const CItem&) = delete;
    CItem& operator=(const CItem&) = delete;

    // Works out hovered from the mouse, then queues the pictures.
    void render();
    // Hovered again from where the mouse is now.
    void updateHovered();

    // Its hint shows under the mouse while available, by itself while ticked.
    bool& isHintEnabled() override { return available; }
    bool& isHintForced() override { return selected; }
    CHintManager::CItemRoundArea* getHintArea() const { return hintArea; }

    void setSelected(bool flag) { selected = flag; }
    void setAvailable(bool flag) { available = flag; }
    bool isSelected() const { return selected; }
    bool isAvailable() const { return available; }
    bool isHovered() const { return hovered; }
    int getKind() const { return kind; }
    int getHintText() const { return hintText; }
    const Quenlor::CVector3& getPosition() const { return position; }
    Quenlor::CVector3 getCheckBoxPosition() const { return position - Quenlor::CVector3(0, 70, 0); }
    CSprite* getStill() const { return still; }
    CSprite* getAnimation() const { return animation; }

   private:
    Quenlor::CVector3 position;
    CSprite* box;
    CSprite* still;
    CSprite* animation;
    CSprite* checkBox;
    CSprite* tick;
    CHintManager::CItemRoundArea* hintArea;
    int hintText;
    int kind;
    bool hovered = false;
    bool selected = false;
    bool available = false;
  };

  // Needs the GUI system for its OK button; without one the dialog has no windows.
  CPowerupChooseDialog();
  ~CPowerupChooseDialog();
  CPowerupChooseDialog(const CPowerupChooseDialog&) = delete;
  CPowerupChooseDialog& operator=(const CPowerupChooseDialog&) = delete;

  // The first `count` boxes in display order become available, the others not. A tick on a box
  // no longer available moves to the first available one: the level must get what it offers.
  void setAvailableCount(int count);
  int getAvailableCount() const { return availableCount; }
  // Background, frame and boxes. The caption is the controller's.
  void render();
  // A mouse click while the dialog is up: ticks the available box under the mouse now (the
  // move that brought it there may have come in the same frame). Answers whether a box was hit;
  // the click sound plays either way.
  bool handleClick();
  bool onOk(const CEGUI::EventArgs& args);
  // The kind of the first ticked available box in display order (the first box's when none is).
  int getFirstKind() const;

  CEGUI::Window* getRootWindow() const { return sheet; }
  CEGUI::Window* getOkButton() const { return okButton; }
  // Display order: ray, pearl, cara, turtle, urchin.
  const std::vector<CItem*>& getItems() const { return displayOrder; }
  // By kind, 0 to 4.
  CItem* getItemByKind(int kind) const { return kind >= 0 && kind < 5 ? byKind[kind] : nullptr; }

 private:
  CSprite* background;
  CSprite* frame;
  CEGUI::Window* sheet = nullptr;
  CEGUI::Window* child = nullptr;
  CEGUI::Window* okButton = nullptr;
  CItem* byKind[5] = {};
  std::vector<CItem*> displayOrder;
  int availableCount = 3;
};
