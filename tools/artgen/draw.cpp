#include "draw.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "layout.h"

namespace artgen {

namespace {

constexpr float kPi = 3.14159265358979f;

// Seeded by the recipe's name: the same recipe always scatters the same way.
using raster::Random;

// How a frame of a sequence differs from the still picture.
struct FrameLook {
  float scale = 1.0f;
  float alpha = 1.0f;
  float angle = 0.0f;
  float dx = 0.0f, dy = 0.0f;  // fractions of the frame size
  float t = 0.0f;              // 0..1 through the segment
};

FrameLook Look(const std::string& anim, int frame, int count) {
  FrameLook look;
  const float linear = count > 1 ? static_cast<float>(frame) / (count - 1) : 1.0f;
  const float cyclic = static_cast<float>(frame) / count;
  look.t = linear;
  if (anim == "pulse") look.scale = 1.0f - 0.1f * (1.0f - std::cos(2 * kPi * cyclic)) / 2;
  else if (anim == "bob") look.dy = 0.06f * std::sin(2 * kPi * cyclic);
  else if (anim == "grow") look.scale = 0.25f + 0.75f * linear;
  else if (anim == "shrink") look.scale = 1.0f - 0.85f * linear, look.alpha = 1.0f - 0.7f * linear;
  else if (anim == "fade") look.alpha = 1.0f - 0.9f * linear;
  else if (anim == "appear") look.alpha = 0.15f + 0.85f * linear, look.scale = 0.6f + 0.4f * linear;
  else if (anim == "spin") look.angle = 2 * kPi * cyclic;
  else if (anim == "move") look.dx = (linear - 0.5f) * 0.4f;
  else if (anim == "blink") look.alpha = frame % 2 ? 0.45f : 1.0f;
  else if (anim == "burst") look.scale = 0.3f + 0.9f * linear, look.alpha = 1.0f - 0.85f * linear;
  else if (anim == "wobble") look.scale = 1.0f + 0.06f * std::sin(2 * kPi * cyclic), look.angle = 0.15f * std::sin(2 * kPi * cyclic);
  return look;
}

// The animation of frame `frame` from "kind:count,kind:count" (or one kind for every frame).
FrameLook SegmentLook(const std::string& spec, int frame, int frames) {
  std::istringstream list(spec);
  std::string part;
  int base = 0;
  while (std::getline(list, part, ',')) {
    size_t colon = part.find(':');
    const std::string kind = part.substr(0, colon);
    const int count = colon == std::string::npos ? frames - base : std::atoi(part.c_str() + colon + 1);
    if (frame < base + count) return Look(kind, frame - base, count);
    base += count;
  }
  return Look("none", 0, 1);
}

void DrawBackdrop(raster::Canvas& c, const Recipe& r, const raster::Font& font) {
  raster::VerticalGradient(c, r.Colour(0, 0xFF103050), r.Colour(1, 0xFF002040));
  // Bubbles and light rays in the middle only: the corner fields stay flat.
  const int corner = std::atoi(r.Option("corner", "0").c_str());
  Random random(r.name);
  const uint32_t deco = r.Colour(4, 0x60FFFFFF);
  for (int i = 0; i < 24; ++i) {
    raster::Place p;
    p.rx = p.ry = 4.0f + random.Next() * c.height * 0.03f;
    p.cx = corner + p.rx * 1.6f + random.Next() * (c.width - 2 * corner - p.rx * 3.2f);
    p.cy = p.rx * 1.6f + random.Next() * (c.height - p.rx * 3.2f);
    raster::DrawShape(c, raster::Shape::Bubble, p, raster::WithAlpha(deco, 0.5f), deco);
  }
  if (corner > 0) {
    // Each corner a quarter medallion: a field of one flat colour (the start test probes it)
    // inside a gold rim with pearls, a shell on the rim's middle.
    const uint32_t flat = r.Colour(2, 0xFF000000);
    const uint32_t gold = raster::Lerp(r.Colour(3, 0xFFFFFFFF), 0xFF806020, 0.45f);
    const float radius = corner * 1.15f;
    const float xs[2] = {0.0f, static_cast<float>(c.width)}, ys[2] = {0.0f, static_cast<float>(c.height)};
    for (float x : xs)
      for (float y : ys) {
        raster::Place p;
        p.cx = x, p.cy = y;
        p.rx = p.ry = radius + 6.0f;
        raster::DrawShape(c, raster::Shape::Ring, p, raster::Brighter(gold, 0.15f), gold);
        p.rx = p.ry = radius;
        raster::DrawShape(c, raster::Shape::Disc, p, flat, raster::Lerp(gold, flat, 0.5f));
        // Pearls along the rim, from one edge of the screen to the other.
        const float sx = x > 0 ? -1.0f : 1.0f, sy = y > 0 ? -1.0f : 1.0f;
        for (int k = 0; k <= 6; ++k) {
          const float a = 1.5707964f * (k + 0.5f) / 7.0f;
          raster::Place pearl;
          pearl.cx = x + sx * (radius + 3.0f) * std::cos(a);
          pearl.cy = y + sy * (radius + 3.0f) * std::sin(a);
          pearl.rx = pearl.ry = 4.5f;
          raster::DrawShape(c, raster::Shape::Disc, pearl, 0xFFF4ECDC, 0xFF9A8A70);
        }
        raster::Place shell;
        shell.cx = x + sx * (radius + 3.0f) * 0.7071f;
        shell.cy = y + sy * (radius + 3.0f) * 0.7071f;
        shell.rx = shell.ry = 15.0f;
        // The hinge towards the screen's corner.
        shell.angle = std::atan2(sx, -sy);
        raster::DrawShape(c, raster::Shape::Shell, shell, raster::Brighter(gold, 0.35f), gold);
      }
  }
  const int textRow = std::atoi(r.Option("texty", std::to_string(c.height / 2)).c_str());
  const int textHeight = std::atoi(r.Option("textsize", std::to_string(c.height / 8)).c_str());
  font.DrawCentred(c, r.caption, c.width / 2.0f + 2, textRow + 2.0f, textHeight, c.width - 2 * corner - 20, 0x80000000u);
  font.DrawCentred(c, r.caption, c.width / 2.0f, static_cast<float>(textRow), textHeight, c.width - 2 * corner - 20,
                   r.Colour(3, 0xFFFFFFFF));
}

// "right=N" and "bottom=N" leave that many columns and rows clear: a picture whose place is
// fixed can keep clear of what stands beside it, or centre itself on a text placed over it.
void DrawPlate(raster::Canvas& out, const Recipe& r, const raster::Font& font, bool gradient) {
  const int right = std::max(0, std::min(out.width - 1, std::atoi(r.Option("right", "0").c_str())));
  const int bottom = std::max(0, std::min(out.height - 1, std::atoi(r.Option("bottom", "0").c_str())));
  raster::Canvas c(out.width - right, out.height - bottom, 0);
  int border = 0;
  if (gradient) raster::VerticalGradient(c, r.Colour(0, 0xFF305070), r.Colour(1, 0xFF102030));
  else {
    raster::FillRect(c, 0, 0, c.width, c.height, r.Colour(0, 0xFF305070));
    border = std::atoi(r.Option("edge", std::to_string(std::max(1, std::min(c.width, c.height) / 24))).c_str());
    raster::Border(c, border, r.Colour(1, 0xFFE0C070));
  }
  const int textHeight = std::atoi(r.Option("textsize", std::to_string(std::min(c.height / 3, 48))).c_str());
  // Dialog backgrounds keep their caption above the widgets laid over them.
  const int textRow = std::atoi(r.Option("texty", std::to_string(c.height / 2)).c_str());
  font.DrawCentred(c, r.caption, c.width / 2.0f, static_cast<float>(textRow), textHeight, c.width - 2 * border - 12,
                   r.Colour(2, 0xFFFFFFFF));
  out.Paste(c, 0, 0);
}

void DrawDigits(raster::Canvas& c, const Recipe& r, const raster::Font& font) {
  raster::FillRect(c, 0, 0, c.width, c.height, r.Colour(1, 0x00000000));
  const float cell = c.height / 10.0f;
  for (int digit = 0; digit < 10; ++digit) {
    // 9 at the top, 0 at the bottom
    const float cy = (9 - digit) * cell + cell / 2;
    font.DrawCentred(c, std::string(1, static_cast<char>('0' + digit)), c.width / 2.0f, cy,
                     static_cast<int>(cell * 0.8f), c.width, r.Colour(0, 0xFFFFFFFF));
  }
}

// Per pixel with 4 x 4 samples: `inside` (u, v from -1 to 1 over the canvas, v upwards) answers
// the colour of a sample, 0 for none.
template <class Inside>
void Sampled(raster::Canvas& c, Inside inside) {
  constexpr int kSamples = 4;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          const float u = (x + (sx + 0.5f) / kSamples) / c.width * 2.0f - 1.0f;
          const float v = 1.0f - (y + (sy + 0.5f) / kSamples) / c.height * 2.0f;
          if (const uint32_t colour = inside(u, v)) c.Blend(x, y, colour, 1.0f / (kSamples * kSamples));
        }
}

// A chain hanging down the whole height: links face-on and edge-on by turns, counted from the
// foot so that the foot is whole however the picture is cut from the top. "anchor=1" hangs an
// anchor at the foot; "right=N" keeps N columns clear at the right.
void DrawChain(raster::Canvas& c, const Recipe& r) {
  const float width = static_cast<float>(c.width - std::atoi(r.Option("right", "0").c_str()));
  const uint32_t fill = r.Colour(0, 0xFFB0B0B0), edge = r.Colour(1, 0xFF505050);
  float foot = static_cast<float>(c.height);
  if (r.Option("anchor", "0") == "1") {
    const float half = std::min(width * 0.55f, c.height / 4.0f);
    raster::Place p{width / 2.0f, foot - half, width / 2.0f * 0.95f, half, 0};
    raster::DrawShape(c, raster::Shape::Anchor, p, fill, edge);
    foot -= half * 1.7f;  // the chain runs into the anchor's ring
  }
  const float rx = width * 0.28f, ry = rx * 1.6f, step = ry * 1.5f;
  int n = 0;
  for (float cy = foot - ry; cy + ry > 0.0f; cy -= step, ++n) {
    raster::Place p{width / 2.0f, cy, n % 2 ? rx * 0.35f : rx, ry, 0};
    raster::DrawShape(c, n % 2 ? raster::Shape::Disc : raster::Shape::Link, p, fill, edge);
  }
}

// The level clock's scale: a framed track in colour 0 edged in colour 1; between rows "from" and
// "to" a band from colour 2 (time left) to colour 3 (time up) down its left side, with a tick at
// every tenth and a longer one at every half.
void DrawGauge(raster::Canvas& c, const Recipe& r) {
  raster::FillRect(c, 0, 0, c.width, c.height, r.Colour(0, 0xFF203040));
  const int border = std::max(2, c.width / 16);
  raster::Border(c, border, r.Colour(1, 0xFFE0C070));
  const int from = std::atoi(r.Option("from", "0").c_str());
  const int to = std::atoi(r.Option("to", std::to_string(c.height)).c_str());
  const int bandLeft = border + 2, bandRight = c.width * 3 / 8;
  for (int y = from; y < to; ++y)
    raster::FillRect(c, bandLeft, y, bandRight, y + 1,
                     raster::Lerp(r.Colour(2, 0xFF40C060), r.Colour(3, 0xFFE04030),
                                  static_cast<float>(y - from) / std::max(1, to - from)));
  for (int i = 0; i <= 10; ++i) {
    const int y = from + (to - from) * i / 10;
    raster::FillRect(c, border, y - 1, i % 5 == 0 ? c.width / 2 : c.width * 7 / 16, y + 1, r.Colour(1, 0xFFE0C070));
  }
}

// Light in a ring with a clear middle, so that what lies under it stays seen: colour 0, strongest
// at 0.8 of the half sizes, fading to nothing at "inner" and at the rim.
void DrawHalo(raster::Canvas& c, const Recipe& r, const FrameLook& look) {
  const float inner = static_cast<float>(std::atof(r.Option("inner", "0.45").c_str()));
  const uint32_t colour = r.Colour(0, 0xFFFFF0A0);
  Sampled(c, [&](float u, float v) -> uint32_t {
    const float d = std::sqrt(u * u + v * v) / look.scale;
    float a = 0.0f;
    if (d >= inner && d < 0.8f) a = (d - inner) / (0.8f - inner);
    else if (d >= 0.8f && d < 1.0f) a = (1.0f - d) / 0.2f;
    return a > 0.0f ? raster::WithAlpha(colour, a * look.alpha) : 0u;
  });
}

// A frame drawn over a button, "edge" pixels wide in colour 0: the button shows through its clear
// middle.
void DrawHollowFrame(raster::Canvas& c, const Recipe& r) {
  const int edge = std::atoi(r.Option("edge", std::to_string(std::max(1, std::min(c.width, c.height) / 24))).c_str());
  raster::Border(c, edge, r.Colour(0, 0xFFE0C070));
}

// A round window's frame: a ring from "inner" (a fraction of the half sizes) to the rim in
// colour 0, rimmed in colour 1, with eight bolts; the middle is clear.
void DrawPorthole(raster::Canvas& c, const Recipe& r) {
  const float inner = static_cast<float>(std::atof(r.Option("inner", "0.75").c_str()));
  const float rim = std::max(0.04f, 2.5f / std::min(c.width, c.height) * 2.0f);
  const uint32_t ring = r.Colour(0, 0xFF807060), edge = r.Colour(1, 0xFF403020);
  const float bolts = (inner + 1.0f) / 2.0f, boltSize = (1.0f - inner) * 0.22f;
  Sampled(c, [&](float u, float v) -> uint32_t {
    const float d = std::sqrt(u * u + v * v);
    if (d < inner || d > 1.0f) return 0u;
    for (int k = 0; k < 8; ++k) {
      const float a = kPi * k / 4.0f + kPi / 8.0f;
      const float du = u - bolts * std::cos(a), dv = v - bolts * std::sin(a);
      if (du * du + dv * dv <= boltSize * boltSize) return edge;
    }
    return d < inner + rim || d > 1.0f - rim ? edge : ring;
  });
}

void DrawCorners(raster::Canvas& c, const Recipe& r) {
  raster::FillRect(c, 0, 0, c.width, c.height, r.Colour(1, 0x00000000));
  const uint32_t mark = r.Colour(0, 0xFFFFFFFF);
  const int len = std::max(2, std::min(c.width, c.height) / 3);
  const int t = std::max(1, std::min(c.width, c.height) / 12);
  raster::FillRect(c, 0, 0, len, t, mark);
  raster::FillRect(c, 0, 0, t, len, mark);
  raster::FillRect(c, c.width - len, 0, c.width, t, mark);
  raster::FillRect(c, c.width - t, 0, c.width, len, mark);
  raster::FillRect(c, 0, c.height - t, len, c.height, mark);
  raster::FillRect(c, 0, c.height - len, t, c.height, mark);
  raster::FillRect(c, c.width - len, c.height - t, c.width, c.height, mark);
  raster::FillRect(c, c.width - t, c.height - len, c.width, c.height, mark);
}

void DrawChecker(raster::Canvas& c, const Recipe& r) {
  const int cell = std::atoi(r.Option("cell", "55").c_str());
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const bool odd = ((x / cell) + (y / cell)) % 2 != 0;
      const bool line = x % cell == 0 || y % cell == 0;
      c.pixels[static_cast<size_t>(y) * c.width + x] =
          line ? r.Colour(2, 0xFF000000) : r.Colour(odd ? 1 : 0, 0xFF204060);
    }
}

