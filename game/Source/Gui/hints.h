// Hover hints: a picture with a text that fades in beside a part of the screen when the mouse
// rests on it and fades out when it leaves. Areas are circles or rectangles in world units, in
// numbered groups of which only the current one is live. The manager does not own the areas: an
// area leaves the manager (its list and every group) when its owner deletes it.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "quenlor_math.h"

class CSprite;
namespace CEGUI {
class Window;
}

// Lets an area's owner switch its hint off, or show it without hovering.
class IHintEnableCallback {
 public:
  virtual bool& isHintEnabled() = 0;
  virtual bool& isHintForced() = 0;

 protected:
  ~IHintEnableCallback() = default;
};

class CHintManager {
 public:
  class CItem {
   public:
    // The text window is made at once; it is attached to the GUI sheet only while shown.
    CItem(const std::string& image, bool towardsCentre, const std::string& text, IHintEnableCallback* callback);
    // Detaches and destroys the text window and leaves the manager.
    virtual ~CItem();
    CItem(const CItem&) = delete;
    CItem& operator=(const CItem&) = delete;

    virtual bool isMouseOver() const = 0;
    virtual void setPosition(const Quenlor::CVector3& position) = 0;

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    // One frame: fade towards shown or hidden, place and draw the picture, place the text.
    void update(const CItem* hovered);
    // Gone at once, picture and text: switched off, or under a dialog.
    void hide();

    float getAlpha() const { return m_alpha; }
    float getHoverTime() const { return m_hoverTime; }
    CSprite* getPicture() const { return m_pPicture; }
    CEGUI::Window* getTextWindow() const { return m_pTextWindow; }
    CEGUI::Window* getSheet() const { return m_pSheet; }
    IHintEnableCallback* getCallback() const { return m_pCallback; }
    const Quenlor::CVector3& getAnchor() const { return m_anchor; }
    // Where the picture was placed in the last update (its top-left corner, placement 0).
    const Quenlor::CVector3& getPicturePlace() const { return m_place; }

   protected:
    bool m_enabled = true;
    Quenlor::CVector3 m_anchor;
    Quenlor::CVector3 m_picturePosition;
    bool m_towardsCentre;
    CSprite* m_pPicture;
    float m_alpha = 0.0f;
    float m_hoverTime = 0.0f;
    std::string m_text;
    IHintEnableCallback* m_pCallback;
    CEGUI::Window* m_pTextWindow = nullptr;
    CEGUI::Window* m_pSheet = nullptr;
    Quenlor::CVector3 m_place;

   private:
    friend class CHintManager;
    void attachText();
    void detachText();
  };

  class CItemRoundArea : public CItem {
   public:
    CItemRoundArea(const std::string& image, bool towardsCentre, const Quenlor::CVector3& picturePosition,
                   const Quenlor::CVector3& centre, float radius, const std::string& text,
                   IHintEnableCallback* callback = nullptr);
    bool isMouseOver() const override;
    void setPosition(const Quenlor::CVector3& position) override;

   private:
    float m_radius;
  };

  class CItemRectArea : public CItem {
   public:
    CItemRectArea(const std::string& image, bool towardsCentre, const Quenlor::CVector3& corner,
                  const Quenlor::CVector3& size, const std::string& text);
    bool isMouseOver() const override;
    void setPosition(const Quenlor::CVector3& position) override;

   private:
    Quenlor::CVector3 m_corner;
    Quenlor::CVector3 m_size;
  };

  static CHintManager& getSingleton();

  CHintManager() = default;
  CHintManager(const CHintManager&) = delete;
  CHintManager& operator=(const CHintManager&) = delete;

  void addItem(CItem* item, int group);
  // -1 selects no group; forced items of the new group show at once (those switched on).
  void selectGroup(int group);
  int getGroup() const { return m_group; }
  // One frame of the current group. Under a dialog or a message (covered) no hint shows or
  // waits: every one of the group is hidden at once.
  void update(bool covered = false);
  // Takes the item out of the list and every group (an area's destructor calls it).
  void removeItem(CItem* item);

  const std::vector<CItem*>& getItems() const { return m_Items; }
  const std::vector<CItem*>& getGroupItems(int group) { return m_Groups[group]; }

 private:
  std::vector<CItem*> m_Items;
  std::map<int, std::vector<CItem*>> m_Groups;
  int m_group = -1;
};
