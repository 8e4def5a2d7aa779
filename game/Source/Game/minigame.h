// The memory-pairs mini-game. For now a stand-in recording the controller's calls.
#pragma once
#include <string>
#include <vector>

#include "quenlor_math.h"

class CMiniGame {
 public:
  void setup(const Quenlor::CVector3&, int columns, int rows, int fish, const std::string&, const std::string&) {
    calls.push_back("setup " + std::to_string(columns) + "x" + std::to_string(rows) + " " + std::to_string(fish));
  }
  void start() { calls.push_back("start"); }
  void update() {}
  void renderBackground() {}
  void render() {}
  void onClick(const Quenlor::CVector3&) {}
  void onHover(const Quenlor::CVector3&) {}
  void onKey(int) {}
  bool isFinished() const { return finished; }

  bool finished = false;
  std::vector<std::string> calls;
};
