// The game draws its own cursor; the GUI library's default cursor stays off.
#pragma once

class CCursorManager {
 public:
  static CCursorManager& getInstance() {
    static CCursorManager manager;
    return manager;
  }
  CCursorManager() = default;

  // Both arguments are ignored: the GUI's default cursor image becomes none.
  void setCursor(int kind, bool flag);
};

// The same on the one cursor manager; both arguments are ignored.
void setDefaultMouseCursor(int kind, bool flag = false);
