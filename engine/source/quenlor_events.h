// Timed script commands: Lua text to run once the frame timer passes an absolute time or
// after a delay of unpaused frame time. Frozen while the timer is paused.
#pragma once
#include <cstdint>
#include <list>
#include <string>

#include "quenlor_root.h"

namespace Quenlor {

enum : unsigned { EVENT_ABSOLUTE = 0, EVENT_RELATIVE = 1 };

struct CTimedEvent {
  unsigned type;  // EVENT_ABSOLUTE or EVENT_RELATIVE; any other is never run
  float time;  // absolute: run once the timer's time is past it; relative: remaining delay
  std::string command;
};

class CEventManager : public CFrameHandler {
 public:
  // Created before the entry function runs, so timed events work from the first frame on.
  static CEventManager& Instance();

  // Registers itself with the root.
  CEventManager();

  void Add(const unsigned& type, const float& time, const std::string& command);
  void Clear();

  // Runs every due record, in the order added. Records a command adds are first looked at in
  // the next frame; a command that clears the list also ends this frame's walk. A command's
  // exception passes on, and the records not yet examined stay.
  bool FrameStarted(const CFrameEvent& event) override;

 private:
  std::list<CTimedEvent> m_Events;
  uint64_t m_nClearCount = 0;
};

}  // namespace Quenlor
