#include "quenlor_guiskin.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "quenlor_datarange.h"
#include "quenlor_log.h"
#include "quenlor_xml.h"

namespace Quenlor {

namespace {

// The "WidgetLook" an element belongs to, for the WARN line.
std::string LookOf(const TiXmlNode* node) {
  for (; node; node = node->Parent()) {
    const TiXmlElement* element = node->ToElement();
    if (element && std::strcmp(element->Value(), "WidgetLook") == 0) {
      const char* name = element->Attribute("name");
      return std::string("WidgetLook [") + (name ? name : "") + "]";
    }
  }
  return "the skin";
}

// The "type" of the enclosing "Dim": which edge or extent the number is about.
bool IsExtent(const TiXmlElement* element) {
  const TiXmlNode* parent = element->Parent();
  const TiXmlElement* dim = parent ? parent->ToElement() : nullptr;
  const char* type = dim ? dim->Attribute("type") : nullptr;
  if (!type) return false;
  for (const char* extent : {"Width", "Height", "RightEdge", "BottomEdge"})
    if (std::strcmp(type, extent) == 0) return true;
  return false;
}

// One attribute: a number outside +-limit is replaced; a text that is no number is the library's
// to refuse.
bool CheckAttribute(const std::string& fileName, TiXmlElement* element, const char* attribute, double limit,
                    double fallback) {
  const char* text = element->Attribute(attribute);
  if (!text) return false;
  char* end = nullptr;
  double value = std::strtod(text, &end);
  if (end == text) return false;
  if (CheckRange(fileName, LookOf(element) + " " + element->Value() + " " + attribute, value, -limit, limit,
                 fallback))
    return false;
  element->SetAttribute(attribute, NumberText(fallback).c_str());
  return true;
}

// A font's size that is no finite number above 0 is drawn at one point by the library, unreadable
// and with no word: it takes kDefaultFontSize.
bool CheckFontSize(const std::string& fileName, TiXmlElement* element) {
  const char* text = element->Attribute("size");
  if (!text) return false;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end != text && std::isfinite(value) && value > 0.0) return false;
  const char* name = element->Attribute("name");
  LogWrite(LOG_WARN, fileName + ": Font [" + (name ? name : "") + "] size [" + text + "] is no number above 0, " +
                         NumberText(kDefaultFontSize) + " taken");
  element->SetAttribute("size", NumberText(kDefaultFontSize).c_str());
  return true;
}

bool CheckElement(const std::string& fileName, TiXmlElement* element) {
  bool changed = false;
  const char* tag = element->Value();
  if (std::strcmp(tag, "AbsoluteDim") == 0) {
    changed |= CheckAttribute(fileName, element, "value", kMaxSkinPixels, 0.0);
  } else if (std::strcmp(tag, "UnifiedDim") == 0) {
    changed |= CheckAttribute(fileName, element, "scale", kMaxSkinScale, IsExtent(element) ? 1.0 : 0.0);
    changed |= CheckAttribute(fileName, element, "offset", kMaxSkinPixels, 0.0);
  } else if (std::strcmp(tag, "Font") == 0) {
    changed |= CheckFontSize(fileName, element);
  }
  for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
    changed |= CheckElement(fileName, child);
  return changed;
}

}  // namespace

std::string CheckSkinNumbers(const std::string& fileName, const std::string& text) {
  TiXmlDocument document;
  std::string problem;
  if (ParseXml(text.c_str(), document, problem) != XmlParse::Parsed || !document.RootElement()) return text;
  if (!CheckElement(fileName, document.RootElement())) return text;
  TiXmlPrinter printer;
  document.Accept(&printer);
  return printer.CStr();
}

}  // namespace Quenlor
