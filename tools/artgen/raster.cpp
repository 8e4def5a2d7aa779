/*
 * Software rasterising for generated art, on pixels stored as 0xAARRGGBB words. Most drawing calls
 * reach the canvas through Canvas::Blend with a coverage fraction: DrawShape, FillPolygon,
 * StrokeLine, GradientRect, the glyph drawing and Paste. FillRect, Border and the two full-canvas
 * gradients overwrite pixels directly instead. Shapes are tested in a unit square by Inside, and
 * DrawShape maps each pixel's subsamples into that square. Polygons and strokes instead measure
 * the distance to their segments and turn it into coverage. Font wraps a FreeType library and face
 * whose pixel size is shared state set by every Measure or draw. The writers reorder the pixels
 * for stb or the DDS writer and save them through WriteText.
 */
#include "raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>

#include "dds_writer.h"

namespace raster {

namespace {

constexpr float kPi = 3.14159265358979f;

// Extracts the 8-bit channel at `shift`: 24 is alpha, 16 red, 8 green and 0 blue.
int Channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

// Clamps each channel to 0..255 before packing, so a mixed value that rounds past 255 or below 0
// cannot spill into the neighbouring channel's bits.
uint32_t Pack(int a, int r, int g, int b) {
  auto clamp = [](int v) { return static_cast<uint32_t>(std::min(255, std::max(0, v))); };
  return clamp(a) << 24 | clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}

// Even-odd ray cast: each edge whose ends straddle y and whose crossing lies right of x toggles
// `inside`. The straddle test guarantees poly[j].y differs from poly[i].y, so the division never
// has a zero divisor. The strict `>` on both ends counts a vertex lying exactly at height y once.
bool InPolygon(const std::vector<Point>& poly, float x, float y) {
  bool inside = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    if ((poly[i].y > y) != (poly[j].y > y) &&
        x < (poly[j].x - poly[i].x) * (y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
      inside = !inside;
  }
  return inside;
}

// Alternates outer and inner radii over 2*points vertices, each pi/points apart, starting at angle
// turn - pi/2. For example, 5 points give 10 vertices 36 degrees apart. With equal radii it is a
// regular polygon of 2*points corners, which is how the hexagon gets six corners from 3 points.
std::vector<Point> StarPolygon(int points, float outer, float inner, float turn) {
  std::vector<Point> poly;
  for (int i = 0; i < points * 2; ++i) {
    float r = i % 2 == 0 ? outer : inner;
    float a = turn + kPi * static_cast<float>(i) / points - kPi / 2;
    poly.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return poly;
}

// Normalised ellipse test; rx and ry must be nonzero, and points on the rim count as inside.
bool InEllipse(float u, float v, float cx, float cy, float rx, float ry) {
  float du = (u - cx) / rx, dv = (v - cy) / ry;
  return du * du + dv * dv <= 1.0f;
}

// Unit-square shapes: u to the right, v upwards, both -1..1.
bool Inside(Shape shape, float u, float v) {
  // Each polygon is built once, on the first call, and reused for every later test.
  static const std::vector<Point> star = StarPolygon(5, 1.0f, 0.45f, 0);
  static const std::vector<Point> spark = StarPolygon(8, 1.0f, 0.25f, 0);
  static const std::vector<Point> urchin = StarPolygon(14, 1.0f, 0.55f, 0);
  static const std::vector<Point> gear = StarPolygon(10, 1.0f, 0.78f, 0);
  static const std::vector<Point> diamond = {{0, 1}, {0.7f, 0}, {0, -1}, {-0.7f, 0}};
  static const std::vector<Point> triangle = {{0, 0.95f}, {0.9f, -0.75f}, {-0.9f, -0.75f}};
  static const std::vector<Point> hexagon = StarPolygon(3, 0.95f, 0.95f, kPi / 6);
  static const std::vector<Point> arrow = {{-1, 1}, {-1, -0.45f}, {-0.62f, -0.1f}, {-0.35f, -0.8f},
                                        {-0.12f, -0.7f}, {-0.4f, -0.02f}, {0.15f, 0.02f}};
  static const std::vector<Point> ray = {{0, 0.6f}, {1, 0}, {0.1f, -0.35f}, {0.03f, -1}, {-0.03f, -1},
                                      {-0.1f, -0.35f}, {-1, 0}};
  // Distance from the centre, used by the round shapes.
  const float r = std::sqrt(u * u + v * v);
  switch (shape) {
    case Shape::Disc: return r <= 1.0f;
    case Shape::Ring: return r <= 1.0f && r >= 0.62f;
    case Shape::Star: return InPolygon(star, u, v);
    case Shape::Shell: {
      // Upper fan above v=-0.35, radius 0.95. |sin(7a)| is near zero at angles that are multiples
      // of pi/7, so thin radial gaps are cut beyond r 0.3. Below the fan is the hinge block, |u|
      // <= 0.3 down to v=-0.75.
      if (v >= -0.35f && r <= 0.95f) {
        // ridges fan out from the hinge
        float a = std::atan2(v + 0.35f, u);
        float ridge = std::fabs(std::sin(a * 7.0f));
        return !(ridge < 0.12f && r > 0.3f);
      }
      return std::fabs(u) <= 0.3f && v < -0.35f && v >= -0.75f;
    }
    case Shape::Fish: {
      // Body ellipse with a small eye disc punched out. The tail is a wedge whose half height
      // grows with u-0.4; at u=0.9 it allows |v| <= 0.5.
      if (InEllipse(u, v, -0.15f, 0, 0.65f, 0.45f)) return !InEllipse(u, v, -0.5f, 0.1f, 0.08f, 0.08f);
      return u >= 0.4f && u <= 1.0f && std::fabs(v) <= (u - 0.4f) * 1.0f;
    }
    case Shape::Diamond: return InPolygon(diamond, u, v);
    case Shape::Triangle: return InPolygon(triangle, u, v);
    case Shape::Square: {
      // Rounded square: distance outside an inner square of half side 0.55, with corners of radius
      // 0.3, so the flat sides reach 0.85.
      float du = std::max(0.0f, std::fabs(u) - 0.55f), dv = std::max(0.0f, std::fabs(v) - 0.55f);
      return du * du + dv * dv <= 0.3f * 0.3f;
    }
    case Shape::Hexagon: return InPolygon(hexagon, u, v);
    // A circle of radius 0.62 centred at v=-0.3, plus a cone narrowing linearly to a point at v=1.
    // The cone's half width is 0.62 at v=-0.3 and 0.31 at v=0.35.
    case Shape::Drop: return InEllipse(u, v, 0, -0.3f, 0.62f, 0.62f) || (v >= -0.3f && v <= 1.0f &&
                                                                          std::fabs(u) <= 0.62f * (1.0f - (v + 0.3f) / 1.3f));
    // The unit disc minus an offset circle, leaving a crescent on the lower left.
    case Shape::Moon: return r <= 1.0f && !InEllipse(u, v, 0.45f, 0.25f, 0.8f, 0.8f);
    case Shape::Plus: return (std::fabs(u) <= 0.3f && std::fabs(v) <= 0.95f) || (std::fabs(v) <= 0.3f && std::fabs(u) <= 0.95f);
    case Shape::Crab: {
      if (InEllipse(u, v, 0, -0.15f, 0.62f, 0.42f)) return true;
      // Claws are two ellipses. Each has a notch ellipse at the claw's own side, because copysign
      // takes ±0.72 from the sign of u.
      if (InEllipse(u, v, -0.72f, 0.55f, 0.24f, 0.3f) || InEllipse(u, v, 0.72f, 0.55f, 0.24f, 0.3f))
        return !InEllipse(u, v, std::copysign(0.72f, u), 0.8f, 0.1f, 0.14f);
      // legs
      for (float ly : {-0.35f, -0.55f, -0.75f})
        if (std::fabs(std::fabs(u) - 0.78f) < 0.2f && std::fabs(v - ly + (std::fabs(u) - 0.6f) * 0.4f) < 0.05f) return true;
      // After the legs (thin bands near |u|=0.78 slanting as |u| grows past 0.6) come two eye
      // stalks at |u|≈0.45 between v 0.15 and 0.45.
      return std::fabs(std::fabs(u) - 0.45f) < 0.06f && v > 0.15f && v < 0.45f;
    }
    case Shape::Heart: {
      // Implicit heart (x²+y²-1)³ - x²y³ <= 0. It is scaled by 1.25 and shifted so the curve fits
      // inside the unit square.
      float x = u * 1.25f, y = v * 1.25f + 0.25f;
      float a = x * x + y * y - 1.0f;
      return a * a * a - x * x * y * y * y <= 0.0f;
    }
    case Shape::Snowflake: {
      if (r <= 0.22f) return true;
      if (r > 1.0f) return false;
      // Six arms 60 degrees apart. `along` and `across` rotate (u, v) into each arm's frame, and
      // along > 0 keeps only that arm's own half-line. The twigs follow |across| ≈ along-0.45, two
      // diagonals leaving each arm between along 0.45 and 0.8.
      for (int k = 0; k < 6; ++k) {
        float a = kPi * k / 3.0f;
        float along = u * std::cos(a) + v * std::sin(a);
        float across = -u * std::sin(a) + v * std::cos(a);
        if (along > 0 && std::fabs(across) < 0.09f) return true;
        // side twigs
        if (along > 0.45f && along < 0.8f && std::fabs(std::fabs(across) - (along - 0.45f)) < 0.07f) return true;
      }
      return false;
    }
    case Shape::Chest: {
      bool box = std::fabs(u) <= 0.85f && v >= -0.75f && v <= 0.2f;
      bool lid = v > 0.2f && InEllipse(u, v, 0, 0.2f, 0.85f, 0.55f);
      bool lock = std::fabs(u) <= 0.12f && v >= -0.05f && v <= 0.3f;
      // The lock rectangle is cut out of both the box and the lid.
      return (box || lid) && !lock;
    }
    case Shape::Arrow: return InPolygon(arrow, u, v);
    // A thin outer ring from r 0.82 to 1 plus a small highlight ellipse inside it.
    case Shape::Bubble: return r <= 1.0f && (r >= 0.82f || InEllipse(u, v, -0.35f, 0.4f, 0.2f, 0.14f));
    case Shape::Spark: return InPolygon(spark, u, v);
    case Shape::Urchin: return InPolygon(urchin, u, v);
    case Shape::Turtle: {
      // Shell, head above it, then four flippers placed at the four sign combinations.
      if (InEllipse(u, v, 0, 0, 0.55f, 0.65f)) return true;
      if (InEllipse(u, v, 0, 0.8f, 0.2f, 0.2f)) return true;
      for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f})
          if (InEllipse(u, v, sx * 0.6f, sy * 0.45f, 0.25f, 0.14f)) return true;
      return false;
    }
    case Shape::Ray: return InPolygon(ray, u, v);
    // Tooth polygon with an axle hole of radius 0.3 removed.
    case Shape::Gear: return InPolygon(gear, u, v) && r >= 0.3f;
    // An elliptic ring: the outer ellipse minus a narrower inner one.
    case Shape::Link: return InEllipse(u, v, 0, 0, 0.55f, 1.0f) && !InEllipse(u, v, 0, 0, 0.3f, 0.72f);
    case Shape::Anchor: {
      // ring, shank, stock and the curved arms with their flukes
      if (InEllipse(u, v, 0, 0.8f, 0.2f, 0.2f) && !InEllipse(u, v, 0, 0.8f, 0.1f, 0.1f)) return true;
      if (std::fabs(u) <= 0.09f && v >= -0.85f && v <= 0.62f) return true;
      if (std::fabs(v - 0.42f) <= 0.07f && std::fabs(u) <= 0.45f) return true;
      // Arms: the lower half of an elliptic ring. The next test adds flukes at |u|≈0.775 whose
      // half width -v*0.5 grows as v falls to -0.35.
      if (v <= -0.2f && InEllipse(u, v, 0, -0.2f, 0.85f, 0.75f) && !InEllipse(u, v, 0, -0.2f, 0.7f, 0.6f)) return true;
      return v >= -0.35f && v <= 0.0f && std::fabs(std::fabs(u) - 0.775f) <= -v * 0.5f;
    }
    // A disc of radius 0.7 plus a crescent of shell below v=-0.2.
    case Shape::Pearl: return r <= 0.7f || (v < -0.2f && InEllipse(u, v, 0, -0.35f, 1.0f, 0.55f) && !InEllipse(u, v, 0, -0.1f, 0.95f, 0.5f));
    case Shape::Cara: {
      // a squid: mantle and tentacles
      if (InEllipse(u, v, 0, 0.3f, 0.45f, 0.7f)) return true;
      // Five tentacles at u = 0.16k, each waved sideways by 0.06·sin(8v) and running from v=-0.2
      // down to -1.
      for (int k = -2; k <= 2; ++k) {
        float x = 0.16f * k + 0.06f * std::sin(v * 8.0f);
        if (std::fabs(u - x) < 0.05f && v < -0.2f && v > -1.0f) return true;
      }
      return false;
    }
  }
  // Every enumerator returns inside the switch; this is reached only by a value outside the enum.
  return false;
}

// Lookup table behind ShapeFromName, built once. Keys are lower case and matched exactly.
const std::map<std::string, Shape>& ShapeNames() {
  static const std::map<std::string, Shape> names = {
      {"disc", Shape::Disc},       {"ring", Shape::Ring},         {"star", Shape::Star},
      {"shell", Shape::Shell},     {"fish", Shape::Fish},         {"diamond", Shape::Diamond},
      {"triangle", Shape::Triangle}, {"square", Shape::Square},   {"hexagon", Shape::Hexagon},
      {"drop", Shape::Drop},       {"moon", Shape::Moon},         {"plus", Shape::Plus},
      {"crab", Shape::Crab},       {"heart", Shape::Heart},       {"snowflake", Shape::Snowflake},
      {"chest", Shape::Chest},     {"arrow", Shape::Arrow},       {"bubble", Shape::Bubble},
      {"spark", Shape::Spark},     {"urchin", Shape::Urchin},     {"turtle", Shape::Turtle},
      {"ray", Shape::Ray},         {"gear", Shape::Gear},         {"link", Shape::Link},
      {"pearl", Shape::Pearl},     {"cara", Shape::Cara},         {"anchor", Shape::Anchor},
  };
  return names;
}

}  // namespace

// Every pixel starts as `fill`. The count is multiplied in size_t, since w is converted before the
// product.
Canvas::Canvas(int w, int h, uint32_t fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}

// Source-over compositing on non-premultiplied colours. Source alpha sa is A/255 times coverage,
// capped at 1, and output alpha oa is sa + da(1-sa). Each colour is the alpha-weighted mix divided
// by oa. Example: half-covered opaque red over opaque blue gives sa 0.5 and oa 1, with red and
// blue both 128. Off-canvas pixels and zero coverage are ignored.
void Canvas::Blend(int x, int y, uint32_t argb, float coverage) {
  if (x < 0 || y < 0 || x >= width || y >= height || coverage <= 0.0f) return;
  uint32_t& dst = pixels[static_cast<size_t>(y) * width + x];
  float sa = Channel(argb, 24) / 255.0f * std::min(coverage, 1.0f);
  float da = Channel(dst, 24) / 255.0f;
  float oa = sa + da * (1.0f - sa);
  // Both alphas are zero: store transparent black instead of dividing by zero.
  if (oa <= 0.0f) {
    dst = 0;
    return;
  }
  auto mix = [&](int shift) {
    float s = static_cast<float>(Channel(argb, shift)), d = static_cast<float>(Channel(dst, shift));
    return static_cast<int>(std::lround((s * sa + d * da * (1.0f - sa)) / oa));
  };
  dst = Pack(static_cast<int>(std::lround(oa * 255.0f)), mix(16), mix(8), mix(0));
}

// Blends at full coverage, so the pasted pixels' own alpha decides; parts off this canvas are
// dropped by Blend.
void Canvas::Paste(const Canvas& other, int x, int y) {
  for (int j = 0; j < other.height; ++j)
    for (int i = 0; i < other.width; ++i) Blend(x + i, y + j, other.At(i, j), 1.0f);
}

// Per-channel linear mix, alpha included. t is not clamped; Pack clamps any overshoot. Halfway
// between 0x00 and 0xFF gives 127.5, rounded to 128.
uint32_t Lerp(uint32_t a, uint32_t b, float t) {
  auto mix = [&](int shift) {
    return static_cast<int>(std::lround(Channel(a, shift) + (Channel(b, shift) - Channel(a, shift)) * t));
  };
  return Pack(mix(24), mix(16), mix(8), mix(0));
}

// Scales only alpha, with alphaScale clamped to 0..1.
uint32_t WithAlpha(uint32_t argb, float alphaScale) {
  return Pack(static_cast<int>(std::lround(Channel(argb, 24) * std::max(0.0f, std::min(1.0f, alphaScale)))),
              Channel(argb, 16), Channel(argb, 8), Channel(argb, 0));
}

// Moves RGB towards white by `amount` but restores the original alpha, which the Lerp alone would
// also pull towards 255.
uint32_t Brighter(uint32_t argb, float amount) {
  return (Lerp(argb, 0xFFFFFFFFu, amount) & 0x00FFFFFFu) | (argb & 0xFF000000u);
}

// Clips to the canvas, then overwrites without blending; an empty or inverted range draws nothing.
void FillRect(Canvas& c, int x0, int y0, int x1, int y1, uint32_t argb) {
  x0 = std::max(0, x0), y0 = std::max(0, y0), x1 = std::min(c.width, x1), y1 = std::min(c.height, y1);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) c.pixels[static_cast<size_t>(y) * c.width + x] = argb;
}

