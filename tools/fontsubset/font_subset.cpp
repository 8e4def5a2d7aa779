/*
 * Builds a smaller TrueType font that keeps only the glyphs needed for a set of characters.
 * SubsetFont reads the table directory through the bounds-checked Reader and looks up each
 * character's glyph with CharacterMap. It follows composite glyphs down to their parts, then
 * rebuilds glyf and loca, where kept glyphs keep their bytes and numbers and the others become
 * empty. cmap is replaced by MakeCharacterMap's format-4 map, and every table is written again
 * with new checksums and the head checksum adjustment. CodePageCharacters gives the code points of
 * the 256 code page 1251 bytes.
 */
#include "font_subset.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "platform/cp1251.h"

namespace fontsubset {

namespace {

// Big-endian reads that fail, not overrun, past the end.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  // Compares against the remaining size instead of adding at + count, so huge offsets cannot wrap
  // past the check.
  bool Has(size_t at, size_t count) const { return at <= m_size && count <= m_size - at; }
  bool U16(size_t at, uint32_t& value) const {
    if (!Has(at, 2)) return false;
    value = (uint32_t{m_data[at]} << 8) | m_data[at + 1];
    return true;
  }
  bool U32(size_t at, uint32_t& value) const {
    if (!Has(at, 4)) return false;
    value = (uint32_t{m_data[at]} << 24) | (uint32_t{m_data[at + 1]} << 16) | (uint32_t{m_data[at + 2]} << 8) |
            m_data[at + 3];
    return true;
  }
  const uint8_t* data() const { return m_data; }
  size_t size() const { return m_size; }

 private:
  const uint8_t* m_data;
  size_t m_size;
};

void Put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, value >> 16);
  Put16(out, value & 0xFFFF);
}

void Set32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// Sums big-endian 32-bit words, wrapping modulo 2^32. A short last word is padded with zeros, so
// the bytes 01 02 03 count as 0x01020300.
uint32_t Checksum(const uint8_t* data, size_t size) {
  uint32_t sum = 0;
  for (size_t i = 0; i < size; i += 4) {
    uint32_t word = 0;
    for (size_t k = 0; k < 4; ++k) word = (word << 8) | (i + k < size ? data[i + k] : 0);
    sum += word;
  }
  return sum;
}

struct Table {
  uint32_t tag = 0;
  size_t offset = 0, length = 0;
};

// Packs four characters big-endian, as table tags are stored, so Tag("head") matches the
// directory's tag word.
uint32_t Tag(const char* name) {
  return (uint32_t{static_cast<uint8_t>(name[0])} << 24) | (uint32_t{static_cast<uint8_t>(name[1])} << 16) |
         (uint32_t{static_cast<uint8_t>(name[2])} << 8) | static_cast<uint8_t>(name[3]);
}

