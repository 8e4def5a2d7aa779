/*
 * Tests the Direct3D 9 render window against a FakeEngine. Scripted platform window events are
 * posted and pumped, and each test checks what reaches an InputRecorder, along with the window's
 * geometry and flags, the render system's device-lost state, log lines and the engine's record of
 * graphics calls. The Window fixture creates one window, hooks the recorder up as its input
 * handler and clears the record, so each expected call list starts empty. The WindowSwitch and
 * WindowCreate tests build their own engine so they can choose fullscreen or windowed creation,
 * and they check whether a device reset waits for Present or happens at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_engine.h"
#include "log_capture.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_d3d9renderwindow.h"
#include "quenlor_root.h"

using namespace Quenlor;
using plat::WindowEvent;
using plat::WindowEventType;
using testsupport::FakeEngine;
using testsupport::LogCapture;
using Lines = std::vector<std::string>;

namespace {

// Keeps every translated input event in arrival order, so tests can compare indices against the
// events they pumped.
class InputRecorder : public IInputHandler {
 public:
  bool Handle(const CInputEvent& event) override {
    events.push_back(event);
    return false;  // the window ignores the answer
  }
  std::vector<CInputEvent> events;
};

// Builds a window event with only its type set; the other helpers start from it and fill in the
// fields their kind of event uses.
WindowEvent Event(WindowEventType type) {
  WindowEvent event;
  event.type = type;
  return event;
}

WindowEvent Mouse(WindowEventType type, uint16_t x, uint16_t y) {
  WindowEvent event = Event(type);
  event.x = x;
  event.y = y;
  return event;
}

WindowEvent Key(WindowEventType type, uint32_t virtualKey, unsigned char character, bool shift, bool control,
                uint32_t keyData) {
  WindowEvent event = Event(type);
  event.virtualKey = virtualKey;
  event.character = character;
  event.shift = shift;
  event.control = control;
  event.keyData = keyData;
  return event;
}

WindowEvent Activate(bool active) {
  WindowEvent event = Event(WindowEventType::Activate);
  event.active = active;
  return event;
}

class Window : public ::testing::Test {
 protected:
  // Clearing the record after creation keeps the window-creation calls out of the lists that tests
  // compare with engine.record().
  Window() {
    window = engine.CreateWindow();
    window->SetInputHandler(&input);
    engine.graphics().ClearRecord();
  }
  // Posts every event first and then pumps once, so the whole list is handled within a single
  // PumpEvents call.
  void Pump(const std::vector<WindowEvent>& events) {
    for (const WindowEvent& event : events) engine.Post(event);
    engine.graphics().PumpEvents();
  }

  FakeEngine engine;
  InputRecorder input;
  CD3D9RenderWindow* window = nullptr;
};

}  // namespace

TEST_F(Window, MouseEventsCarryActionAndPosition) {
  struct Case {
    const char* what;
    std::vector<WindowEvent> events;
    std::vector<uint32_t> actions;
  };
  // Expected actions per event are left down 0, left up 2, left double click 5, right down 1,
  // right up 3 and move 4. The double click comes as its own action in place of a second down, and
  // every event keeps the position 1,2.
  const std::vector<Case> cases = {
      {"left double click",
       {Mouse(WindowEventType::LeftButtonDown, 1, 2), Mouse(WindowEventType::LeftButtonUp, 1, 2),
        Mouse(WindowEventType::LeftButtonDoubleClick, 1, 2), Mouse(WindowEventType::LeftButtonUp, 1, 2)},
       {0, 2, 5, 2}},
      {"right press and release, then move",
       {Mouse(WindowEventType::RightButtonDown, 1, 2), Mouse(WindowEventType::RightButtonUp, 1, 2),
        Mouse(WindowEventType::MouseMove, 1, 2)},
       {1, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    input.events.clear();
    Pump(c.events);
    ASSERT_EQ(input.events.size(), c.actions.size());
    for (size_t i = 0; i < c.actions.size(); ++i) {
      EXPECT_EQ(input.events[i].type, INPUT_MOUSE);
      EXPECT_EQ(input.events[i].mouse.action, c.actions[i]);
      EXPECT_EQ(input.events[i].mouse.x, 1u);
      EXPECT_EQ(input.events[i].mouse.y, 2u);
    }
  }
  input.events.clear();
  // A move to 799,599 checks that the far corner of the 800 x 600 area passes through unchanged.
  Pump({Mouse(WindowEventType::MouseMove, 799, 599)});
  ASSERT_EQ(input.events.size(), 1u);
  EXPECT_EQ(input.events[0].mouse.x, 799u);
  EXPECT_EQ(input.events[0].mouse.y, 599u);
}

TEST_F(Window, KeyEventsCarryTheKeyFields) {
  // Key down and key up should carry shift, control and the key data word unchanged; the up event
  // is sent with character 0 and with control set.
  Pump({Key(WindowEventType::KeyDown, 0x41, 'A', true, false, 0x001E0001u),
        Key(WindowEventType::KeyUp, 0x41, 0, true, true, 0xC01E0001u)});
  ASSERT_EQ(input.events.size(), 2u);
  const CInputEvent::CKey& down = input.events[0].key;
  EXPECT_EQ(input.events[0].type, INPUT_KEY);
  EXPECT_EQ(down.character, 'A');
  EXPECT_EQ(down.virtualKey, 0x41u);
  // virtualKey2 is expected to mirror virtualKey.
  EXPECT_EQ(down.virtualKey2, 0x41u);
  EXPECT_TRUE(down.pressed);
  EXPECT_TRUE(down.shift);
  EXPECT_FALSE(down.control);
  EXPECT_EQ(down.keyData, 0x001E0001u);
  const CInputEvent::CKey& up = input.events[1].key;
  EXPECT_FALSE(up.pressed);
  EXPECT_TRUE(up.control);
  EXPECT_EQ(up.keyData, 0xC01E0001u);
  EXPECT_EQ(up.character, 0);
}

TEST_F(Window, CodePageCharactersReachTheHandlerAsBytes) {
  // A byte above 127 must arrive unchanged; the cast in the check compares it as unsigned whether
  // or not char is signed.
  Pump({Key(WindowEventType::KeyDown, 0x46, 0xE0, false, false, 0x00210001u)});  // Cyrillic a
  ASSERT_EQ(input.events.size(), 1u);
  EXPECT_EQ(static_cast<unsigned char>(input.events[0].key.character), 0xE0);
}

TEST_F(Window, ActivationSetsTheFlagAndCarriesTheActiveWordFirst) {
  // A new window starts active, and each Activate event both flips IsActive and reaches the
  // handler.
  EXPECT_TRUE(window->IsActive());
  Pump({Activate(false)});
  EXPECT_FALSE(window->IsActive());
  Pump({Activate(true)});
  EXPECT_TRUE(window->IsActive());
  ASSERT_EQ(input.events.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    uint32_t active = i == 0 ? 0u : 1u;
    EXPECT_EQ(input.events[i].type, INPUT_ACTIVATE);
    // lParam and wParam both carry the active flag, 0 for the first event and 1 for the second,
    // while action stays 0.
    EXPECT_EQ(input.events[i].activate.lParam, active);
    EXPECT_EQ(input.events[i].activate.wParam, active);
    EXPECT_EQ(input.events[i].activate.action, 0u);
  }
}

TEST_F(Window, EventsAreDroppedWithoutAnInputHandler) {
  // A null handler is accepted, and afterwards nothing reaches the recorder.
  window->SetInputHandler(nullptr);
  Pump({Mouse(WindowEventType::LeftButtonDown, 5, 5), Key(WindowEventType::KeyDown, 0x41, 'a', false, false, 1),
        Activate(false)});
  EXPECT_TRUE(input.events.empty());
  // The window itself still follows them.
  EXPECT_FALSE(window->IsActive());
}

TEST_F(Window, MoveOrResizeMarksTheDeviceLostAndKeepsTheBackBuffer) {
  // The window state is changed before pumping so that the resize reads the new position 30,40 and
  // the size 1000 x 700.
  engine.windowState().x = 30;
  engine.windowState().y = 40;
  engine.windowState().width = 1000;
  engine.windowState().height = 700;
  LogCapture log;
  Pump({Event(WindowEventType::MovedOrResized)});

  // The window takes the new geometry, but the present parameters keep the 800 x 600 back buffer.
  // The device is only flagged lost, the message is logged once and no input event is produced.
  EXPECT_TRUE(engine.renderSystem().IsDeviceLost());
  EXPECT_EQ(log.Count(LOG_INFO, "!!! Direct3D Device Lost!"), 1);
  EXPECT_EQ(window->GetLeft(), 30);
  EXPECT_EQ(window->GetTop(), 40);
  EXPECT_EQ(window->GetWidth(), 1000u);
  EXPECT_EQ(window->GetHeight(), 700u);
  EXPECT_EQ(window->GetPresentParameters().backBufferWidth, 800u);
  EXPECT_EQ(window->GetPresentParameters().backBufferHeight, 600u);
  EXPECT_TRUE(input.events.empty());

  engine.graphics().ClearRecord();
  // The reset waits for Present, which checks the cooperative level, resets at the kept 800 x 600
  // windowed size, presents and then clears the lost flag.
  window->Present();
  EXPECT_EQ(engine.record(), (Lines{"TestCooperativeLevel", "Reset 800x600 windowed", "Present"}));
  EXPECT_FALSE(engine.renderSystem().IsDeviceLost());
}

TEST_F(Window, MinimisedOrDestroyedWindowsDoNotMarkTheDeviceLost) {
  // While the window is minimised the resize is ignored: the width stays 800 and the device is not
  // flagged lost.
  engine.windowState().minimised = true;
  Pump({Event(WindowEventType::MovedOrResized)});
  EXPECT_FALSE(engine.renderSystem().IsDeviceLost());
  EXPECT_EQ(window->GetWidth(), 800u);

  engine.windowState().minimised = false;
  // After Destroy, a direct WindowMovedOrResized call must also leave the device alone.
  window->Destroy();
  window->WindowMovedOrResized();
  EXPECT_FALSE(engine.renderSystem().IsDeviceLost());
}

TEST_F(Window, CloseDestroysTheWindowAndDropsLaterEvents) {
  // The close handler runs once, while the window still stands (the last save and its message).
  int handled = 0;
  // From inside the handler the test checks that the window is not yet closed and that
  // DestroyWindow has not been recorded.
  window->SetCloseHandler([&] {
    ++handled;
    EXPECT_FALSE(window->IsClosed());
    EXPECT_EQ(engine.record(), Lines{"PumpEvents"});
  });
  // The mouse event and the second Close that follow the first Close are expected to be dropped,
  // so the handler runs once and the recorder stays empty.
  Pump({Event(WindowEventType::Close), Mouse(WindowEventType::LeftButtonDown, 1, 1), Event(WindowEventType::Close)});
  EXPECT_EQ(handled, 1);
  EXPECT_TRUE(window->IsClosed());
  EXPECT_FALSE(window->IsActive());
  // Closing also clears the active flag, and DestroyWindow for window 1 is recorded after the
  // pump.
  EXPECT_EQ(engine.record(), (Lines{"PumpEvents", "DestroyWindow 1"}));
  EXPECT_TRUE(input.events.empty());
}

TEST_F(Window, SystemCursorVisibility) {
  // Hiding the cursor updates the window's flag and the window state, and records one call for
  // window 1.
  EXPECT_TRUE(window->IsSystemCursorVisible());
  window->SetSystemCursorVisible(false);
  EXPECT_FALSE(window->IsSystemCursorVisible());
  EXPECT_FALSE(engine.windowState().cursorVisible);
  EXPECT_EQ(engine.record(), (Lines{"SetSystemCursorVisible 1 false"}));
}

TEST(WindowSwitch, ToFullscreenResetsAtTheNextPresent) {
  FakeEngine engine;
  // The window is created windowed. The switch is driven by editing the present parameters, then
  // calling UpdateWindowStyle and then WindowMovedOrResized, in that order.
  CD3D9RenderWindow* window = engine.CreateWindow(false);
  engine.graphics().ClearRecord();

  window->GetPresentParameters().windowed = false;
  window->UpdateWindowStyle(800, 600);
  window->WindowMovedOrResized();

  // Going fullscreen only changes the window and flags the device lost; the Reset waits for
  // Present.
  EXPECT_EQ(engine.record(), (Lines{"SetFullscreen 1 fullscreen"}));
  EXPECT_TRUE(engine.renderSystem().IsDeviceLost());
  EXPECT_TRUE(window->IsFullscreen());
  EXPECT_EQ(window->GetLeft(), 0);
  EXPECT_EQ(window->GetTop(), 0);
  // The window covers the fake's 1024 x 768 desktop; the engine goes on seeing 800 x 600.
  EXPECT_EQ(engine.windowState().width, 1024u);
  EXPECT_EQ(window->GetWidth(), 800u);
  EXPECT_EQ(window->GetHeight(), 600u);
  EXPECT_EQ(window->GetPresentParameters().backBufferWidth, 800u);
  EXPECT_EQ(window->GetPresentParameters().backBufferHeight, 600u);

  // Present then runs TestCooperativeLevel and a fullscreen Reset before it presents.
  window->Present();
  EXPECT_EQ(engine.record(),
            (Lines{"SetFullscreen 1 fullscreen", "TestCooperativeLevel", "Reset 800x600 fullscreen", "Present"}));
}

TEST(WindowSwitch, ToWindowedResetsAtOnceAndPlacesTheWindow) {
  FakeEngine engine;
  // The window is created fullscreen and then switched back to windowed.
  CD3D9RenderWindow* window = engine.CreateWindow(true);
  EXPECT_EQ(window->GetWidth(), 800u);
  engine.graphics().ClearRecord();
  LogCapture log;

  window->GetPresentParameters().windowed = true;
  window->UpdateWindowStyle(800, 600);
  window->WindowMovedOrResized();

  // Where a new window opens: centred on the fake's 1024 x 768 desktop.
  EXPECT_EQ(engine.record(), (Lines{"Reset 800x600 windowed", "SetFullscreen 1 windowed", "SetClientSize 1 800x600",
                                    "Centre 1"}));
  // In this direction Reset comes first, before the window leaves fullscreen and gets its client
  // size. Centring 800 x 600 on 1024 x 768 gives left (1024 - 800) / 2 = 112 and top (768 - 600) /
  // 2 = 84.
  EXPECT_EQ(window->GetLeft(), 112);
  EXPECT_EQ(window->GetTop(), 84);
  EXPECT_EQ(window->GetWidth(), 800u);
  EXPECT_FALSE(window->IsFullscreen());
  // The device is still flagged lost after the immediate reset, and no step may log an error.
  EXPECT_TRUE(engine.renderSystem().IsDeviceLost());
  for (const CLogRecord& record : log.Records()) EXPECT_NE(record.level, LOG_ERROR) << record.text;
}

TEST(WindowSwitch, AnotherWindowedSizeIsLoggedAndAccepted) {
  FakeEngine engine;
  CD3D9RenderWindow* window = engine.CreateWindow(true);
  // A minimum width of 900 forces the client area wider than the 800 that is asked for.
  engine.windowState().minWidth = 900;  // the window manager insists
  LogCapture log;

  window->GetPresentParameters().windowed = true;
  window->UpdateWindowStyle(800, 600);

  // The mismatch is logged as an error and the window reports 900, while the back buffer stays 800
  // wide.
  EXPECT_EQ(log.Count(LOG_ERROR, "D3D9 : Windowed client area is 900x600 instead of 800x600"), 1);
  EXPECT_EQ(window->GetWidth(), 900u);
  EXPECT_EQ(window->GetPresentParameters().backBufferWidth, 800u);
}

TEST(WindowCreate, FullscreenKeepsTheModeSize) {
  FakeEngine engine;
  LogCapture log;
  // Fullscreen creation keeps the 800 x 600 mode as the window's size at left 0, while the window
  // state covers the 1024-wide desktop. The log line reports that size at 32bpp, with an empty
  // window name.
  CD3D9RenderWindow* window = engine.CreateWindow(true);
  EXPECT_EQ(window->GetWidth(), 800u);
  EXPECT_EQ(window->GetHeight(), 600u);
  EXPECT_EQ(window->GetLeft(), 0);
  EXPECT_EQ(engine.windowState().width, 1024u);
  EXPECT_EQ(log.Count(LOG_INFO, "D3D9 : Created D3D9 Rendering Window '' : 800x600, 32bpp"), 1);
  EXPECT_STREQ(CD3D9RenderWindow::WINDOW_CLASS_NAME, "QuenlorD3D9Wnd");
}
