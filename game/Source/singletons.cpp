// Every static object of the game that must exist before main, in one file because static
// initialisation is ordered only within a file. Destruction runs in the reverse order.
#include "Board/animation.h"
#include "Board/tooltips.h"
#include "Board/type.h"
#include "Business/settings.h"
#include "Game/comics.h"
#include "Game/fade.h"
#include "Gui/hints.h"
#include "Services/guistrings.h"
#include "Services/services.h"
#include "Services/shutdownlists.h"
#include "Services/singleton.h"
#include "Services/soundmanager.h"
#include "Sprites/sceneloader.h"
#include "Sprites/spritevb.h"
#include "World/animals.h"
#include "World/fish.h"
#include "World/food.h"
#include "World/sceneman.h"
#include "quenlor_annotation.h"
#include "quenlor_renderqueue.h"

// A function-local static is built on its first call, so it exists whichever initialiser asks for
// it first, whether here or in another file.
std::vector<std::string>& singletonCreationOrder() {
  static std::vector<std::string> order;
  return order;
}

// Engine singletons: their getters cannot reach this file, the game's getters link it in.
static const CSingletonCreator g_currentRenderQueueCreator("current render queue holder",
                                                           &Quenlor::getCurrentRenderQueue);
// extern with an initialiser gives these creators external linkage, so the getters in other files
// can name and touch them; the creators defined static are reached from no other file. All are
// initialised top to bottom in this file, so this list sets their order.
extern const CSingletonCreator g_soundManagerCreator("CSoundManager", &CSoundManager::getSingleton);
// Touched by CGameServices::getSingleton in services.cpp.
extern const CSingletonCreator g_gameServicesCreator("CGameServices", &CGameServices::getSingleton);
extern const CSingletonCreator g_itemTypeRegistryCreator("CItemTypeRegistry",
                                                         &CItemTypeRegistry::getSingleton);
// The annotation and render-queue creators are static: no other file names them, and they exist
// only for their place in the order.
static const CSingletonCreator g_annotationCreator("Quenlor::CAnnotation", &Quenlor::CAnnotation::Instance);
extern const CSingletonCreator g_foodManagerCreator("CFoodManager", &CFoodManager::getSingleton);
extern const CSingletonCreator g_hintManagerCreator("CHintManager", &CHintManager::getSingleton);
extern const CSingletonCreator g_sceneManagerCreator("CSceneManager", &CSceneManager::getSingleton);
extern const CSingletonCreator g_settingsHolderCreator("CSettingsManager holder",
                                                       &CSettingsManager::getSingleton);
extern const CSingletonCreator g_itemTooltipsCreator("CItemTooltips", &CItemTooltips::getSingleton);
extern const CSingletonCreator g_comicsManagerCreator("CComicsManager", &CComicsManager::getSingleton);
extern const CSingletonCreator g_fishManagerCreator("CFishManager", &CFishManager::getSingleton);
extern const CSingletonCreator g_animalSceneCreator("CAnimalScene", &CAnimalScene::getSingleton);
// Touched by CSceneLoader::getSingleton in sceneloader.cpp.
extern const CSingletonCreator g_sceneLoaderCreator("CSceneLoader", &CSceneLoader::getSingleton);
static const CSingletonCreator g_renderQueuesCreator("Quenlor::CRenderQueues", &Quenlor::CRenderQueues::Instance);
// Touched by CShutdownLists::getSingleton in services.cpp.
extern const CSingletonCreator g_shutdownListsCreator("CShutdownLists", &CShutdownLists::getSingleton);
// Later in the same pass: the game's tables of loaded data.
CAnimationManager::Store CAnimationManager::s_Store;
// The empty function gives this creator nothing to call; it stands right after s_Store in the
// order.
static const CSingletonCreator g_animationTableCreated("item animation table", [] {});
extern const CSingletonCreator g_spriteVBArrayCreator("CSpriteVBArray", &CSpriteVBArray::getSingleton);
// Computed, not a literal: it takes its place in the order above.
static float fadeMidpoint() { return 1.0f / 2.0f; }
// MIDPOINT is 1.0f / 2.0f, so 0.5f; a static initialiser of another file that reads it before this
// line has run may see 0.
const float CFadeValue::MIDPOINT = fadeMidpoint();
static const CSingletonCreator g_fadeMidpointCreated("fade midpoint", [] {});

