/*
 * Parses the locale XML into a map from id to text, and keeps a process-wide pointer to the table
 * the application sets. getText reads through that pointer and logs each missing id only once.
 * setSingleton stores the pointer without taking ownership.
 */
#include "xmllocale.h"

#include "kxmlwrapper.h"
#include "quenlor_datarange.h"
#include "quenlor_exception.h"
#include "quenlor_log.h"
#include "quenlor_string.h"

namespace {
constexpr int kMaxTextId = 99999;

// The texts the program's own windows ask for by number.
constexpr int32_t kGameTexts[] = {10, 11, 17, 18, 25, 26, 29, 30, 57, 58, 59, 60, 61, 62};

CXMLLocale*& singletonPointer() {
  // The pointer is function-static, so it is null until setSingleton runs, whatever the order of
  // static initialisation.
  static CXMLLocale* locale = nullptr;
  return locale;
}
}  // namespace

CXMLLocale::CXMLLocale(const char* text) {
  KXmlWrapper xml;
  // A null text, bad XML or a missing root element throws before any item is read.
  if (!text || !xml.parse(text) || !xml.select("root"))
    QUENLOR_EXCEPT(Quenlor::ERR_GENERAL, "Incorrect locale file", "CXMLLocale::CXMLLocale");
  for (const TiXmlElement* item = xml.getCurrent()->FirstChildElement("item"); item;
       item = item->NextSiblingElement("item")) {
    const char* id = item->Attribute("id");
    if (!id) continue;
    const char* value = item->Attribute("value");
    const int number = Quenlor::StringToInt(nullptr, id);
    // No text of the game has such a number: the item would only hide a mistyped one.
    if (number < 0 || number > kMaxTextId) {
      Quenlor::WarnOutOfRange("locale.xml", "text id", id, 0, kMaxTextId, "no text");
      continue;
    }
    // A missing value stores an empty text, so getString returns "" rather than null for that id.
    texts[number] = value ? value : "";
  }
}

const char* CXMLLocale::getString(const int32_t& id) const {
  auto it = texts.find(id);
  return it == texts.end() ? nullptr : it->second.c_str();
}

bool CXMLLocale::holdsGameTexts() const {
  // Any one of the listed ids is enough: a table that holds only id 10 passes.
  for (int32_t id : kGameTexts)
    if (texts.count(id)) return true;
  return false;
}

CXMLLocale* CXMLLocale::getSingleton() { return singletonPointer(); }

void CXMLLocale::setSingleton(CXMLLocale* locale) { singletonPointer() = locale; }

const char* CXMLLocale::getText(int32_t id) {
  const CXMLLocale* locale = getSingleton();
  const char* text = locale ? locale->getString(id) : nullptr;
  if (text) return text;
  std::string message;
  if (!locale) {
    Quenlor::LogWrite(Quenlor::LOG_ERROR, Quenlor::FormatString(message, "No locale table for text [%d]", id));
  } else if (locale->reported.insert(id).second) {
    // Asked for every frame while shown: once is enough.
    Quenlor::LogWrite(Quenlor::LOG_WARN,
                      Quenlor::FormatString(message, "Text [%d] is not in locale.xml; it shows empty", id));
  }
  return "";
}
