// The dialog manager. For now a stand-in with the operations the controller calls.
#pragma once

class CDialogManager {
 public:
  static CDialogManager& getSingleton() {
    static CDialogManager manager;
    return manager;
  }
  // Makes the saved root window the GUI sheet again.
  void restoreGUISheet() { ++restoreCount; }

  int restoreCount = 0;
};
