// The hints of the in-game panel.
// An empty shell for now: it exists from static initialisation on (created with no hints and no current group).
#pragma once

class CHintManager {
 public:
  static CHintManager& getSingleton();

  CHintManager() = default;
  CHintManager(const CHintManager&) = delete;
  CHintManager& operator=(const CHintManager&) = delete;
};
