// Small string helpers used by the loaders. None of them throws.
#pragma once
#include <string>

namespace Quenlor {

// Removes blanks, tabs and carriage returns (never line feeds): first from the right, then the left.
void Trim(std::string& text, bool left, bool right);

// Drive and directory of a path, the directory keeping its trailing separator ("levels\").
void GetFileDir(std::string& out, const char* path);

// Extension with its dot (".xml"), empty when the file name has none.
void GetFileExt(std::string& out, const char* path);

// Hexadecimal digits as sscanf "%x" reads them; *out is left alone when none parse.
unsigned HexStringToUInt(unsigned* out, const char* text);

// atoi: leading digits, 0 when there are none; a number past the int limits gives that limit.
int StringToInt(int* out, const char* text);

// Command-line numbers: the whole text must be one decimal number in range, else false.
bool ParseWholeLong(const char* text, long& value);

// Appends the byte as two lowercase hexadecimal digits.
void ByteToHex(std::string& out, const unsigned char* byte);

}  // namespace Quenlor