// Row y takes t = y/(height-1), so the first row is exactly `top` and the last exactly `bottom`; a
// one-row canvas is all `top`.
void VerticalGradient(Canvas& c, uint32_t top, uint32_t bottom) {
  for (int y = 0; y < c.height; ++y) {
    uint32_t colour = Lerp(top, bottom, c.height > 1 ? static_cast<float>(y) / (c.height - 1) : 0.0f);
    FillRect(c, 0, y, c.width, y + 1, colour);
  }
}

// Four overwriting strips; the corners are written twice with the same colour. A thickness past
// half the size fills the whole canvas.
void Border(Canvas& c, int t, uint32_t argb) {
  FillRect(c, 0, 0, c.width, t, argb);
  FillRect(c, 0, c.height - t, c.width, c.height, argb);
  FillRect(c, 0, 0, t, c.height, argb);
  FillRect(c, c.width - t, 0, c.width, c.height, argb);
}

void RadialGradient(Canvas& c, uint32_t centre, uint32_t edge) {
  const float hx = c.width / 2.0f, hy = c.height / 2.0f;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      float du = (x + 0.5f - hx) / hx, dv = (y + 0.5f - hy) / hy;
      float t = std::min(1.0f, std::sqrt(du * du + dv * dv));
      c.pixels[static_cast<size_t>(y) * c.width + x] = Lerp(centre, edge, t * t * (3.0f - 2.0f * t));
    }
}

