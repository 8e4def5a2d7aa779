/*
 * Converts between code page 1251 bytes and Unicode, one character at a time or whole texts in
 * UTF-32 or UTF-8. Bytes below 0x80 and from 0xC0 up are mapped by arithmetic, the rest through
 * kUpper. The way back uses the same arithmetic ranges and otherwise a sorted reverse table
 * searched by binary search. The text functions never fail: code points without a byte and
 * malformed UTF-8 both come out as '?'.
 */
#include "platform/cp1251.h"

#include <algorithm>
#include <array>
#include <utility>

namespace plat {

namespace {

// 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
constexpr char16_t kUpper[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

using Pair = std::pair<char32_t, unsigned char>;

// The 63 assigned bytes of 0x80..0xBF sorted by code point, for the way back.
const std::array<Pair, 63>& ReverseTable() {
  // Built once, on first use. The lambda skips the 0xFFFD entry, so 63 of the 64 slots fill, and
  // sorting by code point lets lower_bound find a byte.
  static const std::array<Pair, 63> table = [] {
    std::array<Pair, 63> pairs{};
    size_t n = 0;
    for (unsigned i = 0; i < 64; ++i) {
      if (kUpper[i] == 0xFFFD) continue;
      pairs[n++] = Pair(kUpper[i], static_cast<unsigned char>(0x80 + i));
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
  }();
  return table;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // Two bytes hold 11 bits: U+0410 gives 0xC0 | 0x10 = 0xD0, then 0x80 | 0x10 = 0x90.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one code point at text[i], advancing i; a malformed sequence gives U+FFFD and skips
// one byte.
char32_t NextUtf8(const std::string& text, size_t& i) {
  unsigned char lead = static_cast<unsigned char>(text[i]);
  size_t extra;
  char32_t c;
  char32_t minimum;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1; c = lead & 0x1F; minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2; c = lead & 0x0F; minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3; c = lead & 0x07; minimum = 0x10000;
  } else {
    ++i;
    return 0xFFFD;
  }
  // The lead needs extra bytes after it. A lone 0xD0 at the end leaves size - i = 1, which is not
  // more than 1, so it fails.
  if (text.size() - i <= extra) {
    ++i;
    return 0xFFFD;
  }
  for (size_t k = 1; k <= extra; ++k) {
    unsigned char next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) {
      // Only the lead is skipped, so the byte that broke the sequence is read again as a lead of
      // its own.
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (next & 0x3F);
  }
  // Catches overlong three- and four-byte forms, values past U+10FFFF from lead 0xF4, and UTF-16
  // surrogate halves.
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += extra + 1;
  return c;
}

unsigned char ByteOrQuestion(char32_t c) {
  // Relies on CodePointToCp1251 leaving the byte untouched when it finds none.
  unsigned char byte = '?';
  CodePointToCp1251(c, &byte);
  return byte;
}

}  // namespace

char32_t Cp1251ToCodePoint(unsigned char byte) {
  if (byte < 0x80) return byte;
  if (byte >= 0xC0) return static_cast<char32_t>(0x0410 + (byte - 0xC0));
  return kUpper[byte - 0x80];
}

bool CodePointToCp1251(char32_t codePoint, unsigned char* byte) {
  if (codePoint < 0x80) {
    *byte = static_cast<unsigned char>(codePoint);
    return true;
  }
  if (codePoint >= 0x0410 && codePoint <= 0x044F) {
    *byte = static_cast<unsigned char>(0xC0 + (codePoint - 0x0410));
    return true;
  }
  const auto& table = ReverseTable();
  // U+FFFD is not in the table, so it maps to no byte.
  auto it = std::lower_bound(table.begin(), table.end(), Pair(codePoint, 0));
  if (it == table.end() || it->first != codePoint) return false;
  *byte = it->second;
  return true;
}

std::u32string Cp1251ToUtf32(const std::string& text) {
  std::u32string out;
  out.reserve(text.size());
  for (char c : text) out += Cp1251ToCodePoint(static_cast<unsigned char>(c));
  return out;
}

std::string Utf32ToCp1251(const std::u32string& text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) out += static_cast<char>(ByteOrQuestion(c));
  return out;
}

std::string Cp1251ToUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char c : text) AppendUtf8(out, Cp1251ToCodePoint(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf8ToCp1251(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) out += static_cast<char>(ByteOrQuestion(NextUtf8(text, i)));
  return out;
}

}  // namespace plat
