#include "cursor.h"

#include <CEGUI/GUIContext.h>
#include <CEGUI/MouseCursor.h>
#include <CEGUI/System.h>

void CCursorManager::setDefaultMouseCursor(bool) {
  CEGUI::System* system = CEGUI::System::getSingletonPtr();
  if (!system) return;
  system->getDefaultGUIContext().getMouseCursor().setDefaultImage(nullptr);
}

void setDefaultMouseCursor(bool mouseDown) { CCursorManager::getSingleton().setDefaultMouseCursor(mouseDown); }
