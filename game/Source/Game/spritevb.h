// Sprite sheets (".map"): a texture, a frame rate, a frame size and the texture rectangle of
// every frame.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// One frame's texture rectangle, kept as (left u, right u, top v, bottom v).
struct SPRITE_FRAME {
  float uLeft, uRight, vTop, vBottom;
};

struct SPRITE_SHEET_DATA {
  std::string texture;
  int fps = 0;  // truncated from the file
  int frameWidth = 0;
  int frameHeight = 0;
  std::vector<SPRITE_FRAME> frames;
};

// Parses the text of a ".map" file. A frame count or frame rate below 1, a negative frame size,
// or fewer rectangles than the count make it answer false with the reason in `error`.
bool parseSpriteSheet(const char* data, size_t size, SPRITE_SHEET_DATA& out, std::string& error);
