// Input injection through the GUI frame handler: mouse position, clicks and double clicks,
// the right button, scan codes and characters.
#include "Services/guistrings.h"
#include "gui_fixture.h"
#include "quenlor_d3d9renderwindow.h"

using Quenlor::CInputEvent;

namespace {

// Builds a mouse event at the given position. The cursor check below expects only the MOUSE_MOVE
// events to place the cursor, so the other events of a case can leave x and y at 0.
CInputEvent Mouse(uint32_t action, uint32_t x = 0, uint32_t y = 0) {
  CInputEvent event;
  event.type = Quenlor::INPUT_MOUSE;
  event.mouse.x = x;
  event.mouse.y = y;
  event.mouse.action = action;
  return event;
}

// keyData as the window layer makes it: repeat 1, the set-1 scan code, the extended bit.
CInputEvent Key(uint32_t virtualKey, uint32_t scan, bool extended, bool pressed, unsigned char character = 0) {
  CInputEvent event;
  event.type = Quenlor::INPUT_KEY;
  event.key.virtualKey = virtualKey;
  event.key.virtualKey2 = virtualKey;
  event.key.pressed = pressed;
  event.key.character = static_cast<char>(character);
  // Worked value: Key(0x25, 0x4B, true, true) gives 1 | 0x004B0000 | 0x01000000 = 0x014B0001,
  // which keyToScanCode turns into 0xCB. A release also sets the top two bits, as in 0xC11C0001
  // for an extended 0x1C let go.
  event.key.keyData = 1u | (scan << 16) | (extended ? 1u << 24 : 0u) | (pressed ? 0u : 0xC0000000u);
  return event;
}

// Lays out one window for each target of the input cases: the button covers 100..200 by 100..130,
// the list covers 300..500 by 100..200, then comes the text box, and a 10 by 10 key listener sits
// at the origin.
class InputTest : public testsupport::SkinFixture {
 protected:
  void SetUp() override {
    SkinFixture::SetUp();
    button = Add(WINDOW_BUTTON, 100, 100, 100, 30);
    button->subscribeEvent(CEGUI::PushButton::EventClicked, [this](const CEGUI::EventArgs&) {
      ++clicks;
      return true;
    });
    // The list holds one item, and its double clicks are counted on the list window itself.
    list = static_cast<CEGUI::Listbox*>(Add("Glimmerlook/Listbox", 300, 100, 200, 100));
    list->addItem(new CEGUI::ListboxTextItem("Anna"));
    list->subscribeEvent(CEGUI::Window::EventMouseDoubleClick, [this](const CEGUI::EventArgs&) {
      ++listDoubleClicks;
      return true;
    });
    box = Add(WINDOW_TEXT_BOX, 100, 300, 200, 40);
    // A plain window hears each key once (an edit box hands keys it does not use on to the
    // window's own handling, which fires the event again).
    keyWindow = Add(WINDOW_DEFAULT, 0, 0, 10, 10);
    // Each key handler records the scancode or codepoint as text and returns false, so the
    // recorded list can be compared directly with the expected strings of the key cases.
    keyWindow->subscribeEvent(CEGUI::Window::EventKeyDown, [this](const CEGUI::EventArgs& e) {
      keys.push_back("down " + std::to_string(static_cast<const CEGUI::KeyEventArgs&>(e).scancode));
      return false;
    });
    keyWindow->subscribeEvent(CEGUI::Window::EventKeyUp, [this](const CEGUI::EventArgs& e) {
      keys.push_back("up " + std::to_string(static_cast<const CEGUI::KeyEventArgs&>(e).scancode));
      return false;
    });
    keyWindow->subscribeEvent(CEGUI::Window::EventCharacterKey, [this](const CEGUI::EventArgs& e) {
      keys.push_back("char " + std::to_string(static_cast<const CEGUI::KeyEventArgs&>(e).codepoint));
      return false;
    });
  }

  // Every injected event must be reported as handled by the frame handler. A false return fails
  // the case, but the remaining events are still injected.
  void Handle(const std::vector<CInputEvent>& events) {
    for (const CInputEvent& event : events) EXPECT_TRUE(gui->Handle(event));
  }

