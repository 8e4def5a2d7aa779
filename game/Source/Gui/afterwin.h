// The dialog after a won level. For now a stand-in recording the controller's calls.
#pragma once
#include <string>
#include <vector>

class CAfterWinDialog {
 public:
  void show(int score, int first, int second, int third) {
    calls.push_back("show " + std::to_string(score) + " " + std::to_string(first) + " " + std::to_string(second) +
                    " " + std::to_string(third));
  }
  void render() {}
  void setRise(int rise) { m_rise = rise; }
  int getRise() const { return m_rise; }

  std::vector<std::string> calls;

 private:
  int m_rise = 0;
};