void DrawTiles(raster::Canvas& c, const Recipe& r) {
  const int columns = 8, rows = 8;
  const int tw = c.width / columns, th = c.height / rows;
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < columns; ++col) {
      raster::Canvas tile(tw, th, raster::Lerp(r.Colour(0, 0xFF305878), r.Colour(1, 0xFF1A3040), (row + col) / 14.0f));
      raster::Border(tile, std::max(1, tw / 16), r.Colour(2, 0xFFC0A060));
      raster::Place p{tw / 2.0f, th / 2.0f, tw * 0.22f, th * 0.22f, 0};
      raster::DrawShape(tile, raster::Shape::Shell, p, r.Colour(2, 0xFFC0A060), r.Colour(1, 0xFF1A3040), 0.8f);
      c.Paste(tile, col * tw, row * th);
    }
}

void DrawWeeds(raster::Canvas& c, const Recipe& r) {
  Random random(r.name);
  const uint32_t weed = r.Colour(0, 0xFF207040), rock = r.Colour(1, 0xFF505060);
  // rocks along the bottom, weeds rising from them; the middle stays clear for the board
  for (int i = 0; i < 14; ++i) {
    raster::Place p;
    p.rx = 20 + random.Next() * 50;
    p.ry = p.rx * (0.5f + random.Next() * 0.3f);
    p.cx = random.Next() < 0.5f ? random.Next() * c.width * 0.22f : c.width * (0.78f + random.Next() * 0.22f);
    p.cy = c.height - random.Next() * 20;
    raster::DrawShape(c, raster::Shape::Disc, p, rock, raster::Brighter(rock, 0.2f));
  }
  for (int i = 0; i < 10; ++i) {
    const float x = random.Next() < 0.5f ? random.Next() * c.width * 0.2f : c.width * (0.8f + random.Next() * 0.2f);
    const float height = c.height * (0.2f + random.Next() * 0.35f);
    for (float y = 0; y < height; y += 3) {
      raster::Place p;
      p.cx = x + 10 * std::sin(y / 25.0f + i);
      p.cy = c.height - y;
      p.rx = p.ry = 5.0f * (1.0f - y / height) + 1.5f;
      raster::DrawShape(c, raster::Shape::Disc, p, weed, weed);
    }
  }
}