  CEGUI::Window* button = nullptr;
  CEGUI::Listbox* list = nullptr;
  CEGUI::Window* box = nullptr;
  CEGUI::Window* keyWindow = nullptr;
  int clicks = 0;
  int listDoubleClicks = 0;
  std::vector<std::string> keys;
};

TEST_F(InputTest, MouseEventsReachTheWindowsUnderTheCursor) {
  // The double click on the button still counts one click. The double click on the list counts one
  // list double click and no button click. The right button clicks nothing.
  struct Case {
    const char* what;
    std::vector<CInputEvent> events;
    int clicks, listDoubleClicks;
  } cases[] = {
      {"move", {Mouse(Quenlor::MOUSE_MOVE, 123, 456)}, 0, 0},
      {"click on the button", {Mouse(Quenlor::MOUSE_MOVE, 150, 110), Mouse(0), Mouse(2)}, 1, 0},
      {"double click on the button", {Mouse(Quenlor::MOUSE_MOVE, 150, 110), Mouse(0), Mouse(2), Mouse(5), Mouse(2)}, 1,
       0},
      {"double click on the list", {Mouse(Quenlor::MOUSE_MOVE, 350, 110), Mouse(0), Mouse(2), Mouse(5), Mouse(2)}, 0,
       1},
      {"right button on the button", {Mouse(Quenlor::MOUSE_MOVE, 150, 110), Mouse(1), Mouse(3)}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The counters are reset for each case. The cursor must end where the case's first event,
    // always a move, put it, even though the later events carry 0,0.
    clicks = listDoubleClicks = 0;
    Handle(c.events);
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(listDoubleClicks, c.listDoubleClicks);
    const CEGUI::Vector2f& at = context().getMouseCursor().getPosition();
    EXPECT_EQ(at, CEGUI::Vector2f(static_cast<float>(c.events[0].mouse.x), static_cast<float>(c.events[0].mouse.y)));
    // Far apart in time and place from the next case.
    Handle({Mouse(Quenlor::MOUSE_MOVE, 700, 500), Mouse(0), Mouse(2)});
  }
}

TEST_F(InputTest, WindowDoubleClickFromTheWindowLayerClicksTheButtonOnce) {
  // Here the events come through the engine's window layer instead of direct injection: the posted
  // window events are pumped into the render window, which passes them to gui.
  Quenlor::CD3D9RenderWindow* window = engine.renderSystem().GetRenderWindow();
  ASSERT_NE(window, nullptr);
  window->SetInputHandler(gui.get());
  auto post = [&](plat::WindowEventType type) {
    plat::WindowEvent event;
    event.type = type;
    event.x = 150;
    event.y = 110;
    engine.Post(event);
  };
  post(plat::WindowEventType::MouseMove);
  post(plat::WindowEventType::LeftButtonDown);
  post(plat::WindowEventType::LeftButtonUp);
  post(plat::WindowEventType::LeftButtonDoubleClick);
  post(plat::WindowEventType::LeftButtonUp);
  engine.graphics().PumpEvents();
  // The handler is unhooked once pumping is done, so the window holds no pointer to gui after the
  // case.
  window->SetInputHandler(nullptr);
  // Down, up, double click and up put two releases over the button, yet exactly one click is
  // expected.
  EXPECT_EQ(clicks, 1);
}

TEST_F(InputTest, KeysArriveWithTheirScanCodesAndCharacters) {
  // The listener is activated so that the key events go to it rather than to the text box.
  keyWindow->activate();
  struct Case {
    const char* what;
    CInputEvent down;
    // Extended keys come out as their set-1 code plus 0x80: left 0x4B becomes 203, and keypad
    // enter 0x1C becomes 156 while plain return stays 28. Every press also yields a character
    // event, with codepoint 0 when no character was given.
    std::vector<std::string> expected;
  } cases[] = {
      {"left", Key(0x25, 0x4B, true, true), {"down 203", "char 0", "up 203"}},
      {"right", Key(0x27, 0x4D, true, true), {"down 205", "char 0", "up 205"}},
      {"up", Key(0x26, 0x48, true, true), {"down 200", "char 0", "up 200"}},
      {"down", Key(0x28, 0x50, true, true), {"down 208", "char 0", "up 208"}},
      {"insert", Key(0x2D, 0x52, true, true), {"down 210", "char 0", "up 210"}},
      {"delete", Key(0x2E, 0x53, true, true), {"down 211", "char 0", "up 211"}},
      {"home", Key(0x24, 0x47, true, true), {"down 199", "char 0", "up 199"}},
      {"end", Key(0x23, 0x4F, true, true), {"down 207", "char 0", "up 207"}},
      {"keypad enter", Key(0x0D, 0x1C, true, true, '\r'), {"down 156", "char 13", "up 156"}},
      {"escape", Key(0x1B, 0x01, false, true, 0x1B), {"down 1", "char 27", "up 1"}},
      {"return", Key(0x0D, 0x1C, false, true, '\r'), {"down 28", "char 13", "up 28"}},
      {"shift", Key(0x10, 0x2A, false, true), {"down 42", "char 0", "up 42"}},
      {"Cyrillic capital Pe", Key(0x47, 0x22, false, true, 0xCF), {"down 34", "char 1055", "up 34"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    keys.clear();
    // The release copies the press, clears pressed and the character, and sets bits 30 and 31 of
    // keyData, just as Key does for a key that is not pressed.
    CInputEvent up = c.down;
    up.key.pressed = false;
    up.key.character = 0;
    up.key.keyData |= 0xC0000000u;
    Handle({c.down, up});
    EXPECT_EQ(keys, c.expected);
  }
}

TEST_F(InputTest, TypedCodePageTextReachesTheTextBox) {
  // The box is emptied and activated so the typed key lands in it. The byte 0xCF must arrive as
  // U+041F (1055) and convert back to the single byte 0xCF.
  box->setText("");
  box->activate();
  Handle({Key(0x47, 0x22, false, true, 0xCF), Key(0x47, 0x22, false, false)});
  EXPECT_EQ(box->getText(), CEGUI::String(1, static_cast<CEGUI::utf32>(0x041F)));
  EXPECT_EQ(Quenlor::FromGuiString(box->getText()), "\xCF");
}

// The scan code is read from bits 16-23 of keyData, and 0x80 is added when bit 24 is set. So
// 0x014B0001 gives 0x4B + 0x80 = 0xCB and 0x00010001 gives 0x01. The release 0xC11C0001 gives
// 0x9C, so the release bits leave the result alone.
TEST(KeyToScanCode, SetOneCodeWithTheExtendedBit) {
  EXPECT_EQ(Quenlor::CGUIFrameHandler::keyToScanCode(0x25, 0x014B0001u), 0xCBu);
  EXPECT_EQ(Quenlor::CGUIFrameHandler::keyToScanCode(0x1B, 0x00010001u), 0x01u);
  EXPECT_EQ(Quenlor::CGUIFrameHandler::keyToScanCode(0x0D, 0xC11C0001u), 0x9Cu);
}

}  // namespace
