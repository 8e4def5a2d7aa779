// A TrueType font cut down to the characters a program can show. The GUI library keeps a glyph
// entry for every character a font maps (and measures each one when the font is made), and the
// font file lives in memory as long as the font: a font that maps only what the texts can hold
// costs a fraction of both.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace fontsubset {

// `font` with a character map of only the characters of `keep` it has, and the outlines of the
// glyphs none of them reaches (directly or as part of a composite) left empty. Glyph numbers,
// metrics, hinting and every other table stay as they were, so each kept character draws the
// same. False, with `error` saying why, for a file that is not a TrueType font it can read.
bool SubsetFont(const std::vector<uint8_t>& font, const std::vector<char32_t>& keep, std::vector<uint8_t>& out,
                std::string& error);

// The characters of the program's code page (every byte's character; the unassigned byte's
// replacement character too).
std::vector<char32_t> CodePageCharacters();

}  // namespace fontsubset
