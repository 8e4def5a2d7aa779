// The hints of the in-game panel.
// An empty shell for now: it exists from static initialisation on (created with no hints and no current group).
#pragma once

class CHintManager {
 public:
  static CHintManager& getSingleton();

  CHintManager() = default;
  CHintManager(const CHintManager&) = delete;
  CHintManager& operator=(const CHintManager&) = delete;

  // -1 selects no group. For now only the choice is kept.
  void selectGroup(int group) { m_group = group; }
  int getGroup() const { return m_group; }
  void update() {}

 private:
  int m_group = -1;
};
