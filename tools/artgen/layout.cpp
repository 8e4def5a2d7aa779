/*
 * Parses a layout's text into checked commands and draws them on a canvas. ParseLayout turns each
 * source line from ReadSourceLines into a LayoutCommand and checks each word against a form for
 * its verb, so DrawLayout can index numbers and colours without further checks. DrawLayout runs
 * the commands in file order. Text and paragraphs that do not fit fail the whole layout, while
 * boxes are cut to the picture. WrapWords breaks a paragraph's text into lines for DrawLayout.
 */
#include "layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "recipe.h"

namespace artgen {

namespace {

// Pictures are at most 2048 pixels a side: no place lies further out than this.
constexpr int kLargest = 4096;

// Puts the place and the reason together in `error` and returns false, so each parse failure is a
// single return.
bool Fail(std::string& error, const std::string& where, const std::string& why) {
  error = where + ": " + why;
  return false;
}

// The whole word must be read. strtof on an empty word stops at its terminator, so emptiness is
// checked separately. Infinities and NaN are refused.
bool ReadNumber(const std::string& word, float& out) {
  char* end = nullptr;
  out = std::strtof(word.c_str(), &end);
  return !word.empty() && *end == '\0' && std::isfinite(out);
}

// Takes exactly eight hex digits as one 32-bit colour. A six-digit word fails the length test even
// though strtoul reads it.
bool ReadColour(const std::string& word, uint32_t& out) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(word.c_str(), &end, 16);
  out = static_cast<uint32_t>(value);
  return word.size() == 8 && *end == '\0';
}

bool IsAlignment(const std::string& word) { return word == "left" || word == "centre" || word == "right"; }

// The x of a line's centre for its alignment at x.
float LineCentre(const std::string& align, float x, int width) {
  if (align == "left") return x + width / 2.0f;
  if (align == "right") return x - width / 2.0f;
  return x;
}

}  // namespace

bool ParseLayout(const std::string& text, const std::string& fileName, std::vector<LayoutCommand>& out,
                 std::string& error) {
  std::vector<SourceLine> lines;
  if (!ReadSourceLines(text, fileName, lines, error)) return false;
  for (const SourceLine& line : lines) {
    const std::string& where = line.where;
    LayoutCommand command;
    command.source = where;
    command.text = line.quoted;
    std::istringstream words(line.words);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) return Fail(error, where, "needs a command before its text");
    command.verb = w.front();
    // Each verb's words after it: 'n' a number, 'c' a colour, 'a' an alignment, 'k' a shape;
    // the part after '|' may be left off.
    std::string form;
    if (command.verb == "box") form = "nnnnc|cn";
    else if (command.verb == "text") form = "nnnac";
    else if (command.verb == "para") form = "nnnnnac";
    else if (command.verb == "shape") form = "knnnncc|n";
    else return Fail(error, where, "unknown command '" + command.verb + "'");
    // For box, "nnnnc|cn" gives 5 required words and, once the bar is erased, 7 in all, so a box
    // takes 5, 6 or 7 words after its verb.
    const size_t required = form.find('|') == std::string::npos ? form.size() : form.find('|');
    form.erase(std::remove(form.begin(), form.end(), '|'), form.end());
    const size_t given = w.size() - 1;
    if (given < required || given > form.size()) return Fail(error, where, "wrong number of words for " + command.verb);
    for (size_t i = 0; i < given; ++i) {
      const std::string& word = w[i + 1];
      float value = 0.0f;
      uint32_t colour = 0;
      raster::Shape shape;
      // form[i] is the kind of the i-th word after the verb, counted with the bar already removed.
      // The default case is 'k'.
      switch (form[i]) {
        case 'n':
          if (!ReadNumber(word, value)) return Fail(error, where, "bad number '" + word + "'");
          command.numbers.push_back(value);
          break;
        case 'c':
          if (!ReadColour(word, colour)) return Fail(error, where, "bad colour '" + word + "'");
          command.colours.push_back(colour);
          break;
        case 'a':
          if (!IsAlignment(word)) return Fail(error, where, "bad alignment '" + word + "'");
          command.word = word;
          break;
        default:
          if (!raster::ShapeFromName(word, shape)) return Fail(error, where, "unknown shape '" + word + "'");
          command.word = word;
          break;
      }
    }
    if ((command.verb == "text" || command.verb == "para") && command.text.empty())
      return Fail(error, where, command.verb + " needs a quoted text");
    for (float number : command.numbers)
      if (std::fabs(number) > kLargest) return Fail(error, where, "a number past " + std::to_string(kLargest));
    // Only text and para carry a text height. Other verbs use 8, so this check always passes for
    // them.
    const float height = command.verb == "text" ? command.numbers[2] : command.verb == "para" ? command.numbers[4] : 8;
    if (height < 4 || height > 400) return Fail(error, where, "a text height outside 4 to 400");
    out.push_back(command);
  }
  return true;
}

