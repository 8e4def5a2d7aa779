/*
 * Hands out the one item type registry, made on first use; each call touches
 * g_itemTypeRegistryCreator.
 */
#include "type.h"

#include "singleton.h"

extern const CSingletonCreator g_itemTypeRegistryCreator;

CItemTypeRegistry& CItemTypeRegistry::getSingleton() {
  static CItemTypeRegistry instance;
  g_itemTypeRegistryCreator.touch();
  return instance;
}
