// The real GUI system headless: the GUI frame handler with the bridge's renderer over the fake
// device (the data folder holds the GUI effect and, on request, the skin built by the project),
// input through the frame handler, and for the front end a private user folder for the player
// store, a profile folder, a 1280x1024 desktop and a small text table. One copy for the GUI,
// front-end and game tests.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Services/xmllocale.h"
#include "quenlor_root.h"
#include "scoped_env.h"

namespace CEGUI {
class GUIContext;
}
namespace Quenlor {
class CGUIFrameHandler;
class CCEGUIRenderer;
}  // namespace Quenlor

namespace testsupport {

// The whole file, or empty.
std::string ReadWhole(const std::string& path);

// The texts the front end asks for, in code page 1251.
extern const char* const kFrontendLocale;

class GuiTestSystem {
 public:
  using DataWriter = std::function<void(const std::string& name, const std::string& bytes)>;

  GuiTestSystem();
  ~GuiTestSystem();
  GuiTestSystem(const GuiTestSystem&) = delete;
  GuiTestSystem& operator=(const GuiTestSystem&) = delete;

  // The GUI's files for the data folder: its effect, and with the skin the scheme, looknfeel,
  // fonts, imagesets and their pages. Write them before the data folder is scanned.
  static void WriteData(const DataWriter& write, bool withSkin);
  // The frame handler (needs the scanned data folder and a current render queue); with the skin
  // what the start-up loads.
  void Start(bool withSkin);
  // The user folder "<root>/docs/Thalvery 1.0", the profile folder "<root>/Profiles", the
  // desktop size and the text table.
  void StartFrontEnd(const std::string& root);
  // Undoes StartFrontEnd, then the frame handler goes with the GUI system and the engine
  // textures the GUI loaded are forgotten. Whatever uses the GUI must be gone before.
  void Stop();

  // The four fonts, the scheme, no mouse cursor; "MainMenu" the default font.
  void LoadSkin();
  static CEGUI::GUIContext& Context();
  // One frame as the main loop runs it: the frame handler, then the GUI stage's queueing.
  void Frame(double elapsedMs = 16.0);

  // Input. Positions in screen pixels.
  static Quenlor::CInputEvent Mouse(uint32_t action, uint32_t x = 0, uint32_t y = 0);
  static Quenlor::CInputEvent Key(uint32_t virtualKey, uint32_t scan, bool pressed, unsigned char character = 0);
  // Through the frame handler, which must answer handled.
  void Handle(const Quenlor::CInputEvent& event);
  // A single click: the library counts clicks in wall-clock time, so a click on the window of
  // the last one would otherwise count as its second (a timeout of 0 means none at all).
  void Click(float x, float y);
  // As the window layer reports one: down, up, double click, up.
  void DoubleClick(float x, float y);
  void Press(uint32_t virtualKey, uint32_t scan, unsigned char character = 0);
  void Escape() { Press(0x1B, 0x01, 0x1B); }
  void Return() { Press(0x0D, 0x1C, '\r'); }
  // Code page 1251 text, one key per byte (the scan code of 'A' for all).
  void Type(const std::string& text);

  std::unique_ptr<Quenlor::CGUIFrameHandler> gui;
  Quenlor::CCEGUIRenderer* renderer = nullptr;
  std::vector<std::string> textures;  // engine texture names to forget afterwards
  std::string docs;
  std::string user;

 private:
  bool m_frontEnd = false;
  ScopedEnv m_env;
  std::unique_ptr<CXMLLocale> m_locale;
};

}  // namespace testsupport
