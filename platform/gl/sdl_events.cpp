/*
 * Turns one batch of SDL events into the engine's window events, keeping their order.
 * TranslateSdlEvents walks the batch once and looks each event's window up in the geometry list,
 * dropping events of unknown windows; mouse positions go through the letterbox into back-buffer
 * pixels, keys go through TranslateKey into virtual keys and set-1 scan codes packed into a
 * keyData word, and a press takes its character from the text event directly after it. The only
 * state kept across the batch is the set of windows that have already given a MovedOrResized.
 */
#include "platform/gl/sdl_events.h"

#include <set>

#include "platform/cp1251.h"
#include "platform/gl/letterbox.h"

namespace plat::gl {

namespace {

// One row of kKeys: the SDL physical key, the virtual key and set-1 scan code it reports, and
// whether it is extended, which becomes bit 24 of keyData.
struct KeyEntry {
  SDL_Scancode scancode;
  uint32_t virtualKey;
  uint8_t scanCode;
  bool extended;
};

// Keys other than letters and digits, by physical key.
const KeyEntry kKeys[] = {
    {SDL_SCANCODE_RETURN, 0x0D, 0x1C, false},    {SDL_SCANCODE_ESCAPE, 0x1B, 0x01, false},
    {SDL_SCANCODE_BACKSPACE, 0x08, 0x0E, false}, {SDL_SCANCODE_TAB, 0x09, 0x0F, false},
    {SDL_SCANCODE_SPACE, 0x20, 0x39, false},     {SDL_SCANCODE_MINUS, 0xBD, 0x0C, false},
    {SDL_SCANCODE_EQUALS, 0xBB, 0x0D, false},    {SDL_SCANCODE_LEFTBRACKET, 0xDB, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, 0xDD, 0x1B, false}, {SDL_SCANCODE_BACKSLASH, 0xDC, 0x2B, false},
    {SDL_SCANCODE_SEMICOLON, 0xBA, 0x27, false}, {SDL_SCANCODE_APOSTROPHE, 0xDE, 0x28, false},
    {SDL_SCANCODE_GRAVE, 0xC0, 0x29, false},     {SDL_SCANCODE_COMMA, 0xBC, 0x33, false},
    {SDL_SCANCODE_PERIOD, 0xBE, 0x34, false},    {SDL_SCANCODE_SLASH, 0xBF, 0x35, false},
    {SDL_SCANCODE_CAPSLOCK, 0x14, 0x3A, false},  {SDL_SCANCODE_F1, 0x70, 0x3B, false},
    {SDL_SCANCODE_F2, 0x71, 0x3C, false},        {SDL_SCANCODE_F3, 0x72, 0x3D, false},
    {SDL_SCANCODE_F4, 0x73, 0x3E, false},        {SDL_SCANCODE_F5, 0x74, 0x3F, false},
    {SDL_SCANCODE_F6, 0x75, 0x40, false},        {SDL_SCANCODE_F7, 0x76, 0x41, false},
    {SDL_SCANCODE_F8, 0x77, 0x42, false},        {SDL_SCANCODE_F9, 0x78, 0x43, false},
    {SDL_SCANCODE_F10, 0x79, 0x44, false},       {SDL_SCANCODE_F11, 0x7A, 0x57, false},
    {SDL_SCANCODE_F12, 0x7B, 0x58, false},       {SDL_SCANCODE_PRINTSCREEN, 0x2C, 0x37, true},
    {SDL_SCANCODE_SCROLLLOCK, 0x91, 0x46, false}, {SDL_SCANCODE_PAUSE, 0x13, 0x45, false},
    {SDL_SCANCODE_INSERT, 0x2D, 0x52, true},     {SDL_SCANCODE_HOME, 0x24, 0x47, true},
    {SDL_SCANCODE_PAGEUP, 0x21, 0x49, true},     {SDL_SCANCODE_DELETE, 0x2E, 0x53, true},
    {SDL_SCANCODE_END, 0x23, 0x4F, true},        {SDL_SCANCODE_PAGEDOWN, 0x22, 0x51, true},
    {SDL_SCANCODE_RIGHT, 0x27, 0x4D, true},      {SDL_SCANCODE_LEFT, 0x25, 0x4B, true},
    {SDL_SCANCODE_DOWN, 0x28, 0x50, true},       {SDL_SCANCODE_UP, 0x26, 0x48, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x90, 0x45, true}, {SDL_SCANCODE_KP_DIVIDE, 0x6F, 0x35, true},
    {SDL_SCANCODE_KP_MULTIPLY, 0x6A, 0x37, false}, {SDL_SCANCODE_KP_MINUS, 0x6D, 0x4A, false},
    {SDL_SCANCODE_KP_PLUS, 0x6B, 0x4E, false},   {SDL_SCANCODE_KP_ENTER, 0x0D, 0x1C, true},
    {SDL_SCANCODE_KP_1, 0x61, 0x4F, false},      {SDL_SCANCODE_KP_2, 0x62, 0x50, false},
    {SDL_SCANCODE_KP_3, 0x63, 0x51, false},      {SDL_SCANCODE_KP_4, 0x64, 0x4B, false},
    {SDL_SCANCODE_KP_5, 0x65, 0x4C, false},      {SDL_SCANCODE_KP_6, 0x66, 0x4D, false},
    {SDL_SCANCODE_KP_7, 0x67, 0x47, false},      {SDL_SCANCODE_KP_8, 0x68, 0x48, false},
    {SDL_SCANCODE_KP_9, 0x69, 0x49, false},      {SDL_SCANCODE_KP_0, 0x60, 0x52, false},
    {SDL_SCANCODE_KP_PERIOD, 0x6E, 0x53, false}, {SDL_SCANCODE_NONUSBACKSLASH, 0xE2, 0x56, false},
    {SDL_SCANCODE_APPLICATION, 0x5D, 0x5D, true}, {SDL_SCANCODE_LCTRL, 0x11, 0x1D, false},
    {SDL_SCANCODE_LSHIFT, 0x10, 0x2A, false},    {SDL_SCANCODE_LALT, 0x12, 0x38, false},
    {SDL_SCANCODE_LGUI, 0x5B, 0x5B, true},       {SDL_SCANCODE_RCTRL, 0x11, 0x1D, true},
    {SDL_SCANCODE_RSHIFT, 0x10, 0x36, false},    {SDL_SCANCODE_RALT, 0x12, 0x38, true},
    {SDL_SCANCODE_RGUI, 0x5C, 0x5C, true},
};

// Set-1 scan codes of the letter keys A..Z and the digit keys 1..9, 0, by physical key.
const uint8_t kLetterScanCodes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                      0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// The keys whose characters the text events never carry.
unsigned char ControlCharacter(uint32_t virtualKey) {
  // Each listed virtual key gives its own character code; any other gives 0, which lets the caller
  // fall back to the text event.
  switch (virtualKey) {
    case 0x0D: return 13;
    case 0x08: return 8;
    case 0x09: return 9;
    case 0x1B: return 27;
    default: return 0;
  }
}

// The first code point of UTF-8 text; 0 when there is none or it is malformed.
char32_t FirstCodePoint(const char* text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  if (p[0] == 0) return 0;
  if (p[0] < 0x80) return p[0];
  // The lead byte tells how many continuation bytes follow: 110xxxxx one, 1110xxxx two, 11110xxx
  // three; a stray continuation byte or any other lead gives 0.
  int extra = (p[0] & 0xE0) == 0xC0 ? 1 : (p[0] & 0xF0) == 0xE0 ? 2 : (p[0] & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0) return 0;
  // Keeps only the lead byte's payload bits: 0x1F, 0x0F or 0x07. For C3 A9 this gives 3, then (3
  // << 6) | 0x29 = 0xE9.
  char32_t code = p[0] & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    // A terminating zero fails this test, so text cut short stops here without reading past its
    // end.
    if ((p[i] & 0xC0) != 0x80) return 0;
    code = (code << 6) | (p[i] & 0x3F);
  }
  return code;
}

// Linear search, first match; null tells the caller to drop the event.
const SdlWindowGeometry* Find(const std::vector<SdlWindowGeometry>& windows, uint32_t id) {
  for (const SdlWindowGeometry& window : windows)
    if (window.windowId == id) return &window;
  return nullptr;
}

WindowEvent MouseEvent(const SdlWindowGeometry& window, WindowEventType type, int x, int y) {
  WindowEvent event;
  event.windowId = window.windowId;
  event.type = type;
  // clientWidth and clientHeight are in mouse units, so the result is a back-buffer pixel clamped
  // to its edges, bars included.
  WindowToBackBuffer(x, y, window.backBufferWidth, window.backBufferHeight, window.clientWidth, window.clientHeight,
                     event.x, event.y);
  return event;
}

// Win32 numbers a double click's second press, and every later even one, as a double click.
bool IsDoubleClick(uint8_t clicks) { return clicks >= 2 && clicks % 2 == 0; }

}  // namespace