// A heap of coins with a few gems, its peak at the top middle: back coins first, the peak last.
void DrawHeap(raster::Canvas& c, const Recipe& r) {
  Random random(r.name);
  const float half = c.width / 2.0f;
  auto top = [&](float x) { return 14.0f + (c.height - 40.0f) * 0.9f * std::pow(std::fabs(x - half) / half, 1.6f); };
  const uint32_t coin = r.Colour(0, 0xFFF2C94A), edge = r.Colour(1, 0xFF8A5A10);
  const float rx = c.width / 15.0f, ry = rx * 0.6f;
  for (float y = c.height - ry; y > 0; y -= ry * 0.75f)
    for (int i = 0; i < 12; ++i) {
      raster::Place p;
      p.cx = rx + random.Next() * (c.width - 2 * rx);
      p.cy = y;
      p.rx = rx;
      p.ry = ry;
      if (y < top(p.cx) + ry / 2) continue;
      raster::DrawShape(c, raster::Shape::Disc, p, raster::Lerp(coin, 0xFFFFF0C0, random.Next() * 0.35f), edge);
    }
  for (size_t i = 2; i < r.colours.size(); ++i) {
    raster::Place p;
    p.cx = c.width * (0.2f + random.Next() * 0.6f);
    p.cy = std::max(top(p.cx) + rx, c.height * (0.15f + random.Next() * 0.5f));
    p.rx = rx * 0.6f;
    p.ry = rx * 0.8f;
    raster::DrawShape(c, raster::Shape::Diamond, p, r.colours[i], raster::Lerp(r.colours[i], 0xFF000000, 0.5f));
  }
}

