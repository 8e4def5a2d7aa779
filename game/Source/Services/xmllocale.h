// The table of texts the player reads, keyed by small integers and loaded from "locale.xml".
// Texts are 8-bit strings in code page 1251, converted only where the GUI shows them.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>

class CXMLLocale {
 public:
  // Reads every root/item element: "id" (decimal; not a number gives 0; absent: skipped; outside
  // 0 to 99999: skipped with a WARN line) and "value" (absent: an empty text); a later item
  // replaces an earlier one of the same id.
  // A text that does not parse, or has no root, throws code 0 "Incorrect locale file".
  explicit CXMLLocale(const char* text);
  virtual ~CXMLLocale() = default;

  // The text of the id, or null when there is none; valid while the table lives.
  const char* getString(const int32_t& id) const;
  // Whether the table holds any of the texts the program's own windows ask for by number (menus,
  // dialogs, buttons, the title): a table without any would play with no text at all.
  bool holdsGameTexts() const;

  // The table the application created, or null.
  static CXMLLocale* getSingleton();
  static void setSingleton(CXMLLocale* locale);

  // For callers that show a text: the singleton's text, or "" when the table or the id is
  // missing; a missing id is a WARN line the first time it is asked for.
  static const char* getText(int32_t id);

 private:
  std::map<int32_t, std::string> texts;
  mutable std::set<int32_t> reported;  // missing ids already logged
};
