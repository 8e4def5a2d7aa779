// The deferred loading: the loader's queue one sprite at a time, and the application's step that
// runs one job per frame behind the loading screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Sprites/sceneloader.h"
#include "Sprites/sprite.h"
#include "application.h"
#include "game_harness.h"

using Quenlor::CClientApplication;

namespace {

class DeferredLoading : public testsupport::GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    if (HasFatalFailure()) return;
    StartGame();
    CSceneLoader::getSingleton().setDone(false);
  }
  void TearDown() override {
    sprites.clear();
    GameHarness::TearDown();
  }
  // `count` sprites waiting for their pictures.
  void Queue(int count) {
    for (int i = 0; i < count; ++i)
      sprites.emplace_back(new CSprite(i % 2 ? "dot_a.png" : "cross_a.png", 0xFFFFFFFFu, false, false));
  }
  void Loading(float fade) {
    game->getRequests().reset(GS_LOADING);
    game->getRequests().getFade().setValue(fade);
  }

  std::vector<std::unique_ptr<CSprite>> sprites;
};

TEST_F(DeferredLoading, ProcessNextTakesTheFrontSprite) {
  CSceneLoader& loader = CSceneLoader::getSingleton();
  std::string name = "untouched";
  EXPECT_FALSE(loader.processNext(name));
  EXPECT_EQ(name, "untouched");

  Queue(2);
  EXPECT_EQ(loader.getCount(), 2);
  EXPECT_FALSE(sprites[0]->isQuadBuilt());
  EXPECT_TRUE(loader.processNext(name));
  EXPECT_EQ(name, "cross_a.png");
  EXPECT_TRUE(sprites[0]->isQuadBuilt());
  EXPECT_EQ(sprites[0]->getWidth(), 12.0f);  // the picture's size
  EXPECT_FALSE(sprites[1]->isQuadBuilt());
  // The last one: built, and nothing is left.
  EXPECT_FALSE(loader.processNext(name));
  EXPECT_EQ(name, "dot_a.png");
  EXPECT_TRUE(sprites[1]->isQuadBuilt());
  EXPECT_EQ(loader.getCount(), 0);
  EXPECT_FALSE(loader.isDone());  // the application marks it done
}

TEST_F(DeferredLoading, OneJobPerFrameOnlyInTheLoadingStateAtTheFadesEnd) {
  struct Case {
    const char* what;
    int state;
    float fade;
    int queued;
    int total;
    int expectedPercent;  // -1: no job ran
    int left;
  } cases[] = {
      {"loading, fade run out", GS_LOADING, 1.0f, 3, 4, 25, 2},
      {"fade not quite run out", GS_LOADING, 0.99f, 3, 4, -1, 3},
      {"the menu", GS_MENU, 1.0f, 3, 4, -1, 3},
      {"nothing queued", GS_LOADING, 1.0f, 0, 4, -1, 0},
      {"total 0 with a late job", GS_LOADING, 1.0f, 2, 0, 100, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Queue(c.queued);
    game->getRequests().reset(c.state);
    game->getRequests().getFade().setValue(c.fade);
    EXPECT_EQ(CClientApplication::runLoadingStep(*game, c.total), c.expectedPercent);
    EXPECT_EQ(CSceneLoader::getSingleton().getCount(), c.left);
    EXPECT_FALSE(game->isChangeRequested());
    sprites.clear();  // what still waits leaves the queue with its sprite
  }
}

TEST_F(DeferredLoading, TheLastJobEndsTheLoadingOnce) {
  Queue(3);
  Loading(1.0f);
  std::vector<int> percents;
  for (int frame = 0; frame < 5; ++frame) percents.push_back(CClientApplication::runLoadingStep(*game, 3));
  // The share done before each frame's job.
  EXPECT_EQ(percents, (std::vector<int>{0, 33, 66, -1, -1}));
  EXPECT_TRUE(CSceneLoader::getSingleton().isDone());
  EXPECT_TRUE(game->isChangeRequested());
  EXPECT_EQ(game->getPendingState(), GS_MENU);
  // Done: a deferred sprite is built as it is made.
  Queue(1);
  EXPECT_TRUE(sprites.back()->isQuadBuilt());
}

TEST(LoadingPercent, ShareDoneBeforeTheJob) {
  EXPECT_EQ(CClientApplication::loadingPercent(4, 4), 0);
  EXPECT_EQ(CClientApplication::loadingPercent(4, 1), 75);
  EXPECT_EQ(CClientApplication::loadingPercent(3, 1), 66);
  EXPECT_EQ(CClientApplication::loadingPercent(0, 5), 100);
  EXPECT_EQ(CClientApplication::loadingPercent(2, 5), 0);  // more jobs than the total
}

}  // namespace