void DrawGlyphFrame(raster::Canvas& c, const Recipe& r, raster::Shape shape, const FrameLook& look) {
  if (r.colours.size() > 2) raster::FillRect(c, 0, 0, c.width, c.height, r.colours[2]);
  const float size = static_cast<float>(std::atof(r.Option("scale", "0.8").c_str()));
  raster::Place p;
  p.cx = c.width / 2.0f + look.dx * c.width;
  p.cy = c.height / 2.0f + look.dy * c.height;
  p.rx = c.width / 2.0f * size * look.scale;
  p.ry = c.height / 2.0f * size * look.scale;
  p.angle = look.angle + static_cast<float>(std::atof(r.Option("turn", "0").c_str()));
  // "outline=N": an edge N pixels wide all round, so that the shape reads on light and dark.
  const float outline = static_cast<float>(std::atof(r.Option("outline", "0").c_str()));
  if (outline > 0.0f) {
    raster::Place wide = p;
    wide.rx += outline;
    wide.ry += outline;
    raster::DrawShape(c, shape, wide, r.Colour(1, 0xFF000000), r.Colour(1, 0xFF000000), look.alpha);
  }
  raster::DrawShape(c, shape, p, r.Colour(0, 0xFFFFFFFF), r.Colour(1, 0xFF000000), look.alpha);
}