// Leaves `out` untouched when the name is unknown.
bool ShapeFromName(const std::string& name, Shape& out) {
  auto it = ShapeNames().find(name);
  if (it == ShapeNames().end()) return false;
  out = it->second;
  return true;
}

// Scans a square reaching 1.5 times the larger half size, wide enough for a turned shape's
// corners. Each pixel takes 4x4 subsamples. Each subsample is translated, rotated by the angle,
// divided by the half sizes, flipped in v, then mirrored in u. A sample inside the shape is fill
// if it stays inside when scaled up by `band`, else edge, so the outline is the shape's outer rim.
void DrawShape(Canvas& c, Shape shape, const Place& p, uint32_t fill, uint32_t edge, float alpha) {
  if (p.rx <= 0.0f || p.ry <= 0.0f || alpha <= 0.0f) return;
  const float reach = std::max(p.rx, p.ry) * 1.5f;
  const int x0 = std::max(0, static_cast<int>(std::floor(p.cx - reach)));
  const int x1 = std::min(c.width, static_cast<int>(std::ceil(p.cx + reach)));
  const int y0 = std::max(0, static_cast<int>(std::floor(p.cy - reach)));
  const int y1 = std::min(c.height, static_cast<int>(std::ceil(p.cy + reach)));
  const float cs = std::cos(p.angle), sn = std::sin(p.angle);
  constexpr int kSamples = 4;
  // The outline band: inside the shape, outside the shape grown by this factor.
  const float band = 1.0f + std::min(0.35f, 2.5f / std::min(p.rx, p.ry));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      int fillHits = 0, edgeHits = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          float px = x + (sx + 0.5f) / kSamples - p.cx;
          float py = y + (sy + 0.5f) / kSamples - p.cy;
          // canvas y grows downwards; shapes have v upwards
          float u = (px * cs + py * sn) / p.rx;
          float v = -(-px * sn + py * cs) / p.ry;
          if (p.mirror) u = -u;
          if (!Inside(shape, u, v)) continue;
          if (Inside(shape, u * band, v * band)) ++fillHits;
          else ++edgeHits;
        }
      const float n = kSamples * kSamples;
      // Fill is blended first and edge over it, each with alpha times its share of the 16 samples.
      if (fillHits) c.Blend(x, y, fill, alpha * fillHits / n);
      if (edgeHits) c.Blend(x, y, edge, alpha * edgeHits / n);
    }
  }
}

