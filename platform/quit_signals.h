// The signals that ask the program to end: SIGHUP (the terminal closed, the user logged out),
// SIGTERM (a logout, a service manager) and SIGINT (Ctrl+C). They are caught and noted, and the
// event pump turns each into a quit request, so the program ends through its clean shutdown.
#pragma once

namespace plat {

// Catches the three. Called before SDL starts its events: SDL then leaves them to us. A signal
// the process was started to ignore (a background job's Ctrl+C, nohup's hang-up) stays ignored.
void CatchQuitSignals();

// Whether one arrived since the last call.
bool TakeQuitSignal();

// The first of them that arrived in this process; 0 while none has. A quit it asked for may
// have nobody in front of the screen to answer a message box.
int QuitSignal();

}  // namespace plat
