// The item types of the board by type number.
// An empty shell for now: it exists from static initialisation on (created empty).
#pragma once

class CItemTypeRegistry {
 public:
  static CItemTypeRegistry& getSingleton();

  CItemTypeRegistry() = default;
  CItemTypeRegistry(const CItemTypeRegistry&) = delete;
  CItemTypeRegistry& operator=(const CItemTypeRegistry&) = delete;
};
