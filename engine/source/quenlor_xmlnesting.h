// A guard for XML readers: the parser recurses once per element level, so a hostile file
// could exhaust the stack before it reports anything.
#pragma once
#include <cstddef>

// False when the elements of the text nest deeper than the limit. Conservative: it may count
// more depth than the parser would see, never less. Readers check this before parsing.
bool xmlNestingWithin(const char* text, size_t limit);
