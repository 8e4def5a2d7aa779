// The comics data shown between levels.
// An empty shell for now: it exists from static initialisation on (created with no data) and
// is never destroyed.
#pragma once

class CComicsManager {
 public:
  static CComicsManager& getSingleton();

  CComicsManager() = default;
  CComicsManager(const CComicsManager&) = delete;
  CComicsManager& operator=(const CComicsManager&) = delete;
};