void DrawBar(raster::Canvas& c, const Recipe& r, const FrameLook& look) {
  raster::FillRect(c, 0, 0, c.width, c.height, r.Colour(1, 0xFF202020));
  const bool vertical = r.Option("dir", "h") == "v";
  const float fill = r.frames > 1 ? look.t : 1.0f;
  if (vertical) {
    const int top = static_cast<int>(std::lround(c.height * (1.0f - fill)));
    raster::FillRect(c, 0, top, c.width, c.height, r.Colour(0, 0xFF40C0FF));
  } else {
    raster::FillRect(c, 0, 0, static_cast<int>(std::lround(c.width * fill)), c.height, r.Colour(0, 0xFF40C0FF));
  }
  raster::Border(c, std::max(1, std::min(c.width, c.height) / 10), r.Colour(2, 0xFFE0E0E0));
}

// The recipe's layout file, drawn over the picture.
bool DrawRecipeLayout(const Recipe& r, const raster::Font& font, raster::Canvas& c, std::string& error) {
  const std::string name = r.Option("layout", "");
  if (name.empty()) return true;
  const std::string path = r.folder + "/" + name;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = r.source + ": cannot read the layout " + path;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<LayoutCommand> commands;
  if (!ParseLayout(text.str(), name, commands, error)) return false;
  const std::string section = r.Option("section", "");
  commands = SelectSection(commands, section);
  if (commands.empty() && !section.empty()) {
    error = r.source + ": no section '" + section + "' in the layout " + path;
    return false;
  }
  return DrawLayout(commands, font, c, error);
}

}  // namespace

