// A list entry that points at the object it stands for (not owned); the list box deletes it.
#pragma once
#include <CEGUI/widgets/ListboxTextItem.h>

template <typename T>
class ListItem : public CEGUI::ListboxTextItem {
 public:
  ListItem(const CEGUI::String& text, T* value) : CEGUI::ListboxTextItem(text, 0, nullptr, false, true), value(value) {
    setSelectionBrushImage("Glimmerlook/ListBoxBrush");
    // The brush in its own colour: the library's default tint would darken it into the list.
    setSelectionColours(CEGUI::Colour(1.0f, 1.0f, 1.0f, 1.0f));
    // Names may hold brackets: show them as typed.
    setTextParsingEnabled(false);
  }
  ~ListItem() override = default;

  T* value;
};
