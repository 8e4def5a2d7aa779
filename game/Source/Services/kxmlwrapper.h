// A thin wrapper round an XML document that selects an element by a path of element names.
#pragma once
#include <string>

#include <tinyxml.h>

#include "quenlor_xml.h"

class KXmlWrapper {
 public:
  KXmlWrapper() = default;
  virtual ~KXmlWrapper() = default;
  KXmlWrapper(const KXmlWrapper&) = delete;
  KXmlWrapper& operator=(const KXmlWrapper&) = delete;

  // Parses with the legacy 8-bit encoding (bytes above 127 as they stand); true when the
  // text parsed without error. Otherwise problem() says why, for the caller to tell with the
  // file's name.
  bool parse(const char* text);
  const std::string& problem() const { return why; }

  // Walks current along element names separated by '/' or '\\'; a leading separator starts
  // at the root element. Empty pieces are skipped; a missing element leaves nothing selected.
  // Answers whether an element (or, for an empty path, anything) is selected.
  bool select(const char* path);

  TiXmlNode* getCurrent() const { return current; }
  TiXmlDocument& getDocument() { return document; }

 private:
  TiXmlDocument document;
  TiXmlNode* current = &document;
  std::string why;
};
