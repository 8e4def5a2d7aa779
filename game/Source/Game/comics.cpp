#include "comics.h"

#include "singleton.h"

extern const CSingletonCreator g_comicsManagerCreator;

CComicsManager& CComicsManager::getSingleton() {
  // Never destroyed: reachable through this pointer until the process ends.
  static CComicsManager* instance = new CComicsManager;
  g_comicsManagerCreator.touch();
  return *instance;
}

int CComicsScreen::s_deleted = 0;

namespace {

struct ComicsPicture {
  const char* file;  // null: a page break of count x
  int x;
  int y;
  int key;
};

const ComicsPicture LEVEL0[] = {{"history-p1_1.png", -361, 267, 0}, {"history-p1_2.png", 59, 258, 1},
                                {"history-p1_3.png", -371, -13, 2},  {"history-p1_4.png", 17, 5, 3},
                                {nullptr, 4, 0, 0},                  {"history-p2_1.png", -361, 267, 7},
                                {"history-p2_2.png", 31, 267, 5},    {"history-p2_3.png", -374, 52, 6},
                                {"history-p2_4.png", 114, 81, 4}};
const ComicsPicture LEVEL14[] = {{"history-p3_1.png", -372, 256, 2}, {"history-p3_2.png", -187, 260, 0},
                                 {"history-p3_2a.png", 186, 270, 1}, {"history-p3_3.png", -277, 93, 4},
                                 {"history-p3_4.png", 126, 96, 3}};
const ComicsPicture LEVEL24[] = {{"history-p4_1.png", -372, 260, 3}, {"history-p4_2.png", -360, 45, 2},
                                 {"history-p4_3.png", -149, 45, 0},  {"history-p4_3a.png", -117, 77, 4},
                                 {"history-p4_4.png", 52, 45, 1}};
const ComicsPicture LEVEL49[] = {{"history-p5_1.png", -372, 264, 3}, {"history-p5_2.png", 82, 264, 4},
                                 {"history-p5_3.png", -366, 43, 0},  {"history-p5_4.png", -68, 42, 2},
                                 {"history-p5_5.png", 89, 43, 1}};
const ComicsPicture FINAL[] = {{"history-p6_1.png", -372, 264, 3}, {"history-p6_2.png", -374, 63, 4},
                               {"history-p6_3.png", 65, 264, 0}};

template <size_t N>
void fill(CComicsScreen& screen, const ComicsPicture (&set)[N]) {
  for (const ComicsPicture& picture : set) {
    if (picture.file)
      screen.addPicture(picture.file, static_cast<float>(picture.x), static_cast<float>(picture.y), picture.key);
    else
      screen.addPageBreak(picture.x);
  }
}

}  // namespace

bool CComicsManager::hasComics(int level) { return level == 0 || level == 14 || level == 24 || level == 49; }

void CComicsManager::create(CComicsScreen*& screen, int level) {
  delete screen;
  screen = nullptr;
  if (level != FINAL_COMICS && !hasComics(level)) return;
  screen = new CComicsScreen;
  switch (level) {
    case 0: fill(*screen, LEVEL0); break;
    case 14: fill(*screen, LEVEL14); break;
    case 24: fill(*screen, LEVEL24); break;
    case 49: fill(*screen, LEVEL49); break;
    default: fill(*screen, FINAL); break;
  }
}
