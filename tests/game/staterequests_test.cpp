// State requests behind the fade, and deferred calls (game event 23) riding on it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/staterequests.h"

namespace {

class FadeRequests : public ::testing::Test {
 protected:
  struct Call : IDeferredCall {
    Call(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    void run() override { log.push_back(name); }
    std::vector<std::string>& log;
    std::string name;
  };

  void SetUp() override {
    // The first frame's midpoint with nothing requested, then the fade runs out.
    while (requests.getFade().getValue() < 1.0f) requests.stepFade(50.0f);
    ASSERT_FALSE(requests.isChangeDue());
  }

  // One controller frame: a due change is applied first, then the fade steps. Each entered
  // state is logged.
  void Frame() {
    if (requests.isChangeDue()) {
      if (requests.runDeferred()) {
        log.push_back("enter " + std::to_string(requests.commit()));
        requests.finish();
      }
    }
    requests.stepFade(50.0f);
  }
  // Frames until nothing is requested, due or queued; false after the limit.
  bool RunUntilQuiet(int limit = 200) {
    for (int i = 0; i < limit; ++i) {
      Frame();
      if (!requests.isChangeRequested() && !requests.isChangeDue() && requests.getDeferredCount() == 0) return true;
    }
    return false;
  }

  CStateRequests requests;
  std::vector<std::string> log;
};

TEST_F(FadeRequests, RepeatedRequestStartsTheFadeOnceAForcedOneRestartsIt) {
  requests.request(4, 1.0f, false);
  EXPECT_EQ(requests.getFade().getValue(), 0.0f);
  for (int i = 0; i < 4; ++i) Frame();
  const float advanced = requests.getFade().getValue();
  EXPECT_GT(advanced, 0.0f);
  requests.request(4, 1.0f, false);
  EXPECT_EQ(requests.getFade().getValue(), advanced);
  requests.request(4, 1.0f, true);
  EXPECT_EQ(requests.getFade().getValue(), 0.0f);
  ASSERT_TRUE(RunUntilQuiet());
  EXPECT_EQ(log, (std::vector<std::string>{"enter 4"}));
  EXPECT_EQ(requests.getState(), 4);
}

TEST_F(FadeRequests, TheSpeedFollowsTheDurationAndReturnsToOne) {
  requests.request(6, 3.0f, false);
  EXPECT_FLOAT_EQ(requests.getFade().getSpeed(), 1.0f / 3.0f);
  int frames = 0;
  while (!requests.isChangeDue() && frames < 100) {
    Frame();
    ++frames;
  }
  // Half the fade over 3 s is 1.5 s: 30 frames of 50 ms reach 0.5, the next reports it.
  EXPECT_GE(frames, 30);
  EXPECT_LE(frames, 31);
  Frame();
  EXPECT_EQ(requests.getState(), 6);
  EXPECT_FLOAT_EQ(requests.getFade().getSpeed(), 1.0f);
}

// A close followed by a show in one frame: both run, the close first.
TEST_F(FadeRequests, DeferredCallsOfOneFrameRunInPostingOrder) {
  Call close(log, "close"), show(log, "show");
  requests.postDeferred(&close);
  requests.postDeferred(&show);
  ASSERT_TRUE(RunUntilQuiet());
  EXPECT_EQ(log, (std::vector<std::string>{"close", "show"}));
  EXPECT_EQ(requests.getState(), 0);
}

// A deferred call during a requested change keeps the change.
TEST_F(FadeRequests, DeferredCallDuringARequestedChangeKeepsIt) {
  Call call(log, "call");
  requests.request(5, 1.0f, false);
  Frame();
  requests.postDeferred(&call);
  EXPECT_EQ(requests.getPendingState(), 5);
  ASSERT_TRUE(RunUntilQuiet());
  EXPECT_EQ(log, (std::vector<std::string>{"call", "enter 5"}));
}

// A request after a deferred call, before the midpoint, is applied with it.
TEST_F(FadeRequests, RequestAfterADeferredCallIsApplied) {
  Call call(log, "call");
  requests.postDeferred(&call);
  Frame();
  requests.request(3, 1.0f, false);
  ASSERT_TRUE(RunUntilQuiet());
  EXPECT_EQ(log, (std::vector<std::string>{"call", "enter 3"}));
  EXPECT_EQ(requests.getState(), 3);
}

// A call that requests a change leaves it to its own fade, behind another darkest frame.
TEST_F(FadeRequests, ChangeRequestedByACallWaitsForItsOwnMidpoint) {
  struct Requesting : IDeferredCall {
    explicit Requesting(CStateRequests& r) : requests(r) {}
    void run() override { requests.request(2, 1.0f, false); }
    CStateRequests& requests;
  } call(requests);
  requests.postDeferred(&call);
  int frames = 0;
  while (requests.getDeferredCount() > 0 && frames++ < 100) Frame();
  EXPECT_EQ(requests.getState(), 0);
  // The call's request came just past the midpoint (0.55): mirrored to 0.45, one frame on.
  EXPECT_NEAR(requests.getFade().getValue(), 0.5f, 1e-5f);
  ASSERT_TRUE(RunUntilQuiet());
  EXPECT_EQ(requests.getState(), 2);
}

}  // namespace
