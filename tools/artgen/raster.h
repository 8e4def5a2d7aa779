// A small software rasteriser for generated game art: ARGB canvases, antialiased glyph shapes,
// gradients, text through FreeType, and the PNG, JPEG and DDS writers. Everything is
// deterministic: the same calls give the same bytes.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/pixel_format.h"

namespace raster {

// 0xAARRGGBB words, top row first.
struct Canvas {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  Canvas(int w, int h, uint32_t fill = 0);
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  // Draws `argb` over the pixel with its alpha scaled by `coverage` (0..1).
  void Blend(int x, int y, uint32_t argb, float coverage);
  // Copies `other` into this canvas with its top-left corner at (x, y), blending.
  void Paste(const Canvas& other, int x, int y);
};

uint32_t Lerp(uint32_t a, uint32_t b, float t);
uint32_t WithAlpha(uint32_t argb, float alphaScale);
uint32_t Brighter(uint32_t argb, float amount);  // towards white, 0..1

void FillRect(Canvas& c, int x0, int y0, int x1, int y1, uint32_t argb);  // [x0, x1) x [y0, y1), replaces
void VerticalGradient(Canvas& c, uint32_t top, uint32_t bottom);
// Border of `thickness` pixels inside the canvas edge, replacing.
void Border(Canvas& c, int thickness, uint32_t argb);
// From `centre` at the middle to `edge` at the rim of the inscribed ellipse and beyond.
void RadialGradient(Canvas& c, uint32_t centre, uint32_t edge);

enum class Shape {
  Disc, Ring, Star, Shell, Fish, Diamond, Triangle, Square, Hexagon, Drop, Moon, Plus,
  Crab, Heart, Snowflake, Chest, Arrow, Bubble, Spark, Urchin, Turtle, Ray, Gear, Link, Pearl, Cara, Anchor,
};
// Parses a shape name ("disc", "fish", ...); false when unknown.
bool ShapeFromName(const std::string& name, Shape& out);

// Where a shape stands: centre, half sizes and turn (radians), all in pixels of the canvas;
// mirrored left to right before it is turned.
struct Place {
  float cx = 0, cy = 0;
  float rx = 1, ry = 1;
  float angle = 0;
  bool mirror = false;
};
// Draws the shape filled with `fill`, its outline band with `edge`, 4 x 4 samples per pixel.
void DrawShape(Canvas& c, Shape shape, const Place& place, uint32_t fill, uint32_t edge, float alpha = 1.0f);

struct Point {
  float x, y;
};
// The points of a smooth curve through `points` (Catmull-Rom, `steps` pieces a span); a closed
// curve runs on from the last point back to the first.
std::vector<Point> SmoothCurve(const std::vector<Point>& points, bool closed, int steps = 8);
// The polygon filled with `fill` (even-odd), the band `edgeWidth` pixels wide inside its outline
// with `edge`; edges antialiased.
void FillPolygon(Canvas& c, const std::vector<Point>& points, uint32_t fill, uint32_t edge, float edgeWidth);
// A line through the points, `width` pixels wide with round ends, antialiased.
void StrokeLine(Canvas& c, const std::vector<Point>& points, float width, uint32_t argb);
// A vertical gradient over [x0, x1) x [y0, y1), blended over what is there.
void GradientRect(Canvas& c, int x0, int y0, int x1, int y1, uint32_t top, uint32_t bottom);

// A fixed-seed generator: the same seed always scatters the same way.
class Random {
 public:
  explicit Random(const std::string& seed);
  float Next();  // 0..1

 private:
  uint64_t state = 0xCBF29CE484222325ull;
};

// Text through FreeType. A missing font file makes Load answer false.
class Font {
 public:
  Font();
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  bool Load(const std::string& path);
  // Draws one line centred on (cx, cy) at `pixelHeight`, shrunk until it fits `maxWidth`.
  void DrawCentred(Canvas& c, const std::string& text, float cx, float cy, int pixelHeight, int maxWidth,
                   uint32_t argb) const;
  // Width in pixels of the text at that height.
  int Measure(const std::string& text, int pixelHeight) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl;
};

// Writers; false when the file cannot be written.
bool WritePng(const std::string& path, const Canvas& c);
bool WriteJpeg(const std::string& path, const Canvas& c, int quality = 92);
// One level in the format: DXT1 (no alpha), DXT5 or A8R8G8B8.
bool WriteDds(const std::string& path, const Canvas& c, plat::PixelFormat format);
bool WriteText(const std::string& path, const std::string& text);

}  // namespace raster
