// The one way the readers parse XML text. TinyXML parses recursively, one call per element
// level, so a hostile file could exhaust the stack before it reports anything: the nesting is
// checked first.
#pragma once
#include <cstddef>
#include <string>

#include <tinyxml.h>

// False when the elements of the text nest deeper than the limit. Conservative: it may count
// more depth than the parser would see, never less.
bool xmlNestingWithin(const char* text, size_t limit);

namespace Quenlor {

// Deeper than any of the game's XML files nest.
constexpr size_t kMaxXmlNesting = 64;

// True when the text nests no deeper than kMaxXmlNesting; otherwise false, and `problem` says
// so ("nests too deep (...)"), for readers whose own parser is another.
bool XmlNestingAllowed(const char* text, std::string& problem);

enum class XmlParse { Parsed, TooDeep, Malformed };

// Parses the zero-terminated text into `document` (legacy encoding: bytes above 127 as they
// stand, unless another is asked for). A text that nests deeper than kMaxXmlNesting is not
// parsed at all. When it is not Parsed, `problem` says why, to follow a file's name: "nests too
// deep (...)" or "does not parse: <the parser's reason> (...)".
XmlParse ParseXml(const char* text, TiXmlDocument& document, std::string& problem,
                  TiXmlEncoding encoding = TIXML_ENCODING_LEGACY);

}  // namespace Quenlor
