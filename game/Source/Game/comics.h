// The comics shown between levels: a screen of pictures revealed one per click, and the manager
// that builds the screen of a level's set.
// For now the screen is a stand-in: it records its pictures and answers clicks with false after
// a settable number of them; the manager knows which levels have a set.
#pragma once
#include <string>
#include <vector>

class CComicsScreen {
 public:
  CComicsScreen() = default;
  virtual ~CComicsScreen() { ++s_deleted; }
  CComicsScreen(const CComicsScreen&) = delete;
  CComicsScreen& operator=(const CComicsScreen&) = delete;

  void addPicture(const std::string& file, float x, float y, int key) {
    pictures.push_back(file + "@" + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)) +
                       "#" + std::to_string(key));
  }
  void addPageBreak(int count) { pictures.push_back("break " + std::to_string(count)); }
  void release() {}
  void draw() {}
  // True while a page is left; false once clicksLeft clicks have been taken.
  bool click() { return clicksLeft-- > 1; }
  // Keys that place the pictures while a level's comic is shown; recorded for now.
  void layoutKey(int key) { keys.push_back(key); }

  std::vector<std::string> pictures;
  std::vector<int> keys;
  int clicksLeft = 1;
  static int s_deleted;  // screens deleted, for leak checks
};

class CComicsManager {
 public:
  static CComicsManager& getSingleton();

  CComicsManager() = default;
  CComicsManager(const CComicsManager&) = delete;
  CComicsManager& operator=(const CComicsManager&) = delete;

  // Levels 0, 14, 24 and 49 open with a set.
  static bool hasComics(int level);
  // The set of a level (FINAL_COMICS for the one after the last level) into a new screen that
  // replaces (and deletes) *screen; a level without a set leaves *screen null.
  void create(CComicsScreen*& screen, int level);

  static constexpr int FINAL_COMICS = -1;
};