namespace {

// Projects p onto the segment, clamping t to 0..1 so points past an end measure to that end. A
// zero-length segment measures to a.
float SegmentDistance(const Point& p, const Point& a, const Point& b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float length2 = dx * dx + dy * dy;
  float t = length2 > 0.0f ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0f;
  t = std::max(0.0f, std::min(1.0f, t));
  const float ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
  return std::sqrt(ex * ex + ey * ey);
}

// The pixels [x0, x1) x [y0, y1) around the points grown by `margin`, cut to the canvas.
void Bounds(const Canvas& c, const std::vector<Point>& points, float margin, int& x0, int& y0, int& x1, int& y1) {
  // Callers pass at least one point. The +1 on the high side keeps the pixel holding the highest
  // coordinate inside the exclusive range.
  float minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
  for (const Point& p : points) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  x0 = std::max(0, static_cast<int>(std::floor(minX - margin)));
  y0 = std::max(0, static_cast<int>(std::floor(minY - margin)));
  x1 = std::min(c.width, static_cast<int>(std::ceil(maxX + margin)) + 1);
  y1 = std::min(c.height, static_cast<int>(std::ceil(maxY + margin)) + 1);
}

float Clamp01(float v) { return std::max(0.0f, std::min(1.0f, v)); }

}  // namespace

