// The power-up choice dialog before a level. For now a stand-in recording the controller's calls.
#pragma once
#include <string>
#include <vector>

class CPowerupChooseDialog {
 public:
  void setAvailableCount(int count) { calls.push_back("setAvailableCount " + std::to_string(count)); }
  void render() {}
  bool handleClick() {
    calls.push_back("handleClick");
    return false;
  }
  int getFirstKind() const { return firstKind; }
  void* getRootWindow() const { return nullptr; }

  int firstKind = 0;
  std::vector<std::string> calls;
};
