/*
 * Builds and runs the comic screens shown between levels. A CComicsScreen owns a background
 * sprite, a full-screen GUI sheet holding two buttons, and picture records kept both in insertion
 * order and by key. CComicsManager creates a screen for a level and fills it from fixed tables,
 * where an entry with a null file marks a page break. Each click reveals the next hidden picture;
 * once the number shown passes a page break, the pictures before that break start fading out. draw
 * fades the visible pictures in or out by the frame time, and layoutKey moves or selects pictures
 * by key code.
 */
#include "comics.h"

#include <CEGUI/CEGUI.h>

#include <memory>
#include <string>

#include "Gui/basewindow.h"
#include "Services/guistrings.h"
#include "Services/singleton.h"
#include "Services/xmllocale.h"
#include "Sprites/sprite.h"
#include "quenlor_cegui.h"
#include "quenlor_log.h"
#include "quenlor_texturemanager.h"
#include "quenlor_timer.h"

extern const CSingletonCreator g_comicsManagerCreator;

CComicsManager& CComicsManager::getSingleton() {
  // Never destroyed: reachable through this pointer until the process ends.
  static CComicsManager* instance = new CComicsManager;
  g_comicsManagerCreator.touch();
  return *instance;
}

// Counts destructor runs; it is never reset here.
int CComicsScreen::s_deleted = 0;

namespace {

const uint32_t WHITE = 0xFFFFFFFFu;

// Releases the sprite's texture by name before deleting the sprite, and nulls the caller's pointer
// so a second call does nothing.
void deleteSprite(CSprite*& sprite) {
  if (!sprite) return;
  Quenlor::CTextureManager::Instance().DeleteTexture(sprite->getTextureName());
  delete sprite;
  sprite = nullptr;
}

// A new window with a generated name at pixel (0,0), spanning the whole of its parent.
CEGUI::Window* fullScreenWindow() {
  CEGUI::Window* window = CEGUI::WindowManager::getSingleton().createWindow(WINDOW_DEFAULT, makeWindowName());
  window->setPosition(pixelPosition(0, 0));
  window->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
  return window;
}

}  // namespace

// Texts 18 and 17 from the locale label the two buttons. The panel holds both buttons, the sheet
// holds the panel, and the sheet replaces whatever root the default GUI context had.
CComicsScreen::CComicsScreen() {
  background = new CSprite("hisotry-backgr_text.jpg", WHITE, false, false);
  sheet = fullScreenWindow();
  panel = fullScreenWindow();
  button18 = CBaseDialogWindow::createButton(Quenlor::ToGuiString(CXMLLocale::getText(18)), pixelPosition(552, 405));
  button17 = CBaseDialogWindow::createButton(Quenlor::ToGuiString(CXMLLocale::getText(17)), pixelPosition(552, 290));
  panel->addChild(button18);
  panel->addChild(button17);
  sheet->addChild(panel);
  CEGUI::System::getSingleton().getDefaultGUIContext().setRootWindow(sheet);
}

CComicsScreen::~CComicsScreen() {
  ++s_deleted;
  // Records whose key was taken live only in the order list, so that list owns them all.
  for (Picture* picture : pictureOrder) {
    // The sprite goes first through deleteSprite, which also frees its texture; then the record
    // itself is deleted.
    deleteSprite(picture->sprite);
    delete picture;
  }
  pictureOrder.clear();
  // pictures holds the same pointers as pictureOrder, so it is only cleared.
  pictures.clear();
  pageBreaks.clear();
  selected = nullptr;
  deleteSprite(background);
  // Without this the sheet, the panel and the buttons would stay in the GUI library for good.
  if (sheet && CEGUI::System::getSingletonPtr()) {
    CEGUI::GUIContext& context = CEGUI::System::getSingleton().getDefaultGUIContext();
    // The root is reset only if it is still this sheet, so a root set later by another screen is
    // left alone.
    if (context.getRootWindow() == sheet) context.setRootWindow(nullptr);
    CEGUI::WindowManager::getSingleton().destroyWindow(sheet);
  }
  sheet = panel = button18 = button17 = nullptr;
}

// The background is drawn first, under the pictures. Hidden pictures are skipped and keep their
// alpha. Appearing pictures gain the frame's elapsed seconds of alpha and the others lose as much,
// so a fade takes about one second.
void CComicsScreen::draw() {
  background->updateAndDraw();
  const float dt = static_cast<float>(Quenlor::CTimer::Instance().GetElapsedSeconds());
  for (auto& entry : pictures) {
    Picture* picture = entry.second;
    if (!picture->visible) continue;
    CSprite* sprite = picture->sprite;
    sprite->setAlpha(picture->appearing ? sprite->getAlpha() + dt : sprite->getAlpha() - dt);
    sprite->updateAndDraw();
  }
}

bool CComicsScreen::click() {
  // A pushed button 17 ends the comic: false is returned without revealing anything.
  if (static_cast<CEGUI::PushButton*>(button17)->isPushed()) return false;
  bool revealed = false;
  // Only the first hidden picture in insertion order is revealed on each click.
  for (Picture* picture : pictureOrder) {
    if (picture->visible) continue;
    picture->visible = true;
    picture->appearing = true;
    revealed = true;
    break;
  }
  int shown = 0;
  for (const Picture* picture : pictureOrder) shown += picture->visible ? 1 : 0;
  // Example with LEVEL0's break at 4: the fifth picture shown makes shown 5 > 4, so the first four
  // records are set to fade out while the fifth fades in.
  for (int count : pageBreaks) {
    if (shown <= count) continue;
    int n = 0;
    for (Picture* picture : pictureOrder) {
      // The post-increment stops the loop after exactly count records.
      if (n++ >= count) break;
      picture->appearing = false;
    }
  }
  // Once every picture is visible nothing is revealed, so the caller gets false.
  return revealed;
}