// Uniform Catmull-Rom. Each span from points[i] to points[i+1] takes its tangents from neighbours
// i-1 and i+2, sampled at t = s/steps. Closed curves wrap indices; open ones repeat the end
// points, and the last point is appended because t=1 is never sampled. Fewer than 3 points, or
// steps < 1, return the input unchanged. Example: 4 open points with 8 steps give 3 spans, 24
// samples and 25 points.
std::vector<Point> SmoothCurve(const std::vector<Point>& points, bool closed, int steps) {
  const size_t n = points.size();
  if (n < 3 || steps < 1) return points;
  auto at = [&](long i) {
    // Adding n after % turns the negative index i-1 at i=0 into n-1.
    if (closed) return points[static_cast<size_t>((i % static_cast<long>(n) + static_cast<long>(n)) % static_cast<long>(n))];
    return points[static_cast<size_t>(std::max(0L, std::min(static_cast<long>(n) - 1, i)))];
  };
  std::vector<Point> out;
  const long spans = closed ? static_cast<long>(n) : static_cast<long>(n) - 1;
  for (long i = 0; i < spans; ++i) {
    const Point p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    for (int s = 0; s < steps; ++s) {
      const float t = static_cast<float>(s) / steps, t2 = t * t, t3 = t2 * t;
      auto blend = [&](float a, float b, float c, float d) {
        // Catmull-Rom basis with tension 0.5; at t=0 it equals b, so each span starts on its
        // control point.
        return 0.5f * (2 * b + (c - a) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (3 * b - a - 3 * c + d) * t3);
      };
      out.push_back({blend(p0.x, p1.x, p2.x, p3.x), blend(p0.y, p1.y, p2.y, p3.y)});
    }
  }
  if (!closed) out.push_back(points.back());
  return out;
}