bool TranslateKey(const SDL_Keysym& keysym, KeyCode& code) {
  SDL_Scancode scancode = keysym.scancode;
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    // Letters follow the layout, as virtual keys do; the scan code stays the physical key's.
    int letter = scancode - SDL_SCANCODE_A;
    // When the layout gives the physical key a Latin letter, that letter is used; otherwise the
    // key keeps the letter of its position.
    if (keysym.sym >= SDLK_a && keysym.sym <= SDLK_z) letter = keysym.sym - SDLK_a;
    code.virtualKey = 0x41u + static_cast<uint32_t>(letter);
    code.scanCode = kLetterScanCodes[scancode - SDL_SCANCODE_A];
    code.extended = false;
    return true;
  }
  // Relies on SDL numbering the digit row 1..9 then 0 in one run.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
    int index = scancode - SDL_SCANCODE_1;  // 1..9, then 0
    code.virtualKey = index == 9 ? 0x30u : 0x31u + static_cast<uint32_t>(index);
    // Scan codes run on from 0x02 in the same order: the 0 key, index 9, gets virtual key 0x30 and
    // scan code 0x0B.
    code.scanCode = static_cast<uint8_t>(0x02 + index);
    code.extended = false;
    return true;
  }
  // Keys in neither range nor the table return false, and TranslateSdlEvents drops them.
  for (const KeyEntry& entry : kKeys) {
    if (entry.scancode == scancode) {
      code.virtualKey = entry.virtualKey;
      code.scanCode = entry.scanCode;
      code.extended = entry.extended;
      return true;
    }
  }
  return false;
}

