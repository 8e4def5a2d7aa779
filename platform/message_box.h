// The program's one message box: an error the player must see before the program gives up.
#pragma once
#include <string>

namespace plat {

// Shows `text` under `caption` with the error icon and waits for the player to close it. The
// text also goes to standard error, which is all that happens without a display.
void ShowErrorMessage(const std::string& caption, const std::string& text);

}  // namespace plat
