/*
 * Tests the SDL side of the GL platform. TranslateSdlEvents turns a batch of SDL events and a list
 * of window geometries into platform WindowEvents, while FitLetterbox and LetterboxBars place the
 * back buffer inside a larger or differently shaped window. The helpers build zeroed SDL events
 * for window 7, and Seen reduces each translated event to the fields its type uses, so a whole
 * case compares as one vector. The translation table covers mouse, key, text, focus, resize and
 * close handling. Further tests check that Quit reaches every window and that mouse coordinates
 * map from client pixels to back-buffer pixels through the letterbox.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gl/letterbox.h"
#include "platform/gl/sdl_events.h"

using plat::WindowEvent;
using plat::WindowEventType;
using plat::gl::SdlWindowGeometry;
using plat::gl::TranslateSdlEvents;

namespace {

// Every helper event targets this window id, and Geometry uses it by default, so events match
// their window unless a test passes another id.
const uint32_t kWindow = 7;

// Only the client size varies and the back buffer is always 800 x 600, so the client size alone
// decides the mouse scale and the letterbox.
SdlWindowGeometry Geometry(unsigned clientWidth, unsigned clientHeight, uint32_t id = kWindow) {
  SdlWindowGeometry g;
  g.windowId = id;
  g.clientWidth = clientWidth;
  g.clientHeight = clientHeight;
  g.backBufferWidth = 800;
  g.backBufferHeight = 600;
  return g;
}

// clicks carries SDL's click count, which the translation uses to tell a double click from a plain
// press.
SDL_Event Button(bool down, uint8_t button, uint8_t clicks, int x = 10, int y = 20) {
  SDL_Event e;
  // Zeroing first leaves every field the helper does not set, such as the modifier state, at 0.
  SDL_zero(e);
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = kWindow;
  e.button.button = button;
  e.button.clicks = clicks;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event Motion(int x, int y) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = kWindow;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

SDL_Event Wheel() {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = kWindow;
  e.wheel.y = 1;
  return e;
}

// mod defaults to no modifiers; tests pass SDL modifier masks to set shift, control or alt.
SDL_Event KeyEvent(bool down, SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod = KMOD_NONE) {
  SDL_Event e;
  SDL_zero(e);
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = kWindow;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = scancode;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return e;
}

SDL_Event Text(const char* utf8) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_TEXTINPUT;
  e.text.windowID = kWindow;
  // Copies at most one byte less than the buffer holds, so the zeroed last byte stays as the
  // terminator.
  std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  return e;
}

SDL_Event Window(SDL_WindowEventID id, uint32_t windowId = kWindow) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = windowId;
  e.window.event = id;
  return e;
}

SDL_Event Quit() {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_QUIT;
  return e;
}

// A compact view of a translated event for table comparison.
struct Seen {
  WindowEventType type;
  uint32_t a = 0;  // mouse x, key virtual key, active
  uint32_t b = 0;  // mouse y, key character
  uint32_t keyData = 0;
  bool shift = false;
  bool control = false;
  // Defaults to kWindow, so expectations only need to name a window when a test uses another one.
  uint32_t windowId = kWindow;

  // Every field is compared, so a key event with a stray shift flag or keyData bit fails its case.
  bool operator==(const Seen& o) const {
    return type == o.type && a == o.a && b == o.b && keyData == o.keyData && shift == o.shift &&
           control == o.control && windowId == o.windowId;
  }
};

// Lets gtest print a Seen in failure messages; keyData is shown in hex and the stream is then
// switched back to decimal.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << "{type " << static_cast<int>(s.type) << ", " << s.a << ", " << s.b << ", keyData 0x" << std::hex
             << s.keyData << std::dec << ", shift " << s.shift << ", control " << s.control << ", window "
             << s.windowId << "}";
}

// Copies only the fields that mean something for the event's type and leaves the rest at 0, so
// expectations need not mention them. Any type that is not listed is read as a mouse event with x
// and y.
Seen View(const WindowEvent& e) {
  Seen s;
  s.type = e.type;
  s.windowId = e.windowId;
  switch (e.type) {
    case WindowEventType::KeyDown:
    case WindowEventType::KeyUp:
      s.a = e.virtualKey;
      s.b = e.character;
      s.keyData = e.keyData;
      s.shift = e.shift;
      s.control = e.control;
      break;
    case WindowEventType::Activate:
      s.a = e.active ? 1 : 0;
      break;
    case WindowEventType::Close:
    case WindowEventType::MovedOrResized:
      break;
    default:
      s.a = e.x;
      s.b = e.y;
  }
  return s;
}

Seen MouseSeen(WindowEventType type, uint32_t x = 10, uint32_t y = 20) {
  Seen s;
  s.type = type;
  s.a = x;
  s.b = y;
  return s;
}

Seen KeySeen(bool down, uint32_t virtualKey, uint32_t character, uint32_t keyData, bool shift = false,
             bool control = false) {
  Seen s;
  s.type = down ? WindowEventType::KeyDown : WindowEventType::KeyUp;
  s.a = virtualKey;
  s.b = character;
  s.keyData = keyData;
  s.shift = shift;
  s.control = control;
  return s;
}

// Builds the Seen for Activate, Close and MovedOrResized, where a holds the active flag (0 or 1)
// and the other fields stay 0.
Seen Plain(WindowEventType type, uint32_t a = 0, uint32_t windowId = kWindow) {
  Seen s;
  s.type = type;
  s.a = a;
  s.windowId = windowId;
  return s;
}

struct Case {
  const char* what;
  std::vector<SDL_Event> events;
  std::vector<Seen> expected;
};

// Bits 30 and 31, which the expected key-up data adds on top of the key-down data.
const uint32_t kUp = (1u << 30) | (1u << 31);

}  // namespace

TEST(SdlEvents, TranslationTable) {
  // Left presses with clicks 2 become LeftButtonDoubleClick, but clicks 3 is a plain press, and a
  // right press with clicks 2 yields nothing. A key down followed by its text takes that text as
  // its character, and a key down with no text gets character 0. A key up carries 0 unless the key
  // has a control character, which is why the Return release keeps 13.
  const std::vector<Case> cases = {
      {"left double click",
       {Button(true, SDL_BUTTON_LEFT, 1), Button(false, SDL_BUTTON_LEFT, 1), Button(true, SDL_BUTTON_LEFT, 2),
        Button(false, SDL_BUTTON_LEFT, 2)},
       {MouseSeen(WindowEventType::LeftButtonDown), MouseSeen(WindowEventType::LeftButtonUp),
        MouseSeen(WindowEventType::LeftButtonDoubleClick), MouseSeen(WindowEventType::LeftButtonUp)}},
      {"a third quick press is a plain press",
       {Button(true, SDL_BUTTON_LEFT, 3)},
       {MouseSeen(WindowEventType::LeftButtonDown)}},
      {"right double click has no double click",
       {Button(true, SDL_BUTTON_RIGHT, 1), Button(false, SDL_BUTTON_RIGHT, 1), Button(true, SDL_BUTTON_RIGHT, 2),
        Button(false, SDL_BUTTON_RIGHT, 2)},
       {MouseSeen(WindowEventType::RightButtonDown), MouseSeen(WindowEventType::RightButtonUp),
        MouseSeen(WindowEventType::RightButtonUp)}},
      {"other buttons and the wheel give nothing",
       {Button(true, SDL_BUTTON_MIDDLE, 1), Button(false, SDL_BUTTON_X1, 1), Wheel()},
       {}},
      {"motion", {Motion(799, 599)}, {MouseSeen(WindowEventType::MouseMove, 799, 599)}},
      {"'a' with its text, then the release",
       {KeyEvent(true, SDL_SCANCODE_A, SDLK_a), Text("a"), KeyEvent(false, SDL_SCANCODE_A, SDLK_a)},
       {KeySeen(true, 0x41, 'a', 0x001E0001u), KeySeen(false, 0x41, 0, 0x001E0001u | kUp)}},
      {"Shift+a",
       {KeyEvent(true, SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT), Text("A")},
       {KeySeen(true, 0x41, 'A', 0x001E0001u, true)}},
      {"Control+c types nothing",
       {KeyEvent(true, SDL_SCANCODE_C, SDLK_c, KMOD_RCTRL)},
       {KeySeen(true, 0x43, 0, 0x002E0001u, false, true)}},
      {"a key without its text event",
       {KeyEvent(true, SDL_SCANCODE_Z, SDLK_z), KeyEvent(true, SDL_SCANCODE_Z, SDLK_z)},
       {KeySeen(true, 0x5A, 0, 0x002C0001u), KeySeen(true, 0x5A, 0, 0x002C0001u)}},
      {"digits",
       {KeyEvent(true, SDL_SCANCODE_1, SDLK_1), Text("1"), KeyEvent(true, SDL_SCANCODE_0, SDLK_0), Text("0")},
       {KeySeen(true, 0x31, '1', 0x00020001u), KeySeen(true, 0x30, '0', 0x000B0001u)}},
      {"F1 and F12 type nothing",
       {KeyEvent(true, SDL_SCANCODE_F1, SDLK_F1), KeyEvent(true, SDL_SCANCODE_F12, SDLK_F12)},
       {KeySeen(true, 0x70, 0, 0x003B0001u), KeySeen(true, 0x7B, 0, 0x00580001u)}},
      {"Enter, Backspace, Tab and Esc type their control characters",
       {KeyEvent(true, SDL_SCANCODE_RETURN, SDLK_RETURN), KeyEvent(true, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE),
        KeyEvent(true, SDL_SCANCODE_TAB, SDLK_TAB), KeyEvent(true, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE),
        KeyEvent(false, SDL_SCANCODE_RETURN, SDLK_RETURN)},
       {KeySeen(true, 0x0D, 13, 0x001C0001u), KeySeen(true, 0x08, 8, 0x000E0001u), KeySeen(true, 0x09, 9, 0x000F0001u),
        KeySeen(true, 0x1B, 27, 0x00010001u), KeySeen(false, 0x0D, 13, 0x001C0001u | kUp)}},
      {"space", {KeyEvent(true, SDL_SCANCODE_SPACE, SDLK_SPACE), Text(" ")}, {KeySeen(true, 0x20, ' ', 0x00390001u)}},
      {"arrows and Delete are extended keys typing nothing",
       {KeyEvent(true, SDL_SCANCODE_LEFT, SDLK_LEFT), KeyEvent(true, SDL_SCANCODE_DOWN, SDLK_DOWN),
        KeyEvent(true, SDL_SCANCODE_DELETE, SDLK_DELETE)},
       {KeySeen(true, 0x25, 0, 0x014B0001u), KeySeen(true, 0x28, 0, 0x01500001u), KeySeen(true, 0x2E, 0, 0x01530001u)}},
      {"Shift and Control keys themselves",
       {KeyEvent(true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT),
        KeyEvent(true, SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL)},
       {KeySeen(true, 0x10, 0, 0x002A0001u, true), KeySeen(true, 0x11, 0, 0x011D0001u, false, true)}},
      {"Cyrillic text in code page 1251 on a Latin virtual key",
       {KeyEvent(true, SDL_SCANCODE_A, 0x444), Text("\xD1\x84")},
       {KeySeen(true, 0x41, 0xF4, 0x001E0001u)}},
      {"the first code point of a longer text; the euro sign",
       {KeyEvent(true, SDL_SCANCODE_E, SDLK_e), Text("\xE2\x82\xAC" "x")},
       {KeySeen(true, 0x45, 0x88, 0x00120001u)}},
      {"a character the code page lacks types nothing",
       {KeyEvent(true, SDL_SCANCODE_V, SDLK_v), Text("\xE2\x9C\x93")},
       {KeySeen(true, 0x56, 0, 0x002F0001u)}},
      {"letters follow the layout",
       {KeyEvent(true, SDL_SCANCODE_Q, SDLK_a), Text("a")},
       {KeySeen(true, 0x41, 'a', 0x00100001u)}},
      {"Alt, F10 and Alt combinations are system keys",
       {KeyEvent(true, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT), KeyEvent(true, SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT),
        KeyEvent(true, SDL_SCANCODE_F10, SDLK_F10), KeyEvent(false, SDL_SCANCODE_F10, SDLK_F10)},
       {}},
      {"a text event alone and unknown keys give nothing",
       {Text("q"), KeyEvent(true, SDL_SCANCODE_MUTE, SDLK_MUTE)},
       {}},
      {"focus", {Window(SDL_WINDOWEVENT_FOCUS_LOST), Window(SDL_WINDOWEVENT_FOCUS_GAINED)},
       {Plain(WindowEventType::Activate, 0), Plain(WindowEventType::Activate, 1)}},
      {"moves and resizes of one pump merge; minimising gives nothing",
       {Window(SDL_WINDOWEVENT_MOVED), Window(SDL_WINDOWEVENT_FOCUS_GAINED), Window(SDL_WINDOWEVENT_RESIZED),
        Window(SDL_WINDOWEVENT_SIZE_CHANGED), Window(SDL_WINDOWEVENT_MINIMIZED), Window(SDL_WINDOWEVENT_MOVED)},
       {Plain(WindowEventType::MovedOrResized), Plain(WindowEventType::Activate, 1)}},
      {"close box and quit request",
       {Window(SDL_WINDOWEVENT_CLOSE), Quit()},
       {Plain(WindowEventType::Close), Plain(WindowEventType::Close)}},
      {"events of unknown windows are dropped",
       {Window(SDL_WINDOWEVENT_CLOSE, 99), Window(SDL_WINDOWEVENT_MOVED, 99)},
       {}},
  };
  // Each case is translated on its own, so merging shows only within one case. There the first
  // move yields one MovedOrResized ahead of the later focus event, and the resize, size change,
  // minimise and second move add nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Seen> seen;
    // An empty expected vector means every event in the case is dropped, as with the wheel, the
    // middle and extra buttons, Alt and F10, lone text, unknown keys and windows other than 7.
    for (const WindowEvent& e : TranslateSdlEvents(c.events, {Geometry(800, 600)})) seen.push_back(View(e));
    EXPECT_EQ(seen, c.expected);
  }
}

TEST(SdlEvents, QuitClosesEveryWindow) {
  // SDL_QUIT carries no window id, so it yields one Close per listed geometry, in list order.
  std::vector<WindowEvent> out = TranslateSdlEvents({Quit()}, {Geometry(800, 600, 1), Geometry(800, 600, 2)});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].windowId, 1u);
  EXPECT_EQ(out[1].windowId, 2u);
  EXPECT_EQ(out[1].type, WindowEventType::Close);
}

TEST(SdlEvents, MouseLandsInBackBufferPixels) {
  struct MouseCase {
    const char* what;
    unsigned clientWidth, clientHeight;
    int x, y;
    uint16_t expectedX, expectedY;
  };
  // The mapping goes through the letterbox of the 800 x 600 back buffer. In a 1600 x 1200 window
  // coordinates halve, so 1599 becomes 799. In a 1200 x 600 window the picture spans x 200 to 999,
  // so x 100 clamps to 0, x 1100 clamps to 799 and x 200 maps to 0. A 400 x 300 window doubles
  // coordinates, and positions outside the window clamp to 0 and 599.
  const std::vector<MouseCase> cases = {
      {"same size", 800, 600, 123, 456, 123, 456},
      {"twice the size: half the coordinates", 1600, 1200, 800, 600, 400, 300},
      {"twice the size, last pixel", 1600, 1200, 1599, 1199, 799, 599},
      {"left bar of a wide window: nearest edge", 1200, 600, 100, 300, 0, 300},
      {"right bar of a wide window", 1200, 600, 1100, 10, 799, 10},
      {"inside the picture of a wide window", 1200, 600, 200, 0, 0, 0},
      {"top bar of a tall window", 800, 800, 400, 50, 400, 0},
      {"smaller window", 400, 300, 200, 150, 400, 300},
      {"outside the window", 800, 600, -50, 5000, 0, 599},
  };
  for (const MouseCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<WindowEvent> out =
        TranslateSdlEvents({Button(true, SDL_BUTTON_LEFT, 1, c.x, c.y)}, {Geometry(c.clientWidth, c.clientHeight)});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].x, c.expectedX);
    EXPECT_EQ(out[0].y, c.expectedY);
  }
}

TEST(Letterbox, FitsAtTheBackBuffersAspect) {
  struct BoxCase {
    unsigned windowWidth, windowHeight;
    int x, y;
    unsigned width, height;
  };
  // The box keeps the 800:600 shape. For 1920 x 1080 the height limits it, giving width 1080 * 4 /
  // 3 = 1440 centred at x (1920 - 1440) / 2 = 240. For 800 x 700 the width limits it, leaving y
  // 50.
  for (const BoxCase& c : {BoxCase{800, 600, 0, 0, 800, 600}, BoxCase{1200, 600, 200, 0, 800, 600},
                           BoxCase{1600, 1200, 0, 0, 1600, 1200}, BoxCase{800, 700, 0, 50, 800, 600},
                           BoxCase{1024, 768, 0, 0, 1024, 768}, BoxCase{1920, 1080, 240, 0, 1440, 1080}}) {
    plat::gl::Letterbox box = plat::gl::FitLetterbox(800, 600, c.windowWidth, c.windowHeight);
    EXPECT_EQ(box.x, c.x) << c.windowWidth << "x" << c.windowHeight;
    EXPECT_EQ(box.y, c.y) << c.windowWidth << "x" << c.windowHeight;
    EXPECT_EQ(box.width, c.width) << c.windowWidth << "x" << c.windowHeight;
    EXPECT_EQ(box.height, c.height) << c.windowWidth << "x" << c.windowHeight;
  }
  // With a zero-size back buffer the box falls back to the whole window.
  plat::gl::Letterbox none = plat::gl::FitLetterbox(0, 0, 300, 200);
  EXPECT_EQ(none.width, 300u);
  EXPECT_EQ(none.height, 200u);
}

// The present clears only the bars: with the box they cover every window pixel exactly once.
TEST(Letterbox, TheBarsAndTheBoxCoverTheWindowOnce) {
  struct BarCase {
    unsigned windowWidth, windowHeight;
    size_t bars;
  };
  // Odd sizes such as 333 x 97 test rounding, because the bars must still meet the box with no gap
  // or overlap. 801 x 601 and 1 x 1 are expected to have no bars, so the box alone must fill them.
  for (const BarCase& c : {BarCase{800, 600, 0}, BarCase{1200, 600, 2}, BarCase{1280, 1024, 2},
                           BarCase{1920, 1080, 2}, BarCase{801, 601, 0}, BarCase{333, 97, 2}, BarCase{1, 1, 0}}) {
    SCOPED_TRACE(std::to_string(c.windowWidth) + "x" + std::to_string(c.windowHeight));
    const plat::gl::Letterbox box = plat::gl::FitLetterbox(800, 600, c.windowWidth, c.windowHeight);
    std::vector<plat::gl::Letterbox> rects = plat::gl::LetterboxBars(box, c.windowWidth, c.windowHeight);
    EXPECT_EQ(rects.size(), c.bars);
    rects.push_back(box);
    // Keeps one counter per window pixel. Each rectangle is first checked to lie inside the window
    // and then adds 1 over its area, and the number of counters equal to exactly 1 must match the
    // pixel count.
    std::vector<int> covered(static_cast<size_t>(c.windowWidth) * c.windowHeight, 0);
    for (const plat::gl::Letterbox& r : rects) {
      ASSERT_GE(r.x, 0);
      ASSERT_GE(r.y, 0);
      // Widening to long keeps the int-plus-unsigned sum from being computed as unsigned, which
      // would let a negative x wrap.
      ASSERT_LE(r.x + static_cast<long>(r.width), static_cast<long>(c.windowWidth));
      ASSERT_LE(r.y + static_cast<long>(r.height), static_cast<long>(c.windowHeight));
      for (unsigned y = 0; y < r.height; ++y)
        for (unsigned x = 0; x < r.width; ++x) ++covered[(r.y + y) * c.windowWidth + r.x + x];
    }
    EXPECT_EQ(std::count(covered.begin(), covered.end(), 1), static_cast<long>(covered.size()));
  }
  // A box off the window's bounds (a back buffer of no size) leaves no bar.
  EXPECT_TRUE(plat::gl::LetterboxBars(plat::gl::FitLetterbox(0, 0, 300, 200), 300, 200).empty());
}