std::vector<WindowEvent> TranslateSdlEvents(const std::vector<SDL_Event>& events,
                                            const std::vector<SdlWindowGeometry>& windows) {
  std::vector<WindowEvent> out;
  // Windows that have already given a MovedOrResized in this batch; it starts empty on each call.
  std::set<uint32_t> moved;
  for (size_t i = 0; i < events.size(); ++i) {
    const SDL_Event& e = events[i];
    switch (e.type) {
      case SDL_MOUSEMOTION: {
        const SdlWindowGeometry* window = Find(windows, e.motion.windowID);
        if (window) out.push_back(MouseEvent(*window, WindowEventType::MouseMove, e.motion.x, e.motion.y));
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const SdlWindowGeometry* window = Find(windows, e.button.windowID);
        if (!window) break;
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        WindowEventType type;
        if (e.button.button == SDL_BUTTON_LEFT) {
          // An even click count on a press becomes a double click, so a double click arrives as
          // down, up, double click, up.
          type = !down ? WindowEventType::LeftButtonUp
                       : IsDoubleClick(e.button.clicks) ? WindowEventType::LeftButtonDoubleClick
                                                        : WindowEventType::LeftButtonDown;
        } else if (e.button.button == SDL_BUTTON_RIGHT) {
          // There is no right double click: its second press gives nothing.
          if (down && IsDoubleClick(e.button.clicks)) break;
          type = down ? WindowEventType::RightButtonDown : WindowEventType::RightButtonUp;
        } else {
          // Buttons other than left and right give nothing.
          break;
        }
        out.push_back(MouseEvent(*window, type, e.button.x, e.button.y));
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const SdlWindowGeometry* window = Find(windows, e.key.windowID);
        bool down = e.type == SDL_KEYDOWN;
        // The text event of a press belongs to it, whatever becomes of the press.
        bool hasText = down && i + 1 < events.size() && events[i + 1].type == SDL_TEXTINPUT;
        // The empty string makes FirstCodePoint return 0, leaving no character.
        const char* text = hasText ? events[i + 1].text.text : "";
        if (hasText) ++i;
        KeyCode code;
        if (!window || !TranslateKey(e.key.keysym, code)) break;
        // Alt, F10 and keys pressed with Alt were system keys the window never saw.
        if ((e.key.keysym.mod & KMOD_ALT) || code.virtualKey == 0x12 || code.virtualKey == 0x79) break;
        WindowEvent event;
        event.windowId = window->windowId;
        event.type = down ? WindowEventType::KeyDown : WindowEventType::KeyUp;
        event.virtualKey = code.virtualKey;
        // Count 1 in the low word, scan code in bits 16-23, extended in bit 24, and bits 30 and 31
        // on a release: an extended release of scan code 0x1C is 0xC11C0001.
        event.keyData = 1u | static_cast<uint32_t>(code.scanCode) << 16 | (code.extended ? 1u << 24 : 0u) |
                        (down ? 0u : (1u << 30) | (1u << 31));
        event.shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
        event.control = (e.key.keysym.mod & KMOD_CTRL) != 0;
        // Releases carry only a control character; a press without one takes the text's first code
        // point as a CP1251 byte, and stays 0 when the conversion reports failure.
        event.character = ControlCharacter(code.virtualKey);
        if (event.character == 0 && down) {
          unsigned char byte = 0;
          if (CodePointToCp1251(FirstCodePoint(text), &byte)) event.character = byte;
        }
        out.push_back(event);
        break;
      }
      case SDL_WINDOWEVENT: {
        const SdlWindowGeometry* window = Find(windows, e.window.windowID);
        if (!window) break;
        WindowEvent event;
        event.windowId = window->windowId;
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED:
          case SDL_WINDOWEVENT_FOCUS_LOST:
            event.type = WindowEventType::Activate;
            event.active = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            out.push_back(event);
            break;
          case SDL_WINDOWEVENT_MOVED:
          case SDL_WINDOWEVENT_RESIZED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            // insert fails when the window is already in the set, so later moves and resizes of
            // that window in the batch are dropped.
            if (!moved.insert(window->windowId).second) break;
            event.type = WindowEventType::MovedOrResized;
            out.push_back(event);
            break;
          case SDL_WINDOWEVENT_CLOSE:
            event.type = WindowEventType::Close;
            out.push_back(event);
            break;
          default:
            break;
        }
        break;
      }
      case SDL_QUIT:
        // A quit asks every known window to close, each with its own Close event.
        for (const SdlWindowGeometry& window : windows) {
          WindowEvent event;
          event.windowId = window.windowId;
          event.type = WindowEventType::Close;
          out.push_back(event);
        }
        break;
      default:
        break;
    }
  }
  return out;
}

}  // namespace plat::gl
