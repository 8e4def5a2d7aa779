// What the main menu needs from the game controller's side, in one place.
#pragma once

namespace gamelink {
// The GUI's default mouse cursor becomes none (the cursor manager's setDefaultMouseCursor).
void setDefaultMouseCursor();
}  // namespace gamelink
