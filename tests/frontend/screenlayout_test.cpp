// Where the pictures of the demo data set fall on the screens whose places the program fixes:
// every comic's pages clear of its Skip and Next buttons, of its title strip and of each other
// page shown with them; the ocean map's trail inside the picture, clear of its title and of the
// line of text under it; that line, in the program's own blinking colours, on a light band of
// the map, and the trail's light dots on dark water.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>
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
  // The title "Ocean map" ends at row 48, the line asking for a click starts at row 525; the
  // crosses are 32 x 32 about their points.
  const std::vector<std::vector<Quenlor::CVector3>> paths = TrailPaths();
  ASSERT_EQ(paths.size(), 3u);
  for (size_t i = 0; i < paths.size(); ++i) {
    ASSERT_GE(paths[i].size(), 3u);
    // Every point but the last is drawn.
    for (size_t j = 0; j + 1 < paths[i].size(); ++j) {
      const float x = paths[i][j].x + 400.0f, y = 300.0f - paths[i][j].y;
      EXPECT_TRUE(x >= 16.0f && x <= 784.0f && y >= 48.0f + 16.0f && y <= 525.0f - 16.0f)
          << "path " << i << " point " << j << " at pixel (" << x << ", " << y << ")";
    }
  }
}

// Relative luminance (0 black .. 1 white) of an sRGB colour, as contrast ratios count it.
double Luminance(int r, int g, int b) {
  auto linear = [](int c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}
double Luminance(uint32_t argb) { return Luminance((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF); }
double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// An RGB picture of the stage, top row first.
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  double Luminance(int x, int y) const {
    const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return ::Luminance(p[0], p[1], p[2]);
  }
};

Picture LoadPicture(const std::string& name) {
  Picture picture;
  int channels = 0;
  const std::string path = std::string(QUENLOR_DEMO_STAGE) + "/" + name;
  unsigned char* data = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 3);
  EXPECT_NE(data, nullptr) << path;
  if (data) picture.rgb.assign(data, data + static_cast<size_t>(picture.width) * picture.height * 3);
  stbi_image_free(data);
  return picture;
}

TEST(MapLayout, TheLineUnderTheMapStandsOnALightBandAndTheDotsOnDarkWater) {
  const Picture map = LoadPicture("map.jpg");
  ASSERT_EQ(map.width, 800);
  ASSERT_EQ(map.height, 600);
  // The line blinks between these two colours, centred in the rectangle (0, 525)-(800, 565):
  // wherever its letters can fall, both read against what lies under them.
  double worst = 100.0;
  for (int y = 525; y < 565; ++y)
    for (int x = 200; x < 600; ++x)
      for (uint32_t colour : {0xFF8E191Eu, 0xFFD84D0Cu}) worst = std::min(worst, Contrast(Luminance(colour), map.Luminance(x, y)));
  EXPECT_GE(worst, 3.0);

  // The dots' light middle against the water round every dot drawn (the crosses carry their
  // own dark rim).
  const Picture dot = LoadPicture("small_map_0000.png");
  ASSERT_GT(dot.width, 0);
  const double dotLight = dot.Luminance(dot.width / 2, dot.height / 2);
  const std::vector<std::vector<Quenlor::CVector3>> paths = TrailPaths();
  for (size_t i = 0; i < paths.size(); ++i)
    for (size_t j = 0; j + 2 < paths[i].size(); ++j) {
      if (i == 0 && j == 0) continue;  // the start cross
      const int cx = static_cast<int>(paths[i][j].x + 400.0f), cy = static_cast<int>(300.0f - paths[i][j].y);
      double sum = 0.0;
      int count = 0;
      for (int y = cy - 6; y <= cy + 6; ++y)
        for (int x = cx - 6; x <= cx + 6; ++x) sum += map.Luminance(x, y), ++count;
      EXPECT_GE(Contrast(dotLight, sum / count), 3.0) << "path " << i << " dot " << j << " at pixel (" << cx << ", " << cy << ")";
    }
}

// The mini-game's title is written into its backdrop; the panel stands over the backdrop with
// the menu plate up to pixel 160 at the left and the level and score plates from 652 at the
// right, and the cards start at row 130. The title's light letters stay between them.
TEST(MiniGameLayout, TheTitleStandsBetweenThePanelsPlatesAboveTheCards) {
  const Picture backdrop = LoadPicture("mg_background.jpg");
  ASSERT_EQ(backdrop.width, 800);
  int left = backdrop.width, right = -1, bottom = -1;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < backdrop.width; ++x)
      if (backdrop.Luminance(x, y) > 0.5) {
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
      }
  ASSERT_GE(right, 0) << "no title";
  EXPECT_GE(left, 170);
  EXPECT_LE(right, 630);
  EXPECT_LT(bottom, 125);
}

}  // namespace
