// The rules dialog of the main menu: for now its background picture, Ok and Cancel.
#pragma once
#include "basewindow.h"

class CRulesWindow : public CBaseDialogWindow {
 public:
  void create() override;
};