// Constructing a CEGUI::String runs code, so each of these event names is built in this file's
// order, after the creators above.
const CEGUI::String EVENT_ON_OK("OnOk");
const CEGUI::String EVENT_ON_CANCEL("OnCancel");
const CEGUI::String EVENT_ON_CLOSING("OnClosing");
const CEGUI::String EVENT_PLAY_GAME("PlayGame");
const CEGUI::String EVENT_OPTIONS("Options");
const CEGUI::String EVENT_HIGH_SCORES("HighScores");
const CEGUI::String EVENT_RULES("Rules");
const CEGUI::String EVENT_QUIT("Quit");
const CEGUI::String EVENT_CHANGE_PROFILE("ChangeProfile");
const CEGUI::String EVENT_ON_YES("OnYes");
const CEGUI::String EVENT_ON_NO("OnNo");
const CEGUI::String EVENT_NEW_GAME("NewGame");
const CEGUI::String EVENT_CONTINUE_GAME("ContinueGame");
const CEGUI::String EVENT_MAIN_MENU("MainMenu");

// Window type names: every one but DefaultWindow carries the Glimmerlook/ prefix.
const CEGUI::String WINDOW_TEXT_BOX("Glimmerlook/TextBox");
const CEGUI::String WINDOW_FRAME_WINDOW("Glimmerlook/FrameWindow");
const CEGUI::String WINDOW_STATIC_TEXT("Glimmerlook/StaticText");
const CEGUI::String WINDOW_CENTERED_TEXT("Glimmerlook/CenteredText");
const CEGUI::String WINDOW_DOUBLE_TEXT("Glimmerlook/DoubleText");
const CEGUI::String WINDOW_LEFT_ALIGNED_TEXT("Glimmerlook/LeftAlignedText");
const CEGUI::String WINDOW_RIGHT_ALIGNED_TEXT("Glimmerlook/RightAlignedText");
const CEGUI::String WINDOW_HORIZONTAL_SCROLLBAR("Glimmerlook/HorizontalScrollbar");
const CEGUI::String WINDOW_CHECKBOX("Glimmerlook/Checkbox");
const CEGUI::String WINDOW_MULTI_COLUMN_LIST("Glimmerlook/MultiColumnList");
const CEGUI::String WINDOW_BUTTON("Glimmerlook/Button");
const CEGUI::String WINDOW_MAIN_MENU_BUTTON("Glimmerlook/MainMenuButton");
const CEGUI::String WINDOW_TOOLTIP_TEXT("Glimmerlook/ToolTipText");
const CEGUI::String WINDOW_STATIC_IMAGE("Glimmerlook/StaticImage");
const CEGUI::String WINDOW_DEFAULT("DefaultWindow");
const CEGUI::String WINDOW_RADIO_BUTTON("Glimmerlook/RadioButton");
const CEGUI::String WINDOW_SIMPLE_LABEL("Glimmerlook/SimpleLabel");
const CEGUI::String WINDOW_SLIDER("Glimmerlook/Slider");
const CEGUI::String WINDOW_DIALOG_BUTTON("Glimmerlook/DialogButton");

// Follows the 14 event names and 19 window names, so its place in the order comes after all 33.
static const CSingletonCreator g_guiStringsCreated("CEGUI string constants", [] {});

// g_heights is the last object of this file: it is initialised after everything above and, by the
// reverse order, destroyed first.
CHeights g_heights;
static const CSingletonCreator g_heightsCreated("CHeights", [] {});