bool DrawFrame(const Recipe& r, int frame, const raster::Font& font, raster::Canvas& out, std::string& error) {
  int w, h, columns, rows;
  r.CellSize(w, h, columns, rows);
  raster::Canvas c(w, h, 0);
  const FrameLook look = SegmentLook(r.Option("anim", "none"), frame, r.frames);
  raster::Shape shape;
  if (r.kind == "backdrop") DrawBackdrop(c, r, font);
  else if (r.kind == "plate") DrawPlate(c, r, font, false);
  else if (r.kind == "gradient") DrawPlate(c, r, font, true);
  else if (r.kind == "digits") DrawDigits(c, r, font);
  else if (r.kind == "heap") DrawHeap(c, r);
  else if (r.kind == "clear") {
    // Only the layout draws.
  }
  else if (r.kind == "corners") DrawCorners(c, r);
  else if (r.kind == "checker") DrawChecker(c, r);
  else if (r.kind == "tiles") DrawTiles(c, r);
  else if (r.kind == "weeds") DrawWeeds(c, r);
  else if (r.kind == "chain") DrawChain(c, r);
  else if (r.kind == "gauge") DrawGauge(c, r);
  else if (r.kind == "halo") DrawHalo(c, r, look);
  else if (r.kind == "porthole") DrawPorthole(c, r);
  else if (r.kind == "frame") DrawHollowFrame(c, r);
  else if (r.kind == "glow") {
    raster::RadialGradient(c, r.Colour(0, 0xFFFFFFFF), r.Colour(1, 0x00FFFFFF));
  } else if (r.kind == "bar") DrawBar(c, r, look);
  else if (r.kind == "label") {
    font.DrawCentred(c, r.caption, w / 2.0f + 1, h / 2.0f + 1, h * 2 / 3, w - 4, r.Colour(1, 0xC0000000));
    font.DrawCentred(c, r.caption, w / 2.0f, h / 2.0f, h * 2 / 3, w - 4, r.Colour(0, 0xFFFFFFFF));
  } else if (raster::ShapeFromName(r.kind, shape)) {
    DrawGlyphFrame(c, r, shape, look);
    if (!r.caption.empty()) font.DrawCentred(c, r.caption, w / 2.0f, h / 2.0f, h / 4, w - 4, r.Colour(3, 0xFFFFFFFF));
  } else {
    error = r.source + ": unknown kind '" + r.kind + "'";
    return false;
  }
  if (!DrawRecipeLayout(r, font, c, error)) return false;
  out = c;
  return true;
}

