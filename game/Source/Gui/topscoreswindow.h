// The high-score table of the main menu: name and score of the chart's rows, highest first,
// rebuilt from the player store at every show. Ok only (Escape still cancels).
#pragma once
#include "Business/topscores.h"
#include "basewindow.h"

class CTopScoresWindow : public CBaseDialogWindow {
 public:
  void create() override;
  // The rows from the store's chart, then shown.
  void show() override;
  // One row: the name, and the score in plain decimals.
  void addRow(const _TOP_SCORE_VALUE& record);

  CEGUI::MultiColumnList* getList() const { return list; }

 private:
  CEGUI::MultiColumnList* list = nullptr;
};
