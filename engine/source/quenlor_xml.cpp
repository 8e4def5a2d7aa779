/*
 * Measures how deeply the elements of XML text nest before TinyXML parses it, then wraps the parse
 * so each failure comes back as an XmlParse value with a readable `problem`. The scan counts each
 * opening tag and takes it back at a closing tag or "/>"; comments, CDATA, declarations and quoted
 * values are skipped so their '<' is not counted.
 */
#include "quenlor_xml.h"

#include <cstring>
#include <string>

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Moves past the first occurrence of the terminator; false when there is none.
bool skipPast(const char*& p, const char* terminator) {
  const char* found = std::strstr(p, terminator);
  if (!found) return false;
  p = found + std::strlen(terminator);
  return true;
}

}  // namespace

bool xmlNestingWithin(const char* text, size_t limit) {
  size_t depth = 0;
  const char* p = text;
  while (*p) {
    if (*p != '<') {
      ++p;
      continue;
    }
    if (p[1] == '/') {
      if (depth > 0) --depth;
      // Any unterminated construct returns true: nothing after it is scanned, so no deeper element
      // can open.
      if (!skipPast(p, ">")) return true;
      continue;
    }
    if (std::strncmp(p, "<!--", 4) == 0) {
      if (!skipPast(p, "-->")) return true;
      continue;
    }
    if (std::strncmp(p, "<![CDATA[", 9) == 0) {
      if (!skipPast(p, "]]>")) return true;
      continue;
    }
    if (p[1] == '!' || p[1] == '?') {
      if (!skipPast(p, ">")) return true;
      continue;
    }
    // A tag is counted before "/>" is known: with limit 1, "<a><b/></a>" fails at <b>, while
    // "<a/><b/>" passes.
    if (++depth > limit) return false;
    // Inside the tag: quoted values follow '=', and "/>" closes the element at once.
    char last = '<';
    ++p;
    while (*p && *p != '>') {
      // A quote opens a value only right after '=', with any blanks between them ignored.
      if ((*p == '"' || *p == '\'') && last == '=') {
        const char* end = std::strchr(p + 1, *p);
        if (!end) return true;
        last = *p;
        p = end + 1;
        continue;
      }
      if (!isBlank(*p)) last = *p;
      ++p;
    }
    if (!*p) return true;
    // A tag whose last non-blank character before '>' is '/' closes itself.
    if (last == '/' && depth > 0) --depth;
    ++p;
  }
  return true;
}

namespace Quenlor {

bool XmlNestingAllowed(const char* text, std::string& problem) {
  if (xmlNestingWithin(text, kMaxXmlNesting)) return true;
  problem = "nests too deep (more than " + std::to_string(kMaxXmlNesting) + " levels of elements)";
  return false;
}

XmlParse ParseXml(const char* text, TiXmlDocument& document, std::string& problem, TiXmlEncoding encoding) {
  if (!XmlNestingAllowed(text, problem)) return XmlParse::TooDeep;
  document.Parse(text, nullptr, encoding);
  if (!document.Error()) return XmlParse::Parsed;
  problem = std::string("does not parse: ") + document.ErrorDesc() + " (line " + std::to_string(document.ErrorRow()) +
            ", column " + std::to_string(document.ErrorCol()) + ")";
  return XmlParse::Malformed;
}

}  // namespace Quenlor