void CComicsScreen::layoutKey(int key) {
  // Codes 37 to 40 nudge the selected picture by one unit: 37 lowers x, 38 raises y, 39 raises x
  // and 40 lowers y. Nothing moves while no picture is selected.
  if (key >= 37 && key <= 40) {
    if (!selected) return;
    Quenlor::CVector3 position = selected->sprite->getPosition();
    switch (key) {
      case 37: position.x -= 1.0f; break;
      case 38: position.y += 1.0f; break;
      case 39: position.x += 1.0f; break;
      default: position.y -= 1.0f; break;
    }
    selected->sprite->setPosition(position);
  } else if (key >= 49 && key <= 53) {
    // Codes 49 to 53 select pictures 0 to 4 in insertion order and log the position; 51 selects
    // the third picture. A code past the number of pictures is ignored.
    const int index = key - 49;
    if (index >= static_cast<int>(pictureOrder.size())) return;
    // Stepped by hand: std::advance on a list takes negative steps too, and GCC warns of them.
    auto it = pictureOrder.begin();
    for (int i = 0; i < index; ++i) ++it;
    selected = *it;
    const Quenlor::CVector3& position = selected->sprite->getPosition();
    std::string text;
    Quenlor::LogWrite(Quenlor::LOG_INFO,
                      Quenlor::FormatString(text, "ID[%d] vpos[%f,%f,%f]", index, static_cast<double>(position.x),
                                            static_cast<double>(position.y), static_cast<double>(position.z)));
  }
}

// Whatever screen the holder had is deleted before the new one is built.
void CComicsManager::create(CComicsScreen*& holder) {
  // The final comic is still held when a new game enters the level comics.
  delete holder;
  // Nulling first means a throwing constructor leaves holder null rather than pointing at the
  // deleted screen.
  holder = nullptr;
  holder = new CComicsScreen;
}

void CComicsManager::addPicture(CComicsScreen*& holder, const std::string& file, const Quenlor::CVector3& position,
                                int key) {
  // Nothing is added without a screen, for example for a level that has no set.
  if (!holder) return;
  // Once the loading is over the sprite loads at once; a damaged picture shows nothing.
  auto sprite = std::make_unique<CSprite>(file, WHITE, false, false);
  sprite->setAnchor(0);
  sprite->setPosition(position);
  sprite->setAlpha(0.0f);
  auto picture = std::make_unique<CComicsScreen::Picture>();
  // Only the first picture starts visible; each later one waits for a click. Every picture starts
  // at alpha 0, so it fades in.
  picture->visible = holder->pictureOrder.empty();
  picture->appearing = true;
  // The order list owns the records.
  holder->pictureOrder.push_back(picture.get());
  picture->sprite = sprite.release();
  CComicsScreen::Picture* record = picture.release();
  holder->pictures.insert(std::make_pair(key, record));
}

void CComicsManager::addPageBreak(CComicsScreen*& holder, int count) {
  if (holder) holder->pageBreaks.push_back(count);
}

// Hands the screen over to the caller and leaves holder null, so the manager no longer deletes it.
CComicsScreen* CComicsManager::release(CComicsScreen*& holder) {
  CComicsScreen* screen = holder;
  holder = nullptr;
  return screen;
}

namespace {

// One table entry: a picture with its position and key, or a page break when file is null.
struct ComicsPicture {
  const char* file;  // null: a page break of count x
  int x;
  int y;
  int key;
};

// Two pages of four pictures, with a break after the fourth; the keys give the order of the
// pictures container, not the reveal order.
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
void fill(CComicsScreen*& holder, const ComicsPicture (&set)[N]) {
  for (const ComicsPicture& picture : set) {
    if (picture.file)
      CComicsManager::addPicture(
          holder, picture.file,
          Quenlor::CVector3(static_cast<float>(picture.x), static_cast<float>(picture.y), 0.0f), picture.key);
    else
      CComicsManager::addPageBreak(holder, picture.x);
  }
}

}  // namespace

// Only these four levels have a set; FINAL_COMICS is handled by create.
bool CComicsManager::hasComics(int level) { return level == 0 || level == 14 || level == 24 || level == 49; }

// The old screen is always deleted. A level without a set, other than FINAL_COMICS, leaves holder
// null. FINAL_COMICS (-1) reaches the default case, because every other level without a set has
// already returned.
void CComicsManager::create(CComicsScreen*& holder, int level) {
  delete holder;
  holder = nullptr;
  if (level != FINAL_COMICS && !hasComics(level)) return;
  create(holder);
  switch (level) {
    case 0: fill(holder, LEVEL0); break;
    case 14: fill(holder, LEVEL14); break;
    case 24: fill(holder, LEVEL24); break;
    case 49: fill(holder, LEVEL49); break;
    default: fill(holder, FINAL); break;
  }
}
