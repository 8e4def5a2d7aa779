/*
 * Converts between the two-hex-digit cell codes and item types. decodeCellCode reads up to two hex
 * digits, takes off the double and enabled flag bits from the top, then maps the rest through
 * cellCodeToType. typeToCellCode and typeToCodeString go the other way for writing codes back out.
 */
#include "level.h"

#include <cctype>
#include <cstdio>

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

int decodeCellCode(const char* text, bool* enabled, bool* isDouble) {
  unsigned value = 0;
  // Reading stops after two characters, at a null text, at the terminator or at the first non-hex
  // character: "c3" gives 0xC3, "8" gives 8, "" gives 0.
  for (int i = 0; i < 2 && text && text[i]; ++i) {
    int digit = HexDigit(text[i]);
    if (digit < 0) break;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  bool dbl = false, on = false;
  // Worked example 0xC3: it is at least 0xC0, so it is double and becomes 0x83; that is at least
  // 0x80, so it is enabled and becomes 0x03, which is type 3. A double code is therefore always
  // enabled too.
  if (value >= 0xC0) {
    dbl = true;
    value -= 0x40;
  }
  if (value >= 0x80) {
    on = true;
    value -= 0x80;
  }
  if (enabled) *enabled = on;
  if (isDouble) *isDouble = dbl;
  return cellCodeToType(value);
}

int cellCodeToType(unsigned code) {
  if (code >= 0x01 && code <= 0x0A) return static_cast<int>(code);
  // Example: 0x12 gives 0x12 - 0x10 + 11 = 13.
  if (code >= 0x10 && code <= 0x15) return static_cast<int>(code - 0x10 + 11);
  return 0;
}

unsigned typeToCellCode(int type) {
  if (type >= 0 && type <= 10) return static_cast<unsigned>(type);
  if (type >= 11 && type <= 16) return static_cast<unsigned>(type - 11 + 0x10);
  // Type 0 gives 0x00. The 0x30 fallback decodes back to type 0 through cellCodeToType.
  return 0x30;
}

std::string typeToCodeString(int type) {
  char digits[8];
  // "%02x" pads to two lower-case digits, so type 10 gives "0a" and the fallback gives "30".
  std::snprintf(digits, sizeof(digits), "%02x", typeToCellCode(type));
  return digits;
}
