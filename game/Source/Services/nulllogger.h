// The GUI library's logger that discards everything. The program makes one before the GUI
// system exists, so the library writes no log file, and keeps it past the system's end.
#pragma once
#include <CEGUI/Logger.h>

class NullLogger : public CEGUI::Logger {
 public:
  void logEvent(const CEGUI::String&, CEGUI::LoggingLevel = CEGUI::Standard) override {}
  void setLogFilename(const CEGUI::String&, bool = false) override {}
};
