// The in-game panel: its buttons and their sounds and events, the slides and event 20 at any
// frame rate, the level clock's rule and the time-up message, the time scale and the power-up
// pictures.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Gui/digitcounter.h"
#include "Gui/fillbutton.h"
#include "Gui/gamepanel.h"
#include "Gui/messagewindow.h"
#include "Services/soundmanager.h"
#include "Services/xmllocale.h"
#include "Sprites/sprite.h"
#include "World/food.h"
#include "log_capture.h"
#include "panel_fixture.h"
#include "quenlor_cegui.h"
#include "quenlor_timer.h"

using Quenlor::CVector3;

namespace {

// Each test gets a freshly built CGamePanel on top of PanelFixture, which supplies the frame clock
// (SetStep, Frame), the event queue read by Drain, the sound recorder and the render log; the
// helpers below drive the panel the way the game loop does.
class PanelTest : public testsupport::PanelFixture {
 protected:
  void SetUp() override {
    PanelFixture::SetUp();
    // gtest skips the test body after a fatal SetUp failure, so returning here only avoids
    // building a panel over a broken fixture.
    if (HasFatalFailure()) return;
    panel = std::make_unique<CGamePanel>();
    // Drops the sounds played while the panel was built, so a test's first CollectNames sees only
    // what the test itself caused.
    sounds->Collect();
  }
  // Undoes the global state the tests change: a paused timer, the food manager switched off by a
  // full power-up button, and the power-up kind picked in the picture test; the panel is destroyed
  // first, while the fixture's services still exist.
  void TearDown() override {
    panel.reset();
    Quenlor::CTimer::Instance().SetPaused(false);
    CFoodManager::getSingleton().setEnabled(true);
    CGameServices::getSingleton().selectedPowerup = 0;
    PanelFixture::TearDown();
  }
  // One frame as the controller runs the panel in play.
  void Step(bool feedClock = true) {
    // Frame advances the fixture's clock by the step set with SetStep; update and render then see
    // that frame's elapsed time.
    Frame();
    panel->update();
    panel->render();
    // Credits the frame's played time to the level clock, as play does: at a 100 ms step each Step
    // adds 0.1 s. Step(false) moves the panel without spending level time.
    if (feedClock) panel->addTime(static_cast<float>(Quenlor::CTimer::Instance().GetElapsedSeconds()));
  }
  void Steps(int count) {
    for (int i = 0; i < count; ++i) Step();
  }
  int Count(const std::vector<std::string>& names, const std::string& name) {
    return static_cast<int>(std::count(names.begin(), names.end(), name));
  }
  // Slides in and lets the swing settle: the panel stands at offset 0 or a little past it.
  void ShowAndSettle() {
    panel->show();
    // 300 frames without feeding the clock: at a 100 ms step that is 30 s, far beyond the one
    // second the 150-unit slide-in needs at 150 units per second.
    for (int i = 0; i < 300; ++i) Step(false);
    // GE rather than EQ because the swing can leave the panel just past 0; callers wrap this in
    // ASSERT_NO_FATAL_FAILURE so a failed settle stops the test.
    ASSERT_GE(panel->getOffset(), 0);
  }
  // The centre of a window in screen pixels.
  void ClickWindow(CEGUI::Window* window) {
    // The unclipped outer rect is the whole window in screen pixels, not cut by its parent, so the
    // click lands on its real centre while the panel slides.
    const CEGUI::Rectf area = window->getUnclippedOuterRect().get();
    guiSystem.Click(area.left() + area.getWidth() / 2.0f, area.top() + area.getHeight() / 2.0f);
  }

