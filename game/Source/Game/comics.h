// The comics shown between levels: a screen of story pictures, each fading in on a click, with
// page breaks that fade the earlier pictures out, and a button that skips the rest; and the
// manager that builds a screen through the controller's pointer slot.
#pragma once
#include <list>
#include <map>
#include <string>

#include "quenlor_math.h"

class CSprite;
namespace CEGUI {
class Window;
}

class CComicsScreen {
 public:
  struct Picture {
    bool appearing = false;  // fading in; false: fading out
    bool visible = false;
    CSprite* sprite = nullptr;
  };

  // The background, the sheet with its panel and two buttons; the sheet becomes the GUI root.
  CComicsScreen();
  // Every picture and the background with their textures, and the sheet with its children.
  virtual ~CComicsScreen();
  CComicsScreen(const CComicsScreen&) = delete;
  CComicsScreen& operator=(const CComicsScreen&) = delete;

  // The background, then the visible pictures in key order, each fading by the frame time.
  void draw();
  // Reveals the next picture and applies the page breaks. False when nothing was left to reveal
  // or the skip button is pushed: the comic is over.
  bool click();
  // Placing pictures: the arrows move the selected one by a pixel, "1" to "5" select one and
  // log its position.
  void layoutKey(int key);

  const std::map<int, Picture*>& getPictures() const { return pictures; }
  const std::list<Picture*>& getPictureOrder() const { return pictureOrder; }
  const std::list<int>& getPageBreaks() const { return pageBreaks; }
  CSprite* getBackground() const { return background; }
  CEGUI::Window* getSheet() const { return sheet; }
  CEGUI::Window* getPanel() const { return panel; }
  CEGUI::Window* getSkipButton() const { return button17; }
  CEGUI::Window* getOtherButton() const { return button18; }
  Picture* getSelected() const { return selected; }

  static int s_deleted;  // screens deleted, for leak checks

 private:
  friend class CComicsManager;

  std::map<int, Picture*> pictures;
  std::list<Picture*> pictureOrder;
  std::list<int> pageBreaks;
  CSprite* background = nullptr;
  CEGUI::Window* sheet = nullptr;
  CEGUI::Window* panel = nullptr;
  CEGUI::Window* button18 = nullptr;
  CEGUI::Window* button17 = nullptr;
  Picture* selected = nullptr;
};

class CComicsManager {
 public:
  static CComicsManager& getSingleton();

  CComicsManager() = default;
  CComicsManager(const CComicsManager&) = delete;
  CComicsManager& operator=(const CComicsManager&) = delete;

  // A new screen into the holder; a screen it still held is deleted first.
  static void create(CComicsScreen*& holder);
  // A picture (white, unfiltered, loaded later), its bottom left at the position, invisible; the
  // first picture of a screen shows from the start. The key orders the drawing; a key already
  // taken keeps its first picture, and the new one only takes its turn in the clicks.
  static void addPicture(CComicsScreen*& holder, const std::string& file, const Quenlor::CVector3& position, int key);
  static void addPageBreak(CComicsScreen*& holder, int count);
  // Hands the screen over and clears the holder.
  static CComicsScreen* release(CComicsScreen*& holder);
  // Levels 0, 14, 24 and 49 open with a set.
  static bool hasComics(int level);

  // The set of a level (FINAL_COMICS for the one after the last level) into a new screen that
  // replaces (and deletes) the held one; a level without a set leaves the holder null.
  void create(CComicsScreen*& holder, int level);

  static constexpr int FINAL_COMICS = -1;
};
