// The game's singletons exist before main, created in one fixed order.
#include <gtest/gtest.h>

#include <iostream>

#include "Business/settings.h"
#include "Services/guistrings.h"
#include "Services/services.h"
#include "Services/shutdownlists.h"
#include "Services/singleton.h"
#include "Sprites/spritevb.h"
#include "fake_engine.h"
#include "quenlor_annotation.h"
#include "quenlor_renderqueue.h"

// The order is printed before the comparison, so a failing run shows the whole actual sequence.
// Moving any static creator changes this list.
TEST(Singletons, CreationOrder) {
  CGameServices::getSingleton();  // links the creators in
  const std::vector<std::string>& order = singletonCreationOrder();
  std::cout << "Singleton creation order:\n";
  for (const std::string& name : order) std::cout << "  " << name << "\n";
  const std::vector<std::string> expected = {
      "current render queue holder", "CSoundManager",  "CGameServices",
      "CItemTypeRegistry",           "Quenlor::CAnnotation", "CFoodManager",
      "CHintManager",                "CSceneManager",  "CSettingsManager holder",
      "CItemTooltips",               "CComicsManager", "CFishManager",
      "CAnimalScene",                "CSceneLoader",   "Quenlor::CRenderQueues",
      "CShutdownLists",              "item animation table",
      "CSpriteVBArray",              "fade midpoint",  "CEGUI string constants",
      "CHeights"};
  EXPECT_EQ(order, expected);
}

// Each getter must answer the same address on every call.
TEST(Singletons, GettersAnswerOneObject) {
  EXPECT_EQ(&CGameServices::getSingleton(), &CGameServices::getSingleton());
  EXPECT_EQ(&CShutdownLists::getSingleton(), &CShutdownLists::getSingleton());
  EXPECT_EQ(&CSettingsManager::getSingleton(), &CSettingsManager::getSingleton());
  EXPECT_EQ(&Quenlor::getCurrentRenderQueue(), &Quenlor::getCurrentRenderQueue());
  EXPECT_EQ(&Quenlor::CRenderQueues::Instance(), &Quenlor::CRenderQueues::Instance());
  EXPECT_EQ(&CSpriteVBArray::getSingleton(), &CSpriteVBArray::getSingleton());
}

// The root's render queues must be the very singleton, not a copy of it.
TEST(Singletons, RenderQueuesRunForTheRoot) {
  EXPECT_EQ(Quenlor::CRoot::Instance().GetRenderQueues(), &Quenlor::CRenderQueues::Instance());
}

// These constants already hold their text when tests start, so they are built during static
// initialisation and can be used by other static objects.
TEST(Singletons, GuiNamesAreBuiltBeforeMain) {
  EXPECT_EQ(EVENT_ON_OK, "OnOk");
  EXPECT_EQ(EVENT_MAIN_MENU, "MainMenu");
  EXPECT_EQ(WINDOW_DEFAULT, "DefaultWindow");
  EXPECT_EQ(WINDOW_DIALOG_BUTTON, "Glimmerlook/DialogButton");
}

namespace {
// Each destruction raises the shared counter, so the test can count deletions without keeping the
// pointers.
struct Owned : CShutdownLists::IOwned {
  explicit Owned(int* deaths) : deaths(deaths) {}
  ~Owned() override { ++*deaths; }
  int* deaths;
};
}  // namespace

// clear deletes the items of both lists and empties them: three entries give three deaths, none
// twice.
TEST(Singletons, ShutdownListsDeleteWhatTheyHold) {
  int deaths = 0;
  CShutdownLists lists;
  lists.first.push_back(new Owned(&deaths));
  lists.second.push_back(new Owned(&deaths));
  lists.second.push_back(new Owned(&deaths));
  lists.clear();
  EXPECT_EQ(deaths, 3);
  EXPECT_TRUE(lists.first.empty() && lists.second.empty());
}

// The fake engine needs a render window before RenderOneFrame can run; both frame handlers answer
// true so the frame is not stopped.
TEST(Singletons, AnnotationHandlerRegistersAndAnswersTrue) {
  testsupport::FakeEngine engine;
  engine.root().CreateRenderWindow(0, plat::GetModuleInstance(), "", false);
  Quenlor::CAnnotation annotation;
  Quenlor::CFrameEvent event;
  EXPECT_TRUE(annotation.FrameStarted(event));
  EXPECT_TRUE(annotation.FrameEnded(event));
  EXPECT_TRUE(engine.root().RenderOneFrame());
}
