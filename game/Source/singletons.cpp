// Every static object of the game that must exist before main, in one file because static
// initialisation is ordered only within a file. Destruction runs in the reverse order.
#include "Business/settings.h"
#include "services.h"
#include "singleton.h"
#include "soundmanager.h"

std::vector<std::string>& singletonCreationOrder() {
  static std::vector<std::string> order;
  return order;
}

extern const CSingletonCreator g_soundManagerCreator("CSoundManager", &CSoundManager::getSingleton);
extern const CSingletonCreator g_gameServicesCreator("CGameServices", &CGameServices::getSingleton);
extern const CSingletonCreator g_settingsHolderCreator("CSettingsManager holder",
                                                       &CSettingsManager::getSingleton);
extern const CSingletonCreator g_shutdownListsCreator("CShutdownLists", &CShutdownLists::getSingleton);