bool DrawRecipe(const Recipe& r, const raster::Font& font, const std::string& folder, std::string& error) {
  const std::vector<std::string> outputs = r.Outputs();
  // A DDS picture is block-compressed ("format=dxt", the default: DXT5, or DXT1 with "alpha=0")
  // to keep memory small, or plain ("format=plain": A8R8G8B8, every texel opaque with "alpha=0")
  // where the game samples it most: the software rasteriser decodes a block per sample.
  const std::string format = r.Option("format", "dxt");
  const bool alpha = r.Option("alpha", "1") != "0";
  auto write = [&](const std::string& name, const raster::Canvas& canvas) {
    const std::string path = folder + "/" + name;
    const std::string ext = name.substr(name.find_last_of('.') + 1);
    bool ok = false;
    if (ext == "png") ok = raster::WritePng(path, canvas);
    else if (ext == "jpg") ok = raster::WriteJpeg(path, canvas);
    else if (ext == "dds" && format == "dxt") ok = raster::WriteDds(path, canvas, alpha ? plat::FMT_DXT5 : plat::FMT_DXT1);
    else if (ext == "dds" && alpha) ok = raster::WriteDds(path, canvas, plat::FMT_A8R8G8B8);
    else if (ext == "dds") {
      raster::Canvas opaque = canvas;
      for (uint32_t& pixel : opaque.pixels) pixel |= 0xFF000000u;
      ok = raster::WriteDds(path, opaque, plat::FMT_A8R8G8B8);
    } else {
      error = r.source + ": no writer for '" + name + "'";
      return false;
    }
    if (!ok) error = r.source + ": cannot write " + path;
    return ok;
  };
  if (r.IsImageList()) {
    for (int i = 0; i < r.frames; ++i) {
      raster::Canvas frame(1, 1);
      if (!DrawFrame(r, i, font, frame, error) || !write(outputs[i], frame)) return false;
    }
    return true;
  }
  int w, h, columns, rows;
  r.CellSize(w, h, columns, rows);
  raster::Canvas sheet(r.width, r.height, 0);
  for (int i = 0; i < r.frames; ++i) {
    raster::Canvas frame(1, 1);
    if (!DrawFrame(r, i, font, frame, error)) return false;
    const int x = (i % columns) * w, y = (i / columns) * h;
    for (int row = 0; row < h; ++row)
      for (int col = 0; col < w; ++col) sheet.pixels[static_cast<size_t>(y + row) * r.width + x + col] = frame.At(col, row);
  }
  return write(r.name, sheet);
}

}  // namespace artgen
