// Level files and the two-hex-digit cell codes they and the board dump use.
#pragma once
#include <string>

// Decodes the first two characters of `text` (either letter case; a non-hex character ends the
// number) into the item type, the enabled flag (+0x80) and the double flag (+0x40 on top).
int decodeCellCode(const char* text, bool* enabled, bool* isDouble);

// Item code <-> item type: 0x01-0x0A are types 1-10, 0x10-0x15 types 11-16, others none.
int cellCodeToType(unsigned code);
// A type outside 0-16 gives 0x30.
unsigned typeToCellCode(int type);
// The code in two lower-case hex digits ("0a" for type 10, "10" for type 11).
std::string typeToCodeString(int type);
