/*
 * Clears the default mouse cursor image, doing nothing without a CEGUI system.
 */
#include "gamelink.h"

#include <CEGUI/CEGUI.h>

namespace gamelink {
void setDefaultMouseCursor() {
  if (CEGUI::System* system = CEGUI::System::getSingletonPtr())
    system->getDefaultGUIContext().getMouseCursor().setDefaultImage(nullptr);
}
}  // namespace gamelink
