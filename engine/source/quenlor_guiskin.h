// The numbers of our GUI skin, checked before the GUI library reads it: the library takes any
// area, and a widget drawn far outside itself shows nothing, with no word in any log.
#pragma once
#include <string>

namespace Quenlor {

// Pixels beyond two screens (800 x 600) place a part of a widget where it is never seen.
constexpr double kMaxSkinPixels = 1600.0;
// A part of a widget larger than the widget, or left of it, is cut off.
constexpr double kMaxSkinScale = 1.0;
// The size a font file's "Font" takes when its own is no number above 0.
constexpr double kDefaultFontSize = 12.0;

// The looknfeel text to hand to the GUI library. Every "AbsoluteDim" value and "UnifiedDim"
// offset outside +-kMaxSkinPixels takes 0; every "UnifiedDim" scale outside +-kMaxSkinScale takes
// 1 for a width, height, right or bottom edge and 0 for the rest; a font file's "Font" size that
// is no number above 0 takes kDefaultFontSize; each with a WARN line naming the file. A text
// without such numbers, or one that does not parse, comes back unchanged.
std::string CheckSkinNumbers(const std::string& fileName, const std::string& text);

}  // namespace Quenlor
