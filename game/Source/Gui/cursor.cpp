/*
 * Turns off the GUI library's default mouse cursor image on request; the call does nothing while
 * no GUI system exists.
 */
#include "cursor.h"

#include <CEGUI/GUIContext.h>
#include <CEGUI/MouseCursor.h>
#include <CEGUI/System.h>

void CCursorManager::setCursor(int, bool) {
  CEGUI::System* system = CEGUI::System::getSingletonPtr();
  if (!system) return;
  system->getDefaultGUIContext().getMouseCursor().setDefaultImage(nullptr);
}

void setDefaultMouseCursor(int kind, bool flag) { CCursorManager::getInstance().setCursor(kind, flag); }