// For each pixel centre, takes the distance to the nearest edge, including the closing edge from
// the last point to the first. That distance is signed negative inside by the even-odd test.
// Coverage 0.5-d is 1 half a pixel inside and 0 half a pixel outside. The edge colour mixes in
// near the outline: with edgeWidth 2, d=-1 gives edgeMix 1 and d=-3 gives 0.
void FillPolygon(Canvas& c, const std::vector<Point>& points, uint32_t fill, uint32_t edge, float edgeWidth) {
  if (points.size() < 3) return;
  int x0, y0, x1, y1;
  Bounds(c, points, 1.0f, x0, y0, x1, y1);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const Point centre{x + 0.5f, y + 0.5f};
      float distance = SegmentDistance(centre, points.back(), points.front());
      for (size_t i = 1; i < points.size(); ++i) distance = std::min(distance, SegmentDistance(centre, points[i - 1], points[i]));
      // Signed: below 0 inside. Coverage falls from 1 to 0 across the pixel on the outline.
      const float d = InPolygon(points, centre.x, centre.y) ? -distance : distance;
      const float coverage = Clamp01(0.5f - d);
      if (coverage <= 0.0f) continue;
      const float edgeMix = edgeWidth > 0.0f ? Clamp01(edgeWidth + d + 0.5f) : 0.0f;
      c.Blend(x, y, Lerp(fill, edge, edgeMix), coverage);
    }
}