// One Unicode subtable of a character map: format 4 (the basic plane) or 12 (all planes).
class CharacterMap {
 public:
  // The best Unicode subtable of the cmap table at `table`.
  bool Open(const Reader& font, const Table& table, std::string& error) {
    // Offsets inside cmap are relative to the table's start, and reads are bounded by its length.
    const Reader cmap(font.data() + table.offset, table.length);
    uint32_t count = 0;
    if (!cmap.U16(2, count)) return Fail("the character map is cut short", error);
    int best = 0;
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t platform = 0, encoding = 0, offset = 0, format = 0;
      if (!cmap.U16(4 + 8 * i, platform) || !cmap.U16(6 + 8 * i, encoding) || !cmap.U32(8 + 8 * i, offset))
        return Fail("the character map's list of subtables is cut short", error);
      // Platform 0 is Unicode in any encoding; Windows (3) counts with encoding 1 (basic plane) or
      // 10 (all planes).
      const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
      if (!unicode || !cmap.U16(offset, format)) continue;
      // Prefers format 12 over format 4 and ignores other formats. Among equal ranks, the first
      // subtable found is kept.
      const int rank = format == 12 ? 2 : format == 4 ? 1 : 0;
      if (rank > best) {
        best = rank;
        m_format = format;
        m_offset = offset;
      }
    }
    if (!best) return Fail("the font has no Unicode character map it can read", error);
    m_map = cmap;
    return true;
  }

  // The glyph of `c` (0 when there is none); false where the subtable is damaged.
  bool Glyph(char32_t c, uint32_t& glyph) const {
    glyph = 0;
    return m_format == 12 ? Glyph12(c, glyph) : Glyph4(c, glyph);
  }

 private:
  static bool Fail(const char* why, std::string& error) {
    error = why;
    return false;
  }

  bool Glyph4(char32_t c, uint32_t& glyph) const {
    // Format 4 maps only the basic plane, so higher characters simply have no glyph.
    if (c > 0xFFFF) return true;
    uint32_t segX2 = 0;
    if (!m_map.U16(m_offset + 6, segX2)) return false;
    // segCountX2 is at +6, the end codes start at +14, and a 2-byte pad precedes the start codes,
    // which are followed by the deltas and the range offsets, each segCountX2 bytes long.
    const size_t ends = m_offset + 14, starts = ends + segX2 + 2, deltas = starts + segX2, ranges = deltas + segX2;
    for (uint32_t s = 0; s < segX2; s += 2) {
      uint32_t end = 0, start = 0, delta = 0, range = 0;
      if (!m_map.U16(ends + s, end) || !m_map.U16(starts + s, start) || !m_map.U16(deltas + s, delta) ||
          !m_map.U16(ranges + s, range))
        return false;
      // Segments are sorted by end code, so the first one ending at or after c is the only
      // candidate; if c is below its start, c has no glyph.
      if (c > end) continue;
      if (c < start) return true;
      if (range == 0) {
        // The delta is added modulo 65536. For example, c = 0x41 with delta 0xFFE3 gives glyph
        // 0x24.
        glyph = (c + delta) & 0xFFFF;
        return true;
      }
      uint32_t value = 0;
      // A range offset counts bytes from its own slot, so the glyph number sits at ranges + s +
      // range + 2 * (c - start).
      if (!m_map.U16(ranges + s + range + 2 * (c - start), value)) return false;
      // A zero in the glyph array means no glyph; otherwise the delta still applies.
      glyph = value ? (value + delta) & 0xFFFF : 0;
      return true;
    }
    return true;
  }

  bool Glyph12(char32_t c, uint32_t& glyph) const {
    uint32_t groups = 0;
    if (!m_map.U32(m_offset + 12, groups)) return false;
    for (uint32_t g = 0; g < groups; ++g) {
      // Groups are 12 bytes each after a 16-byte header: first code, last code, first glyph.
      const size_t at = m_offset + 16 + 12 * static_cast<size_t>(g);
      uint32_t start = 0, end = 0, first = 0;
      if (!m_map.U32(at, start) || !m_map.U32(at + 4, end) || !m_map.U32(at + 8, first)) return false;
      if (c >= start && c <= end) {
        glyph = first + (c - start);
        return true;
      }
    }
    return true;
  }

  Reader m_map{nullptr, 0};
  uint32_t m_format = 0;
  size_t m_offset = 0;
};

// A format-4 character map of `pairs` (code point, glyph; sorted, all in the basic plane): one
// segment per run of consecutive characters on consecutive glyphs, then the closing segment.
std::vector<uint8_t> MakeCharacterMap(const std::vector<std::pair<uint32_t, uint32_t>>& pairs) {
  struct Segment {
    uint32_t start, end, delta;
  };
  std::vector<Segment> segments;
  for (const auto& [code, glyph] : pairs) {
    // Kept modulo 65536, so code + delta wraps back to the glyph.
    const uint32_t delta = (glyph - code) & 0xFFFF;
    // Extends the last segment when c follows it with the same delta. For example, 0x41 on glyph 5
    // and 0x42 on glyph 6 share one segment.
    if (!segments.empty() && segments.back().end + 1 == code && segments.back().delta == delta)
      segments.back().end = code;
    else
      segments.push_back({code, code, delta});
  }
  // The required closing segment: 0xFFFF + 1 wraps to glyph 0.
  segments.push_back({0xFFFF, 0xFFFF, 1});
  const uint32_t count = static_cast<uint32_t>(segments.size());
  // Finds the largest power of two no greater than count. For example, 5 segments give power 4 and
  // log 2, so the search range is 8 and the range shift is 2.
  uint32_t power = 1, log = 0;
  while (power * 2 <= count) {
    power *= 2;
    ++log;
  }
  std::vector<uint8_t> out;
  Put16(out, 0);   // version
  Put16(out, 1);   // subtables
  Put16(out, 3);   // Windows
  Put16(out, 1);   // Unicode, basic plane
  Put32(out, 12);  // the subtable's offset
  Put16(out, 4);
  // A 14-byte header, the 2-byte pad and four arrays of 2 * count bytes.
  Put16(out, 16 + 8 * count);  // its length
  Put16(out, 0);               // language
  Put16(out, 2 * count);
  Put16(out, 2 * power);
  Put16(out, log);
  Put16(out, 2 * count - 2 * power);
  for (const Segment& s : segments) Put16(out, s.end);
  Put16(out, 0);  // pad
  for (const Segment& s : segments) Put16(out, s.start);
  for (const Segment& s : segments) Put16(out, s.delta);
  // Zero range offsets make every lookup use the delta alone.
  for (size_t i = 0; i < segments.size(); ++i) Put16(out, 0);  // no glyph arrays
  return out;
}

