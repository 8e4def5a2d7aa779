#include "tooltips.h"

#include "singleton.h"

extern const CSingletonCreator g_itemTooltipsCreator;

CItemTooltips& CItemTooltips::getSingleton() {
  static CItemTooltips instance;
  g_itemTooltipsCreator.touch();
  return instance;
}
