// What of the GUI stands over the play screen. A click that a window takes, and the screen under
// a dialog or a message, belong to the GUI: the board, its tooltips and the hints keep out.
#pragma once

// A window of the GUI sheet, not the sheet itself, takes a click at the pixel (a button, a
// message, a dialog's overlay). Windows that let the mouse through do not count.
bool isGuiWindowAt(float x, float y);

// A dialog of the dialog manager is on screen.
bool isDialogShown();
