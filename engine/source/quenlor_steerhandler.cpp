#include "quenlor_steerhandler.h"

#include <algorithm>

namespace Quenlor {

bool CSteerFrameHandler::FrameStarted(const CFrameEvent& event) {
  // By index: an update may not add vehicles, but it must not trip over a grown list either.
  for (size_t i = 0; i < m_Vehicles.size(); ++i) m_Vehicles[i]->Update(event);
  return true;
}

void CSteerFrameHandler::AddVehicle(CVehicleImpl* pVehicle) {
  if (pVehicle) m_Vehicles.push_back(pVehicle);
}

void CSteerFrameHandler::ClearVehicles() { m_Vehicles.clear(); }

void CSteerFrameHandler::RemoveVehicle(CVehicleImpl* pVehicle) {
  m_Vehicles.erase(std::remove(m_Vehicles.begin(), m_Vehicles.end(), pVehicle), m_Vehicles.end());
}

}  // namespace Quenlor
