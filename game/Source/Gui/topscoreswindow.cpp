/*
 * Builds the high-score dialog's two-column list on top of the base dialog, then refills it from
 * the stored chart each time it is shown. create must run before show or addRow, since both use
 * the list it makes; show empties the rows first, so reopening the window does not stack a second
 * copy of the chart.
 */
#include "topscoreswindow.h"

#include <cstring>
#include <string>
#include <vector>

#include "Services/guistrings.h"
#include "listitem.h"
#include "quenlor_cegui.h"

void CTopScoresWindow::create() {
  CBaseDialogWindow::create();
  list = static_cast<CEGUI::MultiColumnList*>(
      CEGUI::WindowManager::getSingleton().createWindow(WINDOW_MULTI_COLUMN_LIST, makeWindowName()));
  list->setPosition(pixelPosition(297, 244));
  list->setSize(pixelSize(225, 139));
  // The skin gives the header no height; hidden as well.
  list->getListHeader()->setVisible(false);
  // Column widths are fractions of the list's width, 56 and 31 percent, so 13 percent stays
  // unassigned.
  list->addColumn("name", 0, CEGUI::UDim(0.56f, 0));
  list->addColumn("score", 1, CEGUI::UDim(0.31f, 0));
  list->setFont("Domcasl");
  list->setUserSortControlEnabled(false);
  list->setUserColumnSizingEnabled(false);
  list->setUserColumnDraggingEnabled(false);
  root->addChild(list);
  okButton->setPosition(pixelPosition(353, 448));
  cancelButton->setVisible(false);
  setBackground("high_scores_bg.dds", 277, 189);
}

void CTopScoresWindow::show() {
  list->resetList();
  std::vector<_TOP_SCORE_VALUE> chart;
  getTopScoreList(chart);
  for (const _TOP_SCORE_VALUE& record : chart) addRow(record);
  CBaseWindow::show();
}

void CTopScoresWindow::addRow(const _TOP_SCORE_VALUE& record) {
  const CEGUI::uint row = list->addRow();
  // The name field may fill its whole size without a terminator.
  const std::string name(record.name, strnlen(record.name, sizeof record.name));
  list->setItem(new ListItem<_TOP_SCORE_VALUE>(Quenlor::ToGuiString(name), nullptr), 0, row);
  // The score becomes text such as "12500" through std::to_string, with no digit grouping.
  list->setItem(new ListItem<_TOP_SCORE_VALUE>(std::to_string(record.score).c_str(), nullptr), 1, row);
}
