// Code page 1251, the program's 8-bit text encoding, to and from Unicode. Texts stay in the
// code page everywhere and are converted only where the GUI or the window title shows them.
#pragma once
#include <string>

namespace plat {

// A byte as a code point; bytes below 0x80 stand for themselves, the unassigned 0x98 gives U+FFFD.
char32_t Cp1251ToCodePoint(unsigned char byte);

// The byte of a code point; false (and *byte untouched) when the code page has none.
bool CodePointToCp1251(char32_t codePoint, unsigned char* byte);

// Whole texts. A code point without a byte becomes '?'; malformed UTF-8 reads as U+FFFD, so '?'.
std::u32string Cp1251ToUtf32(const std::string& text);
std::string Utf32ToCp1251(const std::u32string& text);
std::string Cp1251ToUtf8(const std::string& text);
std::string Utf8ToCp1251(const std::string& text);

}  // namespace plat
