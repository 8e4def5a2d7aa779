// The frame handler that updates every registered vehicle once per frame, in the order they
// were added. It does not own them.
#pragma once
#include <vector>

#include "quenlor_root.h"
#include "quenlor_vehicle.h"

namespace Quenlor {

class CSteerFrameHandler : public CFrameHandler {
 public:
  CSteerFrameHandler() = default;
  CSteerFrameHandler(const CSteerFrameHandler&) = delete;
  CSteerFrameHandler& operator=(const CSteerFrameHandler&) = delete;
  ~CSteerFrameHandler() override = default;

  // Calls Update of each vehicle with the event; never ends the main loop.
  bool FrameStarted(const CFrameEvent& event) override;

  virtual void AddVehicle(CVehicleImpl* pVehicle);
  virtual void ClearVehicles();
  // Drops one vehicle (for owners that delete one at a time); unknown vehicles are ignored.
  void RemoveVehicle(CVehicleImpl* pVehicle);

  const std::vector<CVehicleImpl*>& GetVehicles() const { return m_Vehicles; }

 private:
  std::vector<CVehicleImpl*> m_Vehicles;
};

}  // namespace Quenlor
