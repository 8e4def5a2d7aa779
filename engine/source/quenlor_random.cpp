/*
 * One global state advances on each call; Random keeps bits 16 to 30 of it, and rand01 scales that
 * to 0..1.
 */
#include "quenlor_random.h"

namespace Quenlor {

namespace {
uint32_t g_state = 1;
}

int Random() {
  g_state = g_state * 214013u + 2531011u;
  return static_cast<int>((g_state >> 16) & 0x7FFFu);
}

double rand01() { return Random() / 32767.0; }

void SeedRandom(uint32_t seed) { g_state = seed; }

}  // namespace Quenlor