// A composite glyph's flags: its arguments are words; it has a scale, two, or a 2 x 2 matrix;
// another component follows.
const uint32_t kArgWords = 0x0001, kScale = 0x0008, kMore = 0x0020, kScaleXY = 0x0040, kMatrix = 0x0080;

}  // namespace

std::vector<char32_t> CodePageCharacters() {
  std::vector<char32_t> characters;
  for (unsigned byte = 0; byte < 256; ++byte) characters.push_back(plat::Cp1251ToCodePoint(static_cast<unsigned char>(byte)));
  return characters;
}

bool SubsetFont(const std::vector<uint8_t>& bytes, const std::vector<char32_t>& keep, std::vector<uint8_t>& out,
                std::string& error) {
  const Reader font(bytes.data(), bytes.size());
  auto fail = [&](const std::string& why) {
    error = why;
    return false;
  };
  uint32_t version = 0, count = 0;
  if (!font.U32(0, version) || !font.U16(4, count)) return fail("the file is too short for a font");
  // Accepts the 0x00010000 version or the 'true' tag.
  if (version != 0x00010000 && version != Tag("true")) return fail("the file is not a TrueType font");
  // The directory starts at byte 12 with 16 bytes per table.
  if (!font.Has(12, 16 * size_t{count})) return fail("the font's table list is cut short");
  std::vector<Table> tables(count);
  std::map<uint32_t, size_t> byTag;
  for (uint32_t i = 0; i < count; ++i) {
    Table& t = tables[i];
    uint32_t offset = 0, length = 0;
    if (!font.U32(12 + 16 * i, t.tag) || !font.U32(20 + 16 * i, offset) || !font.U32(24 + 16 * i, length))
      return fail("the font's table list is cut short");
    if (!font.Has(offset, length)) return fail("a table of the font lies past the end of the file");
    t.offset = offset;
    t.length = length;
    // When a tag appears twice, the later entry wins.
    byTag[t.tag] = i;
  }
  for (const char* name : {"cmap", "head", "maxp", "loca", "glyf"})
    if (!byTag.count(Tag(name))) return fail(std::string("the font has no ") + name + " table");
  const Table& head = tables[byTag[Tag("head")]];
  const Table& loca = tables[byTag[Tag("loca")]];
  const Table& glyf = tables[byTag[Tag("glyf")]];
  uint32_t glyphs = 0, longOffsets = 0;
  // Reads numGlyphs at maxp + 4 and the offset kind at head + 50; head must also reach 54 bytes.
  if (!font.U16(tables[byTag[Tag("maxp")]].offset + 4, glyphs) || !font.U16(head.offset + 50, longOffsets) ||
      head.length < 54)
    return fail("the font's head or maxp table is cut short");
  if (longOffsets > 1) return fail("the font's glyph offsets are of an unknown kind");
  const size_t offsetSize = longOffsets ? 4 : 2;
  // loca holds one offset more than there are glyphs, marking the end of the last glyph.
  if (loca.length < (size_t{glyphs} + 1) * offsetSize) return fail("the font's glyph offsets are cut short");
  // Where each glyph lies in glyf.
  std::vector<size_t> starts(size_t{glyphs} + 1);
  for (size_t g = 0; g <= glyphs; ++g) {
    uint32_t value = 0;
    if (longOffsets ? !font.U32(loca.offset + 4 * g, value) : !font.U16(loca.offset + 2 * g, value))
      return fail("the font's glyph offsets are cut short");
    // Short offsets store half the byte offset.
    starts[g] = longOffsets ? value : 2 * size_t{value};
    // Offsets must not decrease and must stay inside glyf, so each difference is a glyph's length.
    if (starts[g] > glyf.length || (g > 0 && starts[g] < starts[g - 1]))
      return fail("a glyph of the font lies outside its glyph table");
  }

  CharacterMap map;
  if (!map.Open(font, tables[byTag[Tag("cmap")]], error)) return false;
  std::vector<std::pair<uint32_t, uint32_t>> pairs;
  std::set<uint32_t> wanted = {0};  // the missing-character glyph stays
  // The set drops duplicates and sorts, so `pairs` comes out sorted as MakeCharacterMap needs.
  std::set<char32_t> characters(keep.begin(), keep.end());
  for (char32_t c : characters) {
    uint32_t glyph = 0;
    if (!map.Glyph(c, glyph)) return fail("the font's character map is damaged");
    // Characters with no glyph are skipped. So are 0xFFFF and above, since the new map covers only
    // the basic plane and its closing segment takes 0xFFFF.
    if (glyph == 0 || c >= 0xFFFF) continue;
    if (glyph >= glyphs) return fail("the font's character map names a glyph it does not have");
    pairs.emplace_back(c, glyph);
    wanted.insert(glyph);
  }
  // The parts of composite glyphs, however deep.
  std::vector<uint32_t> open(wanted.begin(), wanted.end());
  const Reader outlines(font.data() + glyf.offset, glyf.length);
  while (!open.empty()) {
    const uint32_t g = open.back();
    open.pop_back();
    // A glyph with no bytes has no outline and no parts.
    if (starts[g + 1] == starts[g]) continue;
    uint32_t contours = 0;
    // Every glyph with data starts with a 10-byte header: contour count and bounding box.
    if (!outlines.U16(starts[g], contours) || starts[g + 1] - starts[g] < 10)
      return fail("a glyph of the font is cut short");
    // A contour count with the high bit set, negative as a signed value, marks a composite; simple
    // glyphs have no parts to follow.
    if (contours < 0x8000) continue;
    for (size_t at = starts[g] + 10;;) {
      uint32_t flags = 0, part = 0;
      if (at + 4 > starts[g + 1] || !outlines.U16(at, flags) || !outlines.U16(at + 2, part))
        return fail("a composite glyph of the font is cut short");
      if (part >= glyphs) return fail("a composite glyph of the font names a glyph it does not have");
      if (wanted.insert(part).second) open.push_back(part);
      // Each component is flags and glyph number (4 bytes), arguments of 2 or 4 bytes, then a
      // scale of 0, 2, 4 or 8 bytes.
      at += 4 + ((flags & kArgWords) ? 4 : 2) + ((flags & kScale) ? 2 : (flags & kScaleXY) ? 4 : (flags & kMatrix) ? 8 : 0);
      if (!(flags & kMore)) break;
    }
  }

  // The new glyph table and offsets: kept glyphs as they were, the others empty.
  std::vector<uint8_t> newGlyf, newLoca;
  // Writes glyphs + 1 offsets. A dropped glyph gets the same offset as the next one, so its length
  // is zero.
  for (size_t g = 0; g <= glyphs; ++g) {
    const size_t at = newGlyf.size();
    if (longOffsets)
      Put32(newLoca, static_cast<uint32_t>(at));
    else
      Put16(newLoca, static_cast<uint32_t>(at / 2));
    if (g < glyphs && wanted.count(static_cast<uint32_t>(g)))
      newGlyf.insert(newGlyf.end(), outlines.data() + starts[g], outlines.data() + starts[g + 1]);
  }
  const std::vector<uint8_t> newCmap = MakeCharacterMap(pairs);

  // The font again: the same tables in the same order, each on a four-byte boundary.
  out.assign(bytes.begin(), bytes.begin() + 12 + 16 * static_cast<size_t>(count));
  size_t headAt = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const Table& t = tables[i];
    const uint8_t* data = font.data() + t.offset;
    size_t length = t.length;
    if (t.tag == Tag("cmap")) data = newCmap.data(), length = newCmap.size();
    if (t.tag == Tag("glyf")) data = newGlyf.data(), length = newGlyf.size();
    if (t.tag == Tag("loca")) data = newLoca.data(), length = newLoca.size();
    const size_t at = out.size();
    out.insert(out.end(), data, data + length);
    if (t.tag == Tag("head")) {
      headAt = at;
      // checkSumAdjustment must be zero while the table and file checksums are taken.
      Set32(out, at + 8, 0);  // the whole file's checksum, set last
    }
    // Pads to four bytes; the recorded length stays unpadded.
    out.resize((out.size() + 3) & ~size_t{3}, 0);
    Set32(out, 12 + 16 * i + 4, Checksum(out.data() + at, length));
    Set32(out, 12 + 16 * i + 8, static_cast<uint32_t>(at));
    Set32(out, 12 + 16 * i + 12, static_cast<uint32_t>(length));
  }
  // Stores 0xB1B0AFBA minus the whole file's sum in head's checkSumAdjustment, as TrueType
  // requires.
  Set32(out, headAt + 8, 0xB1B0AFBAu - Checksum(out.data(), out.size()));
  return true;
}

}  // namespace fontsubset
