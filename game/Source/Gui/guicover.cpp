/*
 * Answers whether the GUI covers a point or the screen, using CEGUI's default context and the
 * dialog manager.
 */
#include "guicover.h"

#include <CEGUI/CEGUI.h>

#include "dialogmanager.h"

bool isGuiWindowAt(float x, float y) {
  CEGUI::System* system = CEGUI::System::getSingletonPtr();
  // Before CEGUI's system exists, nothing covers the screen.
  if (!system) return false;
  const CEGUI::Window* root = system->getDefaultGUIContext().getRootWindow();
  if (!root || !root->isEffectiveVisible()) return false;
  return root->getTargetChildAtPosition(CEGUI::Vector2f(x, y)) != nullptr;
}

bool isDialogShown() { return CDialogManager::isDialogOnScreen(); }
