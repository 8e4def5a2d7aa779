/*
 * Reads the text of a sprite sheet into a header and a list of frame rectangles, and answers false
 * with a reason when the data does not fit.
 */
#include "spritevb.h"

#include <sstream>

bool parseSpriteSheet(const char* data, size_t size, SPRITE_SHEET_DATA& out, std::string& error) {
  // out is emptied first and the sheet is built aside, so a failed parse leaves out at its
  // defaults rather than half filled.
  out = SPRITE_SHEET_DATA();
  std::istringstream in(std::string(data, size));
  char separator = 0;
  long long count = 0;
  float fps = 0.0f;
  SPRITE_SHEET_DATA sheet;
  // The header is read as a separator character, count, separator, texture word, separator, rate,
  // separator, width and height; any non-space character passes as a separator.
  if (!(in >> separator >> count >> separator >> sheet.texture >> separator >> fps >> separator >>
        sheet.frameWidth >> sheet.frameHeight)) {
    error = "incomplete header";
    return false;
  }
  if (count < 1) {
    error = "frame count below 1";
    return false;
  }
  // The negated test also refuses NaN, and the upper cap keeps the int cast below in range.
  if (!(fps >= 1.0f) || fps > 1000000.0f) {
    error = "frame rate below 1";
    return false;
  }
  if (sheet.frameWidth < 0 || sheet.frameHeight < 0) {
    error = "negative frame size";
    return false;
  }
  // Truncated, so 29.97 becomes 29.
  sheet.fps = static_cast<int>(fps);
  // Rectangles are read as they come; the stated count reserves nothing.
  for (long long i = 0; i < count; ++i) {
    float left, top, right, bottom;
    if (!(in >> left >> top >> right >> bottom)) {
      error = "fewer rectangles than frames";
      return false;
    }
    // The file gives left, top, right, bottom; the frame keeps both u values first, then both v
    // values.
    sheet.frames.push_back(SPRITE_FRAME{left, right, top, bottom});
  }
  out = std::move(sheet);
  return true;
}
