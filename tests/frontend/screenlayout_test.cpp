// Where the pictures of the demo data set fall on the screens whose places the program fixes:
// every comic's pages clear of its Skip and Next buttons, of its title strip and of each other
// page shown with them; the ocean map's trail inside the picture, clear of its title and of the
// line of text under it.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <CEGUI/CEGUI.h>

#include <cstdlib>
#include <fstream>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "Game/comics.h"
#include "Sprites/sprite.h"
#include "gui_system_fixture.h"

namespace {

struct Rect {
  float x0, y0, x1, y1;
  bool Overlaps(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << "(" << r.x0 << ", " << r.y0 << ") to (" << r.x1 << ", " << r.y1 << ")";
}

Rect PictureRect(const CSprite& sprite) {
  int w = 0, h = 0, channels = 0;
  const std::string path = std::string(QUENLOR_DEMO_STAGE) + "/" + sprite.getTextureName();
  EXPECT_TRUE(stbi_info(path.c_str(), &w, &h, &channels)) << path;
  // Placed by its top-left corner; world (x, y) is pixel (x + 400, 300 - y).
  EXPECT_EQ(sprite.getAnchor(), 0) << sprite.getTextureName();
  const float x = sprite.getPosition().x + 400.0f, y = 300.0f - sprite.getPosition().y;
  return {x, y, x + static_cast<float>(w), y + static_cast<float>(h)};
}

Rect WindowRect(const CEGUI::Window* window) {
  const CEGUI::Rectf r = window->getUnclippedOuterRect().get();
  return {r.left(), r.top(), r.right(), r.bottom()};
}

using ComicsLayout = testsupport::GuiSystemFixture;

TEST_F(ComicsLayout, PagesLeaveTheButtonsTheTitleAndEachOtherFree) {
  const float titleStrip = 30.0f;  // the backdrop writes its title above this row
  for (int level : {0, 14, 24, 49, CComicsManager::FINAL_COMICS}) {
    SCOPED_TRACE("comics of level " + std::to_string(level));
    CComicsScreen* screen = nullptr;
    CComicsManager::getSingleton().create(screen, level);
    ASSERT_NE(screen, nullptr);
    const Rect buttons[] = {WindowRect(screen->getSkipButton()), WindowRect(screen->getOtherButton())};
    // The pages shown together: the pictures between two page breaks.
    std::vector<std::vector<std::pair<std::string, Rect>>> pages(1);
    std::list<int> breaks = screen->getPageBreaks();
    int index = 0;
    for (const CComicsScreen::Picture* picture : screen->getPictureOrder()) {
      if (!breaks.empty() && index == breaks.front()) {
        pages.emplace_back();
        breaks.pop_front();
      }
      ++index;
      const Rect rect = PictureRect(*picture->sprite);
      const std::string& name = picture->sprite->getTextureName();
      EXPECT_TRUE(rect.x0 >= 0 && rect.x1 <= 800 && rect.y0 >= titleStrip && rect.y1 <= 600) << name << " " << rect;
      for (const Rect& button : buttons) EXPECT_FALSE(rect.Overlaps(button)) << name << " " << rect;
      for (const auto& [other, otherRect] : pages.back())
        EXPECT_FALSE(rect.Overlaps(otherRect)) << name << " " << rect << " covers " << other << " " << otherRect;
      pages.back().emplace_back(name, rect);
    }
    delete screen;
  }
}

// The trail's points from the map's model source: "point x y z" lines under "node path_NN".
std::vector<std::vector<Quenlor::CVector3>> TrailPaths() {
  std::ifstream in(std::string(QUENLOR_DEMO_SOURCE) + "/models/path_segments.txt");
  std::vector<std::vector<Quenlor::CVector3>> paths;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string verb, name;
    words >> verb;
    if (verb == "node" && (words >> name) && name.rfind("path_", 0) == 0) paths.emplace_back();
    Quenlor::CVector3 p;
    if (verb == "point" && !paths.empty() && (words >> p.x >> p.y >> p.z)) paths.back().push_back(p);
  }
  return paths;
}

TEST(MapLayout, TheTrailStaysInsideThePictureClearOfTheTitleAndTheLineUnderIt) {
  // The title "Ocean map" ends at row 44, the line asking for a click starts at row 525; the
  // crosses are 32 x 32 about their points.
  const std::vector<std::vector<Quenlor::CVector3>> paths = TrailPaths();
  ASSERT_EQ(paths.size(), 3u);
  for (size_t i = 0; i < paths.size(); ++i) {
    ASSERT_GE(paths[i].size(), 3u);
    // Every point but the last is drawn.
    for (size_t j = 0; j + 1 < paths[i].size(); ++j) {
      const float x = paths[i][j].x + 400.0f, y = 300.0f - paths[i][j].y;
      EXPECT_TRUE(x >= 16.0f && x <= 784.0f && y >= 44.0f + 16.0f && y <= 525.0f - 16.0f)
          << "path " << i << " point " << j << " at pixel (" << x << ", " << y << ")";
    }
  }
}

}  // namespace
