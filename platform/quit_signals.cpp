/*
 * The handler only notes the first quit signal's number and sets a pending flag. The event pump
 * polls and clears the flag, while the first number stays for the rest of the run.
 */
#include "platform/quit_signals.h"

#include <signal.h>

#include <initializer_list>

namespace plat {

namespace {

volatile sig_atomic_t g_pending = 0;
volatile sig_atomic_t g_first = 0;

void OnQuitSignal(int number) {
  if (g_first == 0) g_first = number;
  g_pending = 1;
}

}  // namespace

void CatchQuitSignals() {
  for (const int number : {SIGHUP, SIGTERM, SIGINT}) {
    struct sigaction current {};
    if (sigaction(number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // System calls the signal interrupts are restarted instead of failing.
    action.sa_flags = SA_RESTART;
    sigaction(number, &action, nullptr);
  }
}

bool TakeQuitSignal() {
  if (!g_pending) return false;
  g_pending = 0;
  return true;
}

int QuitSignal() { return g_first; }

}  // namespace plat
