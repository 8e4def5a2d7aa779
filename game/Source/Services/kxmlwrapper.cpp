/*
 * Parses XML text into the held document and walks a path of child element names from the current
 * node.
 */
#include "kxmlwrapper.h"

#include <cstring>
#include <string>

bool KXmlWrapper::parse(const char* text) {
  return Quenlor::ParseXml(text, document, why) == Quenlor::XmlParse::Parsed;
}

bool KXmlWrapper::select(const char* path) {
  if (!path || !*path) return current != nullptr;
  const char* p = path;
  // Without a leading separator the walk continues from the current node, which at first is the
  // document itself, so the first name then matches the root element.
  if (*p == '/' || *p == '\\') current = document.RootElement();
  while (*p && current) {
    while (*p == '/' || *p == '\\') ++p;
    if (!*p) break;
    const char* end = p;
    while (*end && *end != '/' && *end != '\\') ++end;
    // Only the first child with that name is followed, so later siblings of the same name cannot
    // be reached.
    current = current->FirstChildElement(std::string(p, end).c_str());
    p = end;
  }
  return current != nullptr;
}
