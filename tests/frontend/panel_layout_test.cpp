// The play screen's layout with the demo data's own pictures: with the panel slid in, no panel
// picture or window covers the board and every one lies inside the 800 x 600 screen; while the
// panel slides in or out, none crosses the board. A picture counts where it is not clear (its
// ink), so a chain placed past the screen edge by a few clear columns stays on screen.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Board/cell.h"
#include "Gui/fillbutton.h"
#include "Gui/gamepanel.h"
#include "Gui/messagewindow.h"
#include "Services/services.h"
#include "panel_fixture.h"
#include "platform/image.h"
#include "quenlor_resource.h"
#include "quenlor_resourcemanager.h"
#include "quenlor_timer.h"

using Quenlor::CVector3;

namespace {

// World units, y upwards.
struct Box {
  float x1, y1, x2, y2;  // left, bottom, right, top
  bool Overlaps(const Box& o) const { return x1 < o.x2 && o.x1 < x2 && y1 < o.y2 && o.y1 < y2; }
  // Within half a pixel: a swing settles to rounding.
  bool Inside(const Box& o) const {
    return x1 > o.x1 - 0.5f && x2 < o.x2 + 0.5f && y1 > o.y1 - 0.5f && y2 < o.y2 + 0.5f;
  }
  std::string Text() const {
    std::ostringstream out;
    out << "x " << x1 << ".." << x2 << ", y " << y1 << ".." << y2;
    return out.str();
  }
};

const Box kScreen{-400.0f, -300.0f, 400.0f, 300.0f};

// The cells' squares: cell (column c, row r) is centred on (55c - 180, 220 - 55r).
Box BoardBox() {
  const float half = CELL_SIZE / 2.0f;
  return {-180.0f - half, 220.0f - 7 * CELL_SIZE - half, -180.0f + 7 * CELL_SIZE + half, 220.0f + half};
}

// Where a picture is not clear, in its own pixels (top row first); its size besides.
struct Ink {
  int width = 0, height = 0;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // the ends exclusive; empty when x1 >= x2
};

std::string FileText(const std::string& name) {
  Quenlor::CResource resource(name);
  resource.Acquire();
  std::string text(static_cast<const char*>(resource.GetData()), resource.GetSize());
  resource.Release();
  return text;
}

Ink PictureInk(const std::string& name) {
  const std::string bytes = FileText(name);
  plat::Image image;
  std::string error;
  std::vector<uint32_t> argb;
  Ink ink;
  if (!plat::DecodeImage(bytes.data(), bytes.size(), image, error) || image.levels.empty() ||
      !plat::ConvertToArgb(image.levels[0], image.info.format, argb)) {
    ADD_FAILURE() << name << ": " << error;
    return ink;
  }
  ink.width = static_cast<int>(image.levels[0].width);
  ink.height = static_cast<int>(image.levels[0].height);
  ink.x1 = ink.width, ink.y1 = ink.height;
  for (int y = 0; y < ink.height; ++y)
    for (int x = 0; x < ink.width; ++x)
      if ((argb[static_cast<size_t>(y) * ink.width + x] >> 24) > 16) {
        ink.x1 = std::min(ink.x1, x), ink.x2 = std::max(ink.x2, x + 1);
        ink.y1 = std::min(ink.y1, y), ink.y2 = std::max(ink.y2, y + 1);
      }
  return ink;
}

// An image list's ink is that of all its frames together.
Ink TextureInk(const std::string& name) {
  if (name.size() < 4 || name.compare(name.size() - 4, 4, ".ifl") != 0) return PictureInk(name);
  std::istringstream lines(FileText(name));
  std::string line;
  Ink all;
  all.x1 = all.y1 = 1 << 20;
  while (std::getline(lines, line)) {
    line.erase(line.find_last_not_of(" \r\t") + 1);
    if (line.empty() || line[0] == '#') continue;
    const Ink frame = PictureInk(line);
    all.width = frame.width, all.height = frame.height;
    all.x1 = std::min(all.x1, frame.x1), all.y1 = std::min(all.y1, frame.y1);
    all.x2 = std::max(all.x2, frame.x2), all.y2 = std::max(all.y2, frame.y2);
  }
  return all;
}

class PanelLayout : public testsupport::PanelFixture {
 protected:
  void SetUp() override {
    PanelFixture::SetUp();
    if (HasFatalFailure()) return;
    // The demo data set in place of the placeholders: its pictures are what a player sees.
    Quenlor::CResourceManager::Instance().Init(QUENLOR_DEMO_BIN "/game", true);
  }
  void TearDown() override {
    panel.reset();
    CGameServices::getSingleton().selectedPowerup = 0;
    PanelFixture::TearDown();
  }

  // A panel of a level with power-ups, the mussel chosen, its clock running.
  void MakePanel() {
    CGameServices::getSingleton().selectedPowerup = 1;
    panel = std::make_unique<CGamePanel>();
    panel->setTitle("Sunken Ship");
    panel->setPeriod(120.0f);
    panel->setHintsEnabled(true);
    panel->setPlayEnabled(true);
    panel->buildPowerupPictures();
  }

