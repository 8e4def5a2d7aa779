#include "kxmlwrapper.h"

#include <cstring>
#include <string>

#include "quenlor_log.h"

namespace {

// Deeper nesting than any of the game's XML files has.
constexpr size_t kMaxNesting = 64;

}  // namespace


bool KXmlWrapper::parse(const char* text) {
  if (!xmlNestingWithin(text, kMaxNesting)) {
    Quenlor::LogWrite(Quenlor::LOG_ERROR, "XML text nests too deep; not parsed");
    return false;
  }
  document.Parse(text, nullptr, TIXML_ENCODING_LEGACY);
  return !document.Error();
}

bool KXmlWrapper::select(const char* path) {
  if (!path || !*path) return current != nullptr;
  const char* p = path;
  if (*p == '/' || *p == '\\') current = document.RootElement();
  while (*p && current) {
    while (*p == '/' || *p == '\\') ++p;
    if (!*p) break;
    const char* end = p;
    while (*end && *end != '/' && *end != '\\') ++end;
    current = current->FirstChildElement(std::string(p, end).c_str());
    p = end;
  }
  return current != nullptr;
}
