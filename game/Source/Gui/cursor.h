// The game draws its own cursor; the GUI library's default cursor stays off.
#pragma once

class CCursorManager {
 public:
  static CCursorManager& getSingleton() {
    static CCursorManager manager;
    return manager;
  }
  // mouseDown is ignored.
  void setDefaultMouseCursor(bool mouseDown);
};

// CEGUI's default mouse cursor becomes none.
void setDefaultMouseCursor(bool mouseDown);