// Coverage comes from the distance to the nearest segment: full within width/2 - 0.5, fading to 0
// at width/2 + 0.5. Measuring to segment ends rounds the caps and joins. The starting distance to
// the first point alone makes a single point draw a round dot. Each pixel is blended once, so
// overlapping segments do not darken.
void StrokeLine(Canvas& c, const std::vector<Point>& points, float width, uint32_t argb) {
  if (points.empty() || width <= 0.0f) return;
  int x0, y0, x1, y1;
  Bounds(c, points, width / 2.0f + 1.0f, x0, y0, x1, y1);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const Point centre{x + 0.5f, y + 0.5f};
      float distance = SegmentDistance(centre, points.front(), points.front());
      for (size_t i = 1; i < points.size(); ++i) distance = std::min(distance, SegmentDistance(centre, points[i - 1], points[i]));
      const float coverage = Clamp01(width / 2.0f - distance + 0.5f);
      if (coverage > 0.0f) c.Blend(x, y, argb, coverage);
    }
}

// Blends rows at full coverage, so the colours' own alpha decides. t runs over the unclipped
// range, so a rect partly off the canvas keeps its gradient positions.
void GradientRect(Canvas& c, int x0, int y0, int x1, int y1, uint32_t top, uint32_t bottom) {
  for (int y = std::max(0, y0); y < std::min(c.height, y1); ++y) {
    const uint32_t colour = Lerp(top, bottom, y1 - y0 > 1 ? static_cast<float>(y - y0) / (y1 - y0 - 1) : 0.0f);
    for (int x = std::max(0, x0); x < std::min(c.width, x1); ++x) c.Blend(x, y, colour, 1.0f);
  }
}

Random::Random(const std::string& seed) {
  // Folds each seed byte into the state with an xor then a multiply, so different seeds start the
  // generator differently.
  for (unsigned char c : seed) state = (state ^ c) * 0x100000001B3ull;
}

float Random::Next() {
  // 64-bit linear congruential step, wrapping modulo 2^64. Bits 40..63 give a 24-bit integer
  // divided by 2^24, so results lie in [0, 1) and never reach 1.
  state = state * 6364136223846793005ull + 1442695040888963407ull;
  return static_cast<float>((state >> 40) & 0xFFFFFF) / static_cast<float>(0x1000000);
}

struct Font::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
};

Font::Font() : impl(new Impl) {}

Font::~Font() {
  // The face is released before the library that owns it.
  if (impl->face) FT_Done_Face(impl->face);
  if (impl->library) FT_Done_FreeType(impl->library);
}

// The library is created on the first Load only. A later Load releases the previous face first, so
// a failed Load does not fall back to the old face.
bool Font::Load(const std::string& path) {
  if (!impl->library && FT_Init_FreeType(&impl->library) != 0) return false;
  if (impl->face) {
    FT_Done_Face(impl->face);
    impl->face = nullptr;
  }
  return FT_New_Face(impl->library, path.c_str(), 0, &impl->face) == 0;
}

// Sums horizontal advances, given in 26.6 fixed point and shifted down to whole pixels, without
// kerning. Characters FreeType cannot load add nothing, and each byte is looked up on its own.
// Setting the pixel size here changes the shared face for any later draw.
int Font::Measure(const std::string& text, int pixelHeight) const {
  if (!impl->face) return 0;
  FT_Set_Pixel_Sizes(impl->face, 0, static_cast<FT_UInt>(pixelHeight));
  long width = 0;
  for (unsigned char ch : text) {
    if (FT_Load_Char(impl->face, ch, FT_LOAD_DEFAULT) != 0) continue;
    width += impl->face->glyph->advance.x >> 6;
  }
  return static_cast<int>(width);
}