// Greedy wrapping: each word joins the current line while the joined line still measures within
// `width`. Otherwise the line is closed and the word starts the next one. Returns false as soon as
// one word alone is wider than `width`, leaving `lines` partly filled.
bool WrapWords(const std::string& text, const raster::Font& font, int pixelHeight, int width,
               std::vector<std::string>& lines) {
  lines.clear();
  std::istringstream words(text);
  std::string line;
  for (std::string word; words >> word;) {
    if (font.Measure(word, pixelHeight) > width) return false;
    const std::string longer = line.empty() ? word : line + " " + word;
    if (font.Measure(longer, pixelHeight) <= width) {
      line = longer;
      continue;
    }
    lines.push_back(line);
    line = word;
  }
  if (!line.empty()) lines.push_back(line);
  return true;
}

bool DrawLayout(const std::vector<LayoutCommand>& commands, const raster::Font& font, raster::Canvas& c,
                std::string& error) {
  for (const LayoutCommand& command : commands) {
    const std::vector<float>& n = command.numbers;
    auto at = [&](size_t i) { return static_cast<int>(std::lround(n[i])); };
    if (command.verb == "box") {
      // Only the part inside the picture is made.
      const int x0 = std::clamp(at(0), 0, c.width), y0 = std::clamp(at(1), 0, c.height);
      const int x1 = std::clamp(at(2), 0, c.width), y1 = std::clamp(at(3), 0, c.height);
      // A box lying wholly outside the picture, or with reversed corners, clamps to nothing and is
      // skipped rather than reported.
      if (x1 <= x0 || y1 <= y0) continue;
      raster::Canvas box(x1 - x0, y1 - y0, command.colours[0]);
      if (command.colours.size() > 1)
        raster::Border(box, n.size() > 4 ? std::max(1, at(4)) : 2, command.colours[1]);
      c.Paste(box, x0, y0);
    } else if (command.verb == "text") {
      const int height = at(2);
      const int width = font.Measure(command.text, height);
      const float cx = LineCentre(command.word, n[0], width);
      // Only the horizontal extent is tested; a text placed above or below the picture is not
      // refused here.
      if (cx - width / 2.0f < 0 || cx + width / 2.0f > c.width) {
        error = command.source + ": the text leaves the picture";
        return false;
      }
      font.DrawCentred(c, command.text, cx, n[1], height, width, command.colours[0]);
    } else if (command.verb == "para") {
      // The numbers are the paragraph box's x, y, width and height, then the line height. Glyphs
      // are drawn at 3/4 of the line height, so a line height of 40 gives 30-pixel text.
      const int width = at(2), height = at(3), lineHeight = at(4);
      std::vector<std::string> lines;
      if (!WrapWords(command.text, font, lineHeight * 3 / 4, width, lines)) {
        error = command.source + ": a word is wider than the paragraph";
        return false;
      }
      // For example, 4 wrapped lines of height 40 need 160 rows, so a box height of 150 fails.
      if (static_cast<int>(lines.size()) * lineHeight > height) {
        error = command.source + ": the paragraph needs " + std::to_string(lines.size()) + " lines";
        return false;
      }
      for (size_t i = 0; i < lines.size(); ++i) {
        const int lineWidth = font.Measure(lines[i], lineHeight * 3 / 4);
        // x is anchored at the box's left edge, right edge or middle, and LineCentre then turns it
        // into each line's own centre.
        const float x = command.word == "left" ? n[0] : command.word == "right" ? n[0] + width : n[0] + width / 2.0f;
        const float cy = n[1] + lineHeight * (static_cast<float>(i) + 0.5f);
        font.DrawCentred(c, lines[i], LineCentre(command.word, x, lineWidth), cy, lineHeight * 3 / 4, lineWidth,
                         command.colours[0]);
      }
    } else {
      raster::Shape shape;
      // The result goes unchecked because ParseLayout already accepted this name through
      // ShapeFromName.
      raster::ShapeFromName(command.word, shape);
      raster::Place p;
      p.cx = n[0];
      p.cy = n[1];
      p.rx = n[2];
      p.ry = n[3];
      // The optional fifth number is the rotation angle, otherwise 0.
      p.angle = n.size() > 4 ? n[4] : 0.0f;
      raster::DrawShape(c, shape, p, command.colours[0], command.colours[1]);
    }
  }
  return true;
}

}  // namespace artgen
