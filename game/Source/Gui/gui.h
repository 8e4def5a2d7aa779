// The main-menu controller. For now a stand-in that records the controller's calls.
#pragma once
#include <string>
#include <vector>

class CGui {
 public:
  void init() { calls.push_back("init"); }
  void showMainMenu() { calls.push_back("showMainMenu"); }
  void renderMenuScene() { calls.push_back("renderMenuScene"); }
  void updateContinueButton() { calls.push_back("updateContinueButton"); }
  void buildScreen() { calls.push_back("buildScreen"); }
  void render() {}
  void releaseSprites() { calls.push_back("releaseSprites"); }

  std::vector<std::string> calls;
};