  // Owned by the fixture and reset in TearDown before the fixture's own teardown.
  std::unique_ptr<CGamePanel> panel;
};

TEST_F(PanelTest, ShowPlaysCircuitAndMakesTheRootTheSheet) {
  // show starts the slide-in at offset -150 and plays circuit.ogg once.
  panel->show();
  EXPECT_EQ(sounds->CollectNames(), std::vector<std::string>{"circuit.ogg"});
  EXPECT_EQ(testsupport::GuiTestSystem::Context().getRootWindow(), panel->getRoot());
  EXPECT_TRUE(panel->isSlidingIn());
  EXPECT_EQ(panel->getOffset(), -150);
  // Called mid slide-in, startSlideMotions turns the panel straight to sliding out and plays no
  // second sound.
  panel->startSlideMotions();
  EXPECT_EQ(sounds->CollectNames(), std::vector<std::string>{"circuit.ogg"});
  EXPECT_FALSE(panel->isSlidingIn());
  EXPECT_TRUE(panel->isSlidingOut());
}

// Short frames once moved nothing (each step truncated to 0) and the slide-out never ended.
TEST_F(PanelTest, SlidesEndAndPostEventTwentyOnceAtAnyFrameTime) {
  // From 1 ms to 100 ms frames; each round must finish both slides and post GE_PANEL_OUT exactly
  // once.
  for (double ms : {1.0, 5.0, 16.667, 100.0}) {
    SCOPED_TRACE(ms);
    SetStep(ms);
    // resetLevel clears the previous round's slide and clock before the next show.
    panel->resetLevel();
    panel->show();
    int frames = 0;
    // The 5000-frame cap turns a slide that never ends into a failed expectation instead of a
    // hang; at 1 ms the slide-in needs about 1000 frames.
    while (panel->getOffset() < 0 && frames < 5000) {
      Step();
      ++frames;
    }
    EXPECT_GE(panel->getOffset(), 0);
    // Example: at 16.667 ms the slide-in takes 60 frames, 60 × 16.667 = 1000.02 ms, inside the
    // tolerance of one frame plus 10 ms.
    EXPECT_NEAR(frames * ms, 1000.0, ms + 10.0);  // 150 units at 150 per second
    panel->startSlideMotions();
    std::vector<int> events;
    // Runs until the first posted event, which should come as the slide-out ends.
    for (int i = 0; i < 5000 && events.empty(); ++i) {
      Step();
      for (int code : Drain()) events.push_back(code);
    }
    // The slide-out stops at -200, further out than the -150 the slide-in starts from.
    EXPECT_EQ(panel->getOffset(), -200);
    // Twenty more frames check that the finished slide-out posts nothing further.
    for (int i = 0; i < 20; ++i) Step();
    for (int code : Drain()) events.push_back(code);
    EXPECT_EQ(events, std::vector<int>{GE_PANEL_OUT});
    EXPECT_FALSE(panel->isSlidingOut());
  }
}

TEST_F(PanelTest, MessageHoldsSlideOutButNotSlideIn) {
  // At 16.667 ms, 10 frames are about 0.17 s, enough to move the panel off -150 if sliding in runs
  // while the message shows.
  SetStep(16.667);
  panel->getMessage().show(false);
  panel->show();
  Steps(10);
  EXPECT_GT(panel->getOffset(), -150);  // sliding in goes on
  // 100 more frames (about 1.7 s) let the slide-in finish before the slide-out starts.
  Steps(100);
  panel->startSlideMotions();
  const int before = panel->getOffset();
  Steps(100);
  // The offset stays put for 100 frames while the message is up, and no event is posted.
  EXPECT_EQ(panel->getOffset(), before);
  EXPECT_TRUE(Drain().empty());
  panel->getMessage().hide();
  // Once the message is hidden, 100 frames finish the held slide-out and post the event once.
  Steps(100);
  EXPECT_EQ(Drain(), std::vector<int>{GE_PANEL_OUT});
}

TEST_F(PanelTest, PowerupButtonFillsOnceFromTenFills) {
  // Without power-ups in the level nothing fills.
  panel->addPowerupFill(0.5f);
  EXPECT_EQ(panel->getPowerupButton().getFill(), 0.0f);
  // From here fills count; the earlier 0.5 left nothing behind, since nine tenths on top of it
  // would already pass 1.0 yet the button is not full.
  panel->setHintsEnabled(true);
  for (int i = 0; i < 9; ++i) panel->addPowerupFill(0.1f);
  EXPECT_FALSE(panel->isPowerupFull());
  EXPECT_TRUE(CFoodManager::getSingleton().isEnabled());
  EXPECT_EQ(panel->getPowerupButton().getAnimation(), nullptr);
  panel->addPowerupFill(0.1f);  // in float, ten tenths reach 1.0
  EXPECT_TRUE(panel->isPowerupFull());
  // Filling the button switches the food manager off; TearDown switches it back on.
  EXPECT_FALSE(CFoodManager::getSingleton().isEnabled());
  ASSERT_NE(panel->getPowerupButton().getAnimation(), nullptr);
  EXPECT_EQ(panel->getPowerupButton().getAnimation()->getSprite()->getTextureName(), "powerupfilled_.ifl");
  CSpriteWrap* animation = panel->getPowerupButton().getAnimation();
  // Fills past full keep the fill at 1.0 and do not restart the filled animation, so the pointer
  // stays the same.
  for (int i = 0; i < 5; ++i) panel->addPowerupFill(0.1f);
  EXPECT_EQ(panel->getPowerupButton().getAnimation(), animation);  // not started again
  EXPECT_EQ(panel->getPowerupButton().getFill(), 1.0f);
  // Only one powerup_ready.ogg over all fifteen fills: the sound plays on the fill that reaches
  // full.
  EXPECT_EQ(sounds->CollectNames(), std::vector<std::string>{"powerup_ready.ogg"});
  // resetPowerupFill empties the button again.
  panel->resetPowerupFill();
  EXPECT_FALSE(panel->isPowerupFull());
}

// Once full, the power-up's hint tells how to use it rather than how it fills.
TEST_F(PanelTest, PowerupHintTellsHowToUseAFullButton) {
  // Only ids 52 and 70 have texts in this locale.
  CXMLLocale texts("<root><item id=\"52\" value=\"filling\"/><item id=\"70\" value=\"ready\"/></root>");
  CXMLLocale::setSingleton(&texts);
  panel->setHintsEnabled(true);
  panel->setPlayEnabled(true);
  auto shown = [&] { return Quenlor::FromGuiString(panel->getPowerupHint()->getTextWindow()->getText()); };
  Step();
  // The panel was built in SetUp under the fixture's locale, so its first hint is still that
  // locale's text for id 52; the new texts appear only when the hint is set again.
  EXPECT_EQ(shown(), "text 52");  // as built
  for (int i = 0; i < 10; ++i) panel->addPowerupFill(0.1f);
  Step();
  // A full button switches the hint to id 70.
  EXPECT_EQ(shown(), "ready");
  panel->resetPowerupFill();
  Step();
  // Emptying it switches back to id 52, now read from the new locale.
  EXPECT_EQ(shown(), "filling");
  // Restores the fixture's locale before texts, a local, is destroyed.
  CXMLLocale::setSingleton(locale.get());
}

// The shuffle's frame hangs on the panel only where the shuffle is: not in the mini-game.
TEST_F(PanelTest, TheShuffleFrameShowsOnlyWhilePlayIsEnabled) {
  for (const bool play : {true, false}) {
    SCOPED_TRACE(play);
    panel->setPlayEnabled(play);
    Step();
    int frames = 0;
    // Counts draws of the shuffle frame's texture in the render log: exactly one with play on,
    // none with it off.
    for (const auto& entry : renderLog->Entries()) frames += entry.name == "buttons-bonuses.dds";
    EXPECT_EQ(frames, play ? 1 : 0);
  }
}

TEST_F(PanelTest, ShuffleFillsAfterSixtySecondsOfUnpausedPlay) {
  // At 100 ms a frame, 60 s of play is 600 Steps.
  SetStep(100.0);
  ASSERT_NO_FATAL_FAILURE(ShowAndSettle());
  panel->resetShuffleFill();
  CFillButton& shuffle = panel->getShuffleButton();
  // Paused, or while the message shows, nothing grows.
  Quenlor::CTimer::Instance().SetPaused(true);
  Steps(100);
  Quenlor::CTimer::Instance().SetPaused(false);
  EXPECT_EQ(shuffle.getFill(), 0.0f);
  // 100 frames with the message up add nothing either, so the fill only counts from here.
  panel->getMessage().show(false);
  Steps(100);
  panel->getMessage().hide();
  EXPECT_EQ(shuffle.getFill(), 0.0f);
  // A click before it is full reaches nothing.
  Steps(590);
  EXPECT_FALSE(shuffle.isFull());
  EXPECT_TRUE(shuffle.getWindow()->isDisabled());
  ClickWindow(shuffle.getWindow());
  EXPECT_TRUE(Drain().empty());
  // Up to 20 more frames; about ten should fill it.
  for (int i = 0; i < 20 && !shuffle.isFull(); ++i) Step();
  EXPECT_TRUE(shuffle.isFull());
  ASSERT_NE(shuffle.getAnimation(), nullptr);  // plays once from the frame it filled
  EXPECT_EQ(shuffle.getAnimation()->getSprite()->getTextureName(), "shufflefilled.ifl");
  EXPECT_FALSE(shuffle.getWindow()->isDisabled());
  // Drops sounds played while filling, so only the click's sound is checked.
  sounds->Collect();
  ClickWindow(shuffle.getWindow());
  // A click on the full button posts GE_RESHUFFLE_REQUESTED once, empties the fill and plays
  // use_shuffle.ogg.
  EXPECT_EQ(Drain(), std::vector<int>{GE_RESHUFFLE_REQUESTED});
  EXPECT_EQ(shuffle.getFill(), 0.0f);
  EXPECT_EQ(sounds->CollectNames(), std::vector<std::string>{"use_shuffle.ogg"});
  // The board not settled keeps a full button shut.
  shuffle.setFill(1.0f);
  panel->setShuffleEnabled(false);
  // The enable state is applied on the next Step.
  Step();
  EXPECT_TRUE(shuffle.getWindow()->isDisabled());
}

TEST_F(PanelTest, PowerupClicksArmAndDisarmOnlyWhenFull) {
  CGameServices& services = CGameServices::getSingleton();
  panel->setHintsEnabled(true);
  ASSERT_NO_FATAL_FAILURE(ShowAndSettle());
  CFillButton& button = panel->getPowerupButton();
  // The button sits 372 units left of the panel offset and 96 below, so it moves with the slide.
  EXPECT_EQ(button.getPosition(), CVector3(static_cast<float>(panel->getOffset()) - 372.0f, -96.0f, 0.0f));
  // A half-filled button ignores the click and nothing is armed.
  panel->addPowerupFill(0.5f);
  Step();
  ClickWindow(button.getWindow());
  EXPECT_FALSE(services.powerupArmed);
  // Five more tenths bring the fill to full.
  for (int i = 0; i < 5; ++i) panel->addPowerupFill(0.1f);
  Step();
  // Drops powerup_ready.ogg played on filling, so only powerup_take.ogg from the arming click is
  // left to check.
  sounds->Collect();
  ClickWindow(button.getWindow());
  EXPECT_TRUE(services.powerupArmed);
  EXPECT_EQ(sounds->CollectNames(), std::vector<std::string>{"powerup_take.ogg"});
  Step();
  // A second click on the full button disarms it again, silently and without posting an event.
  ClickWindow(button.getWindow());
  EXPECT_FALSE(services.powerupArmed);
  EXPECT_TRUE(sounds->CollectNames().empty());
  EXPECT_TRUE(Drain().empty());
}

TEST_F(PanelTest, MenuButtonPostsThirteenWithAClick) {
  ASSERT_NO_FATAL_FAILURE(ShowAndSettle());
  sounds->Collect();
  const CEGUI::UVector2 place = panel->getMenuButton()->getPosition();
  // The menu button's x offset follows the panel, 14 pixels right of its offset.
  EXPECT_FLOAT_EQ(place.d_x.d_offset, static_cast<float>(panel->getOffset()) + 14.0f);
  ClickWindow(panel->getMenuButton());
  // One click posts GE_MENU_REQUESTED and plays Click.ogg.
  EXPECT_EQ(Drain(), std::vector<int>{GE_MENU_REQUESTED});
  EXPECT_EQ(sounds->CollectNames(), std::vector<std::string>{"Click.ogg"});
}

TEST_F(PanelTest, ClockRule) {
  // Each updateClock frame is 0.1 s, so with the 10 s period each running frame adds 0.01 to the
  // fraction.
  SetStep(100.0);
  struct Case {
    const char* what;
    float credit;      // given before (negative: given back)
    float freeze;
    int frames;
    float fraction;    // after, period 10 s
    float creditAfter;
  };
  // Worked cases: credit 0.5 lasts 5 frames, fraction 0.5/10 = 0.05; credit 0.25 goes 0.15, 0.05,
  // then the third frame would make it negative, so the clock still runs that whole frame (0.03)
  // and the credit is set to 0; -1.0 given back drains 0.5 per frame with the fraction already at
  // 0; 20 s of credit run 120 frames, the fraction stops at 1 after 100, and 20 - 12 = 8 s remain.
  const Case cases[] = {
      {"credit runs the clock at 1 per second", 0.5f, 0.0f, 5, 0.05f, 0.0f},
      {"the step that changes the sign empties the credit", 0.25f, 0.0f, 3, 0.03f, 0.0f},
      {"time given back drains at 5 per second, never below 0", -1.0f, 0.0f, 3, 0.0f, 0.0f},
      {"no credit, no move", 0.0f, 0.0f, 5, 0.0f, 0.0f},
      {"a freeze stops giving back", -1.0f, 5.0f, 0, 0.0f, 0.0f},
      {"the fraction is clamped to 1", 20.0f, 0.0f, 120, 1.0f, 8.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // setPeriod restarts the fraction at 0 for each case.
    panel->setPeriod(10.0f);
    panel->giveTime(panel->getTimeCredit());  // empty the credit left by the last case
    ASSERT_EQ(panel->getTimeCredit(), 0.0f);
    // The freeze goes on before the time is given back, so the case checks that a running freeze
    // swallows giveTime.
    if (c.freeze > 0.0f) panel->freeze(c.freeze);
    if (c.credit > 0.0f) panel->addTime(c.credit);
    if (c.credit < 0.0f) panel->giveTime(-c.credit);
    for (int i = 0; i < c.frames; ++i) {
      Frame();
      panel->updateClock();
    }
    EXPECT_NEAR(panel->getTimeFraction(), c.fraction, 1e-5f);
    EXPECT_NEAR(panel->getTimeCredit(), c.creditAfter, 1e-4f);
    // Counting the freeze down to 0 here keeps it out of the next case.
    panel->addTime(panel->getFreezeTime());  // a running freeze counts down with time added
    EXPECT_LE(panel->getFreezeTime(), 0.0f);
  }
}

TEST_F(PanelTest, GivenBackTimeTakesTheFractionDownFiveTimesFaster) {
  SetStep(100.0);
  panel->setPeriod(10.0f);
  // Two seconds of credit over 20 frames of 0.1 s bring the fraction to 2/10 = 0.2 and leave no
  // credit.
  panel->addTime(2.0f);
  for (int i = 0; i < 20; ++i) {
    Frame();
    panel->updateClock();
  }
  EXPECT_NEAR(panel->getTimeFraction(), 0.2f, 1e-5f);
  panel->giveTime(0.5f);  // credit 0: -0.5
  Frame();
  panel->updateClock();  // one frame at 5 per second: the whole half second
  // 0.5 s taken off a 10 s period: 0.2 - 0.05 = 0.15, and the credit is back to 0.
  EXPECT_NEAR(panel->getTimeFraction(), 0.15f, 1e-5f);
  EXPECT_EQ(panel->getTimeCredit(), 0.0f);
  // While the credit is negative, played time is not credited.
  panel->giveTime(1.0f);
  panel->addTime(5.0f);
  // addTime is ignored outright, not set against the debt: -1 stays -1, not 4.
  EXPECT_EQ(panel->getTimeCredit(), -1.0f);
}

TEST_F(PanelTest, NoTimeGivenBackOnceTheTimeIsUp) {
  SetStep(100.0);
  panel->setPeriod(10.0f);
  // 10.5 s of credit outlast the 10 s period: the fraction reaches 1 after 100 frames and stays
  // there for the remaining 10.
  panel->addTime(10.5f);
  for (int i = 0; i < 110; ++i) {
    Frame();
    panel->updateClock();
  }
  ASSERT_EQ(panel->getTimeFraction(), 1.0f);
  const float credit = panel->getTimeCredit();
  // Once the fraction is 1, giveTime leaves the credit unchanged and updateClock keeps the
  // fraction at 1.
  panel->giveTime(3.0f);
  EXPECT_EQ(panel->getTimeCredit(), credit);
  for (int i = 0; i < 10; ++i) {
    Frame();
    panel->updateClock();
  }
  EXPECT_EQ(panel->getTimeFraction(), 1.0f);
}

TEST_F(PanelTest, ANewPeriodStartsAFreshClock) {
  // The last level ends with time given back and a freeze running; neither reaches the next.
  SetStep(100.0);
  panel->setPeriod(10.0f);
  panel->giveTime(40.0f);
  panel->freeze(20.0f);
  // Calling setPeriod again clears both the -40 s credit and the 20 s freeze.
  panel->setPeriod(10.0f);
  EXPECT_EQ(panel->getTimeCredit(), 0.0f);
  EXPECT_LE(panel->getFreezeTime(), 0.0f);
  // Twenty frames each adding 0.1 s give 2 s, fraction 0.2; the looser tolerance allows for
  // summing 0.1 twenty times in float.
  for (int i = 0; i < 20; ++i) {
    Frame();
    panel->addTime(0.1f);
    panel->updateClock();
  }
  EXPECT_NEAR(panel->getTimeFraction(), 0.2f, 1e-4f);
}

TEST_F(PanelTest, FreezesAddUpAndStopBothDirections) {
  panel->setPeriod(10.0f);
  panel->freeze(2.0f);
  panel->freeze(3.0f);
  // Freezes add: 2 + 3 = 5 s.
  EXPECT_EQ(panel->getFreezeTime(), 5.0f);
  EXPECT_TRUE(panel->isFreezeShown());
  panel->addTime(4.0f);  // counts the freeze down instead
  // With the freeze still running, giveTime is ignored as well, so the credit stays 0.
  panel->giveTime(3.0f);
  EXPECT_EQ(panel->getTimeCredit(), 0.0f);
  EXPECT_FLOAT_EQ(panel->getFreezeTime(), 1.0f);
  // Of the 1.5 s, 1 s ends the freeze and the rest is not credited; only the following 2 s reach
  // the credit, giving 2.0 rather than 2.5.
  panel->addTime(1.5f);
  panel->addTime(2.0f);
  EXPECT_EQ(panel->getTimeCredit(), 2.0f);
  // The freeze pictures play back to 0 and then leave.
  SetStep(100.0);
  // 30 frames of 0.1 s give the freeze pictures 3 s to play back to 0 and hide.
  for (int i = 0; i < 30; ++i) {
    Frame();
    panel->updateClock();
  }
  EXPECT_FALSE(panel->isFreezeShown());
}

TEST_F(PanelTest, PeriodNotAboveZeroTakesTheDefault) {
  testsupport::LogCapture capture;
  // Zero, negative, NaN and infinite periods each fall back to 120 s, keep the clock running, and
  // one credited frame must not leave a NaN fraction.
  for (float period : {0.0f, -5.0f, std::nanf(""), INFINITY}) {
    panel->setPeriod(period);
    EXPECT_EQ(panel->getPeriod(), 120.0f) << period;
    EXPECT_TRUE(panel->isClockRunning());
    panel->addTime(1.0f);
    Frame();
    panel->updateClock();
    EXPECT_FALSE(std::isnan(panel->getTimeFraction()));
  }
  // The fallback is reported at error level with a message naming 120.
  EXPECT_TRUE(capture.Has(Quenlor::LOG_ERROR, "120 is used"));
  // A valid period afterwards is taken as given.
  panel->setPeriod(30.0f);
  EXPECT_EQ(panel->getPeriod(), 30.0f);
}

TEST_F(PanelTest, TimeUpOpensTheMessageOncePerLevelByTheLives) {
  SetStep(100.0);
  struct Case {
    int lives;
    const char* text;
  };
  // Two lives left give text 58, none give text 59.
  for (const Case& c : {Case{2, "text 58"}, Case{0, "text 59"}}) {
    SCOPED_TRACE(c.lives);
    panel->setLives(c.lives);
    panel->getLivesCounter().setValue(c.lives, false);
    panel->resetLevel();
    panel->setPeriod(1.0f);
    panel->show();
    // With a 1 s period, 15 frames of 0.1 s credit 1.5 s, so the clock runs out during these
    // steps.
    Steps(15);
    ASSERT_EQ(panel->getTimeFraction(), 1.0f);
    EXPECT_TRUE(panel->isTimeUpShown());
    ASSERT_TRUE(panel->getMessage().isShown());
    EXPECT_EQ(Quenlor::FromGuiString(panel->getMessage().getText()->getText()), c.text);
    EXPECT_TRUE(panel->getMessage().getRoot()->isVisible());
    // The losing music is started at full target volume and kept when silent.
    const CSoundManager::MusicRecord* music = CSoundManager::getSingleton().findMusic("Muz Losser.ogg");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->targetVolume, 1.0f);
    EXPECT_FALSE(music->stopWhenSilent);
    EXPECT_TRUE(CSoundManager::isGroupPlaying(*CSoundManager::getSingleton().findGroup("Muz Losser.ogg")));
    // Closed, it does not open again in the same level.
    panel->getMessage().hide();
    // Five more frames with the fraction still at 1 must not reopen it.
    Steps(5);
    EXPECT_FALSE(panel->getMessage().isShown());
  }
  // A stopped clock (the mini-game) never opens it.
  panel->resetLevel();
  panel->setPeriod(1.0f);
  // With the clock stopped the fraction can sit at 1 and still no message opens.
  panel->setClockRunning(false);
  Steps(20);
  EXPECT_EQ(panel->getTimeFraction(), 1.0f);
  EXPECT_FALSE(panel->getMessage().isShown());
}

// The time-up texts are longer than the message's box is wide: they must wrap inside it rather
// than run off both sides.
TEST_F(PanelTest, TimeUpMessageTextsFitTheirBox) {
  panel->getMessage().show(true);
  CEGUI::Window* window = panel->getMessage().getText();
  const CEGUI::Font* font = window->getFont();
  ASSERT_NE(font, nullptr);
  const CEGUI::Sizef box = window->getPixelSize();
  // Wrapping is read from the window's HorzFormatting property; without word wrap the whole text
  // is measured as one line.
  const bool wraps = window->getProperty("HorzFormatting").find("WordWrap") != CEGUI::String::npos;
  for (const char* text : {"Time is up! Try this level again.", "Time is up and no lives are left. Game over."}) {
    SCOPED_TRACE(text);
    // Lines as a word-wrapping box breaks them; one line otherwise.
    std::vector<CEGUI::String> lines{""};
    std::string word;
    std::istringstream words(text);
    while (words >> word) {
      // A line's first word stands alone; later words join with a space.
      const CEGUI::String next = lines.back().empty() ? CEGUI::String(word) : lines.back() + " " + word;
      // A word starts a new line only when the current line already has words and adding it would
      // pass the box width; a single word wider than the box stays on its line and fails the check
      // below.
      if (wraps && !lines.back().empty() && font->getTextExtent(next) > box.d_width)
        lines.emplace_back(word);
      else
        lines.back() = next;
    }
    // Every line must fit the width, and the lines stacked at the font's line spacing must fit the
    // height: two lines at 20-pixel spacing need a box at least 40 pixels high.
    for (const CEGUI::String& line : lines) EXPECT_LE(font->getTextExtent(line), box.d_width) << line;
    EXPECT_LE(lines.size() * font->getLineSpacing(), box.d_height);
  }
  // Hidden so the message is down for the rest of the test.
  panel->getMessage().hide();
}

TEST_F(PanelTest, ScaleChainShowsFromFortyFourToAlmostAllOfItsPicture) {
  CSprite* chain = panel->getScaleChain();
  ASSERT_GT(chain->getHeight(), 0.0f);
  panel->setPeriod(10.0f);
  Frame();
  panel->updateClock();
  // At fraction 0 the chain shows 44% of its picture height, truncated to whole pixels: a
  // 300-pixel picture shows 132.
  EXPECT_EQ(chain->getQuadHeight(), std::trunc(0.44f * chain->getHeight()));
  EXPECT_EQ(chain->getQuadWidth(), chain->getWidth());
  // 20 s of credit over 110 frames of 0.1 s (11 s) run the 10 s clock past its end.
  panel->addTime(20.0f);
  SetStep(100.0);
  for (int i = 0; i < 110; ++i) {
    Frame();
    panel->updateClock();
  }
  ASSERT_EQ(panel->getTimeFraction(), 1.0f);
  // At fraction 1 the chain shows 98.88% of its height, trunc(296.64) = 296 for 300 pixels; the
  // frozen chain follows the same rule.
  EXPECT_EQ(chain->getQuadHeight(), std::trunc(0.9888f * chain->getHeight()));
  CSprite* frozen = panel->getFrozenChain();
  EXPECT_EQ(frozen->getQuadHeight(), std::trunc(0.9888f * frozen->getHeight()));
}

TEST_F(PanelTest, PowerupPicturesForEveryKind) {
  // One row per power-up kind 0 to 4, three pictures each; column 0 is drawn while the button is
  // not full and column 1 once it is.
  const char* const expected[5][3] = {
      {"_seaurchin_0000.dds", "seaurchin_move_0000.ifl", "seaurchin_move_0000.ifl"},
      {"pearl.ifl", "pearl_full.ifl", "pearl_move.ifl"},
      {"turtle_stay.ifl", "turtle_move.ifl", "turtle_move.ifl"},
      {"ray.ifl", "ray_stay.ifl", "ray_move.ifl"},
      {"cara.ifl", "cara_spray_move.ifl", "cara_move.ifl"},
  };
  for (int kind = 0; kind < 5; ++kind) {
    CGameServices::getSingleton().selectedPowerup = kind;
    // buildPowerupPictures reads the selected kind, so it is rebuilt after each change.
    panel->buildPowerupPictures();
    for (int i = 0; i < 3; ++i) {
      ASSERT_NE(panel->getPowerupPicture(i), nullptr);
      EXPECT_EQ(panel->getPowerupPicture(i)->getTextureName(), expected[kind][i]);
    }
  }
  // Drawn at (offset - 345, -129): idle while the button is not full, full once it is.
  panel->setHintsEnabled(true);
  // Kind 4 stays selected from the loop, so the drawn pictures are its cara ones; TearDown puts
  // the kind back to 0.
  panel->show();
  Step();
  // True when any draw in the render log used the given texture name.
  auto drawn = [&](const std::string& name) {
    for (const auto& entry : renderLog->Entries())
      if (entry.name == name) return true;
    return false;
  };
  EXPECT_TRUE(drawn("cara.ifl"));
  for (int i = 0; i < 10; ++i) panel->addPowerupFill(0.1f);
  Step();
  EXPECT_TRUE(drawn("cara_spray_move.ifl"));
  EXPECT_FALSE(drawn("cara.ifl"));
}

TEST_F(PanelTest, ScoreCounterRollsToTheValue) {
  panel->setScore(1234567);
  // setScore stores the value at once; the wheels then roll towards it.
  EXPECT_EQ(panel->getScoreCounter().getValue(), 1234567);
  SetStep(100.0);
  // 120 frames of 0.1 s give the wheels 12 s to settle.
  Steps(120);
  std::string shown;
  // Each wheel's position modulo 10 is the digit it shows; wheels 0 to 5 in order read 234567 for
  // the score 1234567.
  for (int i = 0; i < 6; ++i)
    shown += std::to_string(static_cast<int>(panel->getScoreCounter().getWheel(static_cast<size_t>(i))->getPosition()) % 10);
  EXPECT_EQ(shown, "234567");
}

// A level as the controller plays it: the panel slides in, a 2-second clock runs out, the
// message shows text 58 with the losing music, its OK slides the panel out, event 20 once.
TEST_F(PanelTest, LevelRunsOutAndEndsWithOneEventTwenty) {
  // Run at about 60 frames per second and at 1 ms frames.
  for (double ms : {16.667, 1.0}) {
    SCOPED_TRACE(ms);
    SetStep(ms);
    panel->resetLevel();
    panel->setLives(3);
    // Three lives, so the time-up text is the one for lives left; the 2 s clock is fed only
    // through Step.
    panel->setPeriod(2.0f);
    // Hides any message left up by the previous round.
    panel->getMessage().hide();
    panel->show();
    std::vector<int> events;
    int frames = 0;
    while (!panel->getMessage().isShown() && frames < 10000) {
      Step();
      ++frames;
    }
    ASSERT_TRUE(panel->getMessage().isShown());
    EXPECT_GE(panel->getOffset(), 0);
    // Example: at 16.667 ms the 2 s clock runs out after about 120 frames; the tolerance is three
    // frames plus 1 ms.
    EXPECT_NEAR(frames * ms, 2000.0, 3.0 * ms + 1.0);
    EXPECT_EQ(Quenlor::FromGuiString(panel->getMessage().getText()->getText()), "text 58");
    EXPECT_NE(CSoundManager::getSingleton().findMusic("Muz Losser.ogg"), nullptr);
    // The message's OK closes it and starts the slide-out at once.
    ClickWindow(panel->getMessage().getOkButton());
    EXPECT_FALSE(panel->getMessage().isShown());
    EXPECT_TRUE(panel->isSlidingOut());
    // 3000 frames are 3 s even at 1 ms, enough for the slide-out; every event is collected to
    // check GE_PANEL_OUT comes once.
    for (int i = 0; i < 3000; ++i) {
      Step();
      for (int code : Drain()) events.push_back(code);
    }
    EXPECT_EQ(events, std::vector<int>{GE_PANEL_OUT});
    EXPECT_EQ(panel->getOffset(), -200);
    // Stops the losing music so the next round starts without it.
    CSoundManager::getSingleton().stop("Muz Losser.ogg");
  }
}

}  // namespace
