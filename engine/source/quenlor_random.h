// The one random source of the program: the classic 15-bit linear congruential generator.
// Every use of a C-runtime style rand() goes through here, so tests can reseed it.
#pragma once
#include <cstdint>

namespace Quenlor {

constexpr int RANDOM_MAX = 32767;

// Next value in 0..RANDOM_MAX.
int Random();

// Random() / 32767.0: 0 to 1 inclusive.
double rand01();

// Restarts the sequence; seed 1 gives 41, 18467, 6334, ...
void SeedRandom(uint32_t seed);

}  // namespace Quenlor
