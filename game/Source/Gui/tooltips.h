// The item tooltips of the board.
// An empty shell for now: it exists from static initialisation on (created with no tooltips, none current).
#pragma once

class CItemTooltips {
 public:
  static CItemTooltips& getSingleton();

  CItemTooltips() = default;
  CItemTooltips(const CItemTooltips&) = delete;
  CItemTooltips& operator=(const CItemTooltips&) = delete;
};