void Font::DrawCentred(Canvas& c, const std::string& text, float cx, float cy, int pixelHeight, int maxWidth,
                       uint32_t argb) const {
  if (!impl->face || text.empty()) return;
  int size = pixelHeight;
  while (size > 6 && Measure(text, size) > maxWidth) --size;
  FT_Set_Pixel_Sizes(impl->face, 0, static_cast<FT_UInt>(size));
  const int width = Measure(text, size);
  // Re-sets the size before reading the metrics, which belong to the face's current size.
  FT_Set_Pixel_Sizes(impl->face, 0, static_cast<FT_UInt>(size));
  const FT_Size_Metrics& m = impl->face->size->metrics;
  // Metrics are 26.6 fixed point and descender is negative, so half their sum offsets the baseline
  // to centre the span from ascender to descender on cy. Example: ascender 20 and descender -6 put
  // the baseline 7 pixels below cy.
  const int ascender = static_cast<int>(m.ascender >> 6), descender = static_cast<int>(m.descender >> 6);
  int penX = static_cast<int>(std::lround(cx - width / 2.0f));
  const int baseline = static_cast<int>(std::lround(cy + (ascender + descender) / 2.0f));
  for (unsigned char ch : text) {
    if (FT_Load_Char(impl->face, ch, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot g = impl->face->glyph;
    const FT_Bitmap& bm = g->bitmap;
    for (unsigned row = 0; row < bm.rows; ++row)
      for (unsigned col = 0; col < bm.width; ++col) {
        const unsigned char cover = bm.buffer[row * static_cast<unsigned>(bm.pitch) + col];
        // bitmap_left and bitmap_top place the glyph bitmap against the pen and baseline; its rows
        // run downwards, `pitch` bytes apart.
        if (cover) c.Blend(penX + g->bitmap_left + static_cast<int>(col), baseline - g->bitmap_top + static_cast<int>(row),
                           argb, cover / 255.0f);
      }
    penX += static_cast<int>(g->advance.x >> 6);
  }
}

namespace {

// Reorders 0xAARRGGBB words into the R, G, B, A byte order stb expects.
std::vector<unsigned char> Rgba(const Canvas& c) {
  std::vector<unsigned char> rgba(c.pixels.size() * 4);
  for (size_t i = 0; i < c.pixels.size(); ++i) {
    uint32_t p = c.pixels[i];
    rgba[i * 4 + 0] = static_cast<unsigned char>(p >> 16);
    rgba[i * 4 + 1] = static_cast<unsigned char>(p >> 8);
    rgba[i * 4 + 2] = static_cast<unsigned char>(p);
    rgba[i * 4 + 3] = static_cast<unsigned char>(p >> 24);
  }
  return rgba;
}

// stb write callback: appends each chunk to the std::string passed as context.
void AppendBytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace

// Encodes to memory first, then writes the whole file in one step through WriteText.
bool WritePng(const std::string& path, const Canvas& c) {
  std::vector<unsigned char> rgba = Rgba(c);
  std::string bytes;
  if (!stbi_write_png_to_func(AppendBytes, &bytes, c.width, c.height, 4, rgba.data(), c.width * 4)) return false;
  return WriteText(path, bytes);
}

// Alpha is dropped, since only three channels are passed to the JPEG encoder.
bool WriteJpeg(const std::string& path, const Canvas& c, int quality) {
  std::vector<unsigned char> rgb(c.pixels.size() * 3);
  for (size_t i = 0; i < c.pixels.size(); ++i) {
    rgb[i * 3 + 0] = static_cast<unsigned char>(c.pixels[i] >> 16);
    rgb[i * 3 + 1] = static_cast<unsigned char>(c.pixels[i] >> 8);
    rgb[i * 3 + 2] = static_cast<unsigned char>(c.pixels[i]);
  }
  std::string bytes;
  if (!stbi_write_jpg_to_func(AppendBytes, &bytes, c.width, c.height, 3, rgb.data(), quality)) return false;
  return WriteText(path, bytes);
}

bool WriteDds(const std::string& path, const Canvas& c, plat::PixelFormat format) {
  // One mip level. An empty result from MakeDds is taken as failure.
  std::vector<uint8_t> bytes = ddswriter::MakeDds(c.pixels, static_cast<uint32_t>(c.width),
                                                  static_cast<uint32_t>(c.height), format, 1);
  if (bytes.empty()) return false;
  return WriteText(path, std::string(bytes.begin(), bytes.end()));
}

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  // The stream state after close reports open, write and flush failures together.
  return static_cast<bool>(out);
}

}  // namespace raster