  // One frame as the controller runs the panel in play; what the panel drew in it, each where
  // it is not clear, and its windows that show.
  std::vector<std::pair<std::string, Box>> Step() {
    Frame();
    panel->update();
    panel->render();
    panel->addTime(static_cast<float>(Quenlor::CTimer::Instance().GetElapsedSeconds()));
    std::vector<std::pair<std::string, Box>> drawn;
    for (const testsupport::RenderLogEntry& entry : renderLog->Entries()) {
      if (entry.kind != testsupport::RenderLogEntry::SPRITE || entry.alpha <= 0.0f) continue;
      auto found = inks.find(entry.name);
      if (found == inks.end()) found = inks.emplace(entry.name, TextureInk(entry.name)).first;
      const Ink& ink = found->second;
      const float x = entry.translation.x, y = entry.translation.y, w = entry.width, h = entry.height;
      Box box{x, y, x + w, y + h};
      // A quad of the picture's own size shows all of it; a cut one counts whole.
      if (static_cast<int>(w) == ink.width) box.x1 = x + ink.x1, box.x2 = x + ink.x2;
      if (static_cast<int>(h) == ink.height) box.y2 = y + h - ink.y1, box.y1 = y + h - ink.y2;
      if (box.x1 < box.x2) drawn.emplace_back(entry.name, box);
    }
    AddWindows(panel->getRoot(), drawn);
    return drawn;
  }

  void AddWindows(CEGUI::Window* window, std::vector<std::pair<std::string, Box>>& out) {
    for (size_t i = 0; i < window->getChildCount(); ++i) {
      CEGUI::Window* child = window->getChildAtIdx(i);
      if (!child->isEffectiveVisible() || child == panel->getMessage().getRoot()) continue;
      const CEGUI::Rectf r = child->getUnclippedOuterRect().get();
      out.emplace_back("window " + std::string(child->getType().c_str()) + " \"" + child->getText().c_str() + "\"",
                       Box{r.left() - 400.0f, 300.0f - r.bottom(), r.right() - 400.0f, 300.0f - r.top()});
      AddWindows(child, out);
    }
  }

  // What covers the board and, with `onScreen`, what is not wholly on the screen.
  static std::vector<std::string> Misplaced(const std::vector<std::pair<std::string, Box>>& drawn, bool onScreen) {
    std::vector<std::string> wrong;
    const Box board = BoardBox();
    for (const auto& item : drawn) {
      if (item.second.Overlaps(board)) wrong.push_back(item.first + " covers the board: " + item.second.Text());
      if (onScreen && !item.second.Inside(kScreen)) wrong.push_back(item.first + " leaves the screen: " + item.second.Text());
    }
    return wrong;
  }

  std::unique_ptr<CGamePanel> panel;
  std::map<std::string, Ink> inks;
};

// The last step of a slide may pass its end by up to 15 units at 100 ms frames: the margins
// must hold at every frame time.
const double kFrameTimes[] = {10.0, 16.7, 33.3, 99.0};

TEST_F(PanelLayout, SlidInTheBoardIsClearAndEverythingIsOnTheScreen) {
  for (double ms : kFrameTimes) {
    SCOPED_TRACE(ms);
    SetStep(ms);
    MakePanel();
    panel->show();
    for (double t = 0.0; t < 4000.0; t += ms) Step();
    ASSERT_GE(panel->getOffset(), 0);
    EXPECT_EQ(Misplaced(Step(), true), std::vector<std::string>{});

    // Both buttons full with their "filled" animations, and the clock almost run out and frozen.
    panel->getShuffleButton().addFill(1.0f);
    panel->addPowerupFill(1.0f);
    panel->setPeriod(2.0f);
    panel->addTime(1.8f);
    panel->freeze(100.0f);
    std::vector<std::string> wrong;
    for (double t = 0.0; t < 3000.0; t += ms)
      for (const std::string& text : Misplaced(Step(), true))
        if (std::find(wrong.begin(), wrong.end(), text) == wrong.end()) wrong.push_back(text);
    EXPECT_EQ(wrong, std::vector<std::string>{});
    EXPECT_GT(panel->getTimeFraction(), 0.89f);
    EXPECT_FALSE(panel->getMessage().isShown());
    panel.reset();
  }
}

TEST_F(PanelLayout, NoPlateCrossesTheBoardWhileThePanelSlidesInOrOut) {
  for (double ms : kFrameTimes) {
    SCOPED_TRACE(ms);
    SetStep(ms);
    MakePanel();
    panel->show();
    std::vector<std::string> wrong;
    auto look = [&] {
      for (const std::string& text : Misplaced(Step(), false))
        if (std::find(wrong.begin(), wrong.end(), text) == wrong.end()) wrong.push_back(text);
    };
    for (double t = 0.0; t < 4000.0; t += ms) look();
    panel->startSlideMotions();
    Drain();
    for (int frames = 0; frames < 1000 && Drain().empty(); ++frames) look();
    EXPECT_EQ(panel->getOffset(), -200);
    EXPECT_EQ(wrong, std::vector<std::string>{});
    panel.reset();
  }
}

}  // namespace
