/*
 * Reads the skip switch lazily from the environment once and caches it in an atomic;
 * SetDrawSkipsOn overrides whatever was or would be read.
 */
#include "draw_skips.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace plat {

namespace {

// -1 until the environment was read.
std::atomic<int> g_skips{-1};

}  // namespace

bool DrawSkipsOn() {
  int on = g_skips.load(std::memory_order_relaxed);
  if (on < 0) {
    const char* value = std::getenv("QUENLOR_NO_SKIPS");
    on = value && *value && std::strcmp(value, "0") != 0 ? 0 : 1;
    int unread = -1;
    // If another thread or SetDrawSkipsOn stored first, that value wins.
    if (!g_skips.compare_exchange_strong(unread, on)) on = unread;
  }
  return on != 0;
}

void SetDrawSkipsOn(bool on) { g_skips.store(on ? 1 : 0, std::memory_order_relaxed); }

}  // namespace plat
