// The program's message boxes: what the player must see before the program gives up, and the
// one notice of a player file that was moved aside.
#pragma once
#include <cstddef>
#include <string>

namespace plat {

// Shows `text` under `caption` with the error icon and waits for the player to close it. The
// text also goes to standard error ("caption: text"), which is all that happens without a
// display: a box nobody can see would wait for ever.
void ShowErrorMessage(const std::string& caption, const std::string& text);

// The same with the warning icon.
void ShowWarningMessage(const std::string& caption, const std::string& text);

// Only the standard error line of ShowErrorMessage: for an end nobody may be watching (a signal
// from a logout or a service manager), which a box would hold up until someone closed it.
void PrintErrorMessage(const std::string& caption, const std::string& text);

// The text in lines of at most `columns` characters, broken at spaces; a word longer than that
// stands alone on its line, and the text's own line breaks stay.
std::string WrapMessageText(const std::string& text, size_t columns);

// Whether a box would be shown: SDL's running video driver shows windows, or, before SDL's
// video runs, SDL_VIDEODRIVER names no driver without a screen and DISPLAY or WAYLAND_DISPLAY
// is set.
bool MessageBoxesShown();

}  // namespace plat
