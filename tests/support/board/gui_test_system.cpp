/*
 * Runs the real GUI library headless for tests. WriteData copies the GUI's files into the data
 * folder before it is scanned; Start then makes the frame handler, keeps its renderer for Frame,
 * and loads the skin on request. StartFrontEnd adds folders, environment, desktop size and locale,
 * and Stop undoes both halves in reverse. Input helpers build mouse and key events and feed them
 * through the frame handler, expecting each to be handled.
 */
#include "gui_test_system.h"

#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Business/profiles.h"
#include "Services/guiframehandler.h"
#include "Services/nulllogger.h"
#include "Services/services.h"
#include "quenlor_cegui.h"
#include "quenlor_texturemanager.h"

namespace testsupport {

namespace {
// Made once: the library's logger must outlive every GUI system of the program.
void EnsureNullLogger() {
  // A function-local static, built on the first Start and destroyed only at program exit.
  static NullLogger logger;
  (void)logger;
}
}  // namespace

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

const char* const kFrontendLocale =
    "<root>"
    "<item id=\"10\" value=\"Player:\"/>"
    "<item id=\"18\" value=\"OK\"/>"
    "<item id=\"11\" value=\"Not you? Change player\"/>"
    "<item id=\"25\" value=\"New player\"/>"
    "<item id=\"26\" value=\"Delete \"/>"
    "<item id=\"27\" value=\"Enter a name\"/>"
    "<item id=\"28\" value=\"Name taken\"/>"
    "<item id=\"29\" value=\"Start again?\"/>"
    "<item id=\"61\" value=\"Credits\"/>"
    "<item id=\"62\" value=\"Quit?\"/>"
    "<item id=\"90\" value=\"Not saved\"/>"
    "<item id=\"91\" value=\"Saved again\"/>"
    "</root>";

GuiTestSystem::GuiTestSystem() = default;
GuiTestSystem::~GuiTestSystem() { Stop(); }

CEGUI::GUIContext& GuiTestSystem::Context() { return CEGUI::System::getSingleton().getDefaultGUIContext(); }

void GuiTestSystem::WriteData(const DataWriter& write, bool withSkin) {
  // The effect is always written; a missing source reads as empty and is written as an empty file.
  write("TranspNoZForGui.fx", ReadWhole(std::string(QUENLOR_DATA_EFFECTS) + "/TranspNoZForGui.fx"));
  if (!withSkin) return;
  // Scheme, looknfeel and font definitions come from the source tree; the imagesets, their
  // pictures and the font faces come from the build tree.
  for (const char* name : {"Glimmerlook.scheme", "Glimmerlook.looknfeel", "game_mainmenu.font", "domcasl.font",
                           "stylo.font", "hint.font"})
    write(name, ReadWhole(std::string(QUENLOR_GUI_SOURCE) + "/" + name));
  for (const char* name : {"Glimmerlook.imageset", "Glimmerlook.png", "MenuTexts.imageset", "MenuTexts.png",
                           "DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf"})
    write(name, ReadWhole(std::string(QUENLOR_GUI_BUILD) + "/" + name));
}

void GuiTestSystem::Start(bool withSkin) {
  EnsureNullLogger();
  gui = std::make_unique<Quenlor::CGUIFrameHandler>();
  // The renderer belongs to the frame handler; Stop clears this raw pointer when the handler goes.
  renderer = gui->GetRenderer();
  if (withSkin) LoadSkin();
}

void GuiTestSystem::StartFrontEnd(const std::string& root) {
  // Library exceptions are no longer echoed to standard error.
  CEGUI::Exception::setStdErrEnabled(false);
  docs = root + "/docs";
  user = docs + "/Thalvery 1.0";
  std::filesystem::create_directories(user);
  std::filesystem::create_directories(root + "/Profiles");
  m_env.set("XDG_DOCUMENTS_DIR", docs);
  // The front-end singletons set up here are cleared in Stop in the opposite order.
  setProfileFolder(root + "/Profiles");
  CGameServices::getSingleton().setDesktopSizeQuery([](int& width, int& height) {
    width = 1280;
    height = 1024;
  });
  m_locale = std::make_unique<CXMLLocale>(kFrontendLocale);
  CXMLLocale::setSingleton(m_locale.get());
  m_frontEnd = true;
}

void GuiTestSystem::Stop() {
  // Both halves are guarded, so Stop may run again, as the destructor does after an explicit call.
  if (m_frontEnd) {
    // The singleton is cleared before the locale it points to is freed.
    CXMLLocale::setSingleton(nullptr);
    m_locale.reset();
    CGameServices::getSingleton().setDesktopSizeQuery(nullptr);
    setProfileFolder("");
    m_frontEnd = false;
  }
  if (!gui) return;
  gui.reset();
  renderer = nullptr;
  // The skin's two picture pages are forgotten even when the skin was never loaded, then each name
  // a test added to textures.
  for (const char* name : {"Glimmerlook.png", "MenuTexts.png"}) Quenlor::CTextureManager::Instance().DeleteTexture(name);
  for (const std::string& name : textures) Quenlor::CTextureManager::Instance().DeleteTexture(name);
  textures.clear();
}

void GuiTestSystem::LoadSkin() {
  // Fonts are created before the scheme; "MainMenu" is looked up by the name declared inside a
  // font file, not by file name.
  for (const char* font : {"game_mainmenu.font", "domcasl.font", "stylo.font", "hint.font"})
    CEGUI::FontManager::getSingleton().createFromFile(font, "");
  CEGUI::SchemeManager::getSingleton().createFromFile("Glimmerlook.scheme", "");
  Context().getMouseCursor().setDefaultImage(nullptr);
  Context().setDefaultFont("MainMenu");
}

void GuiTestSystem::Frame(double elapsedMs) {
  Quenlor::CFrameEvent event;
  event.elapsed = elapsedMs;
  gui->FrameStarted(event);
  renderer->RenderQuads();
}

Quenlor::CInputEvent GuiTestSystem::Mouse(uint32_t action, uint32_t x, uint32_t y) {
  Quenlor::CInputEvent event;
  event.type = Quenlor::INPUT_MOUSE;
  event.mouse.x = x;
  event.mouse.y = y;
  event.mouse.action = action;
  return event;
}

Quenlor::CInputEvent GuiTestSystem::Key(uint32_t virtualKey, uint32_t scan, bool pressed, unsigned char character) {
  Quenlor::CInputEvent event;
  event.type = Quenlor::INPUT_KEY;
  event.key.virtualKey = virtualKey;
  event.key.virtualKey2 = virtualKey;
  event.key.pressed = pressed;
  event.key.character = static_cast<char>(character);
  // Repeat count 1 in the low bits, the scan code from bit 16, and the top two bits set only on
  // release.
  event.key.keyData = 1u | (scan << 16) | (pressed ? 0u : 0xC0000000u);
  return event;
}

// EXPECT rather than ASSERT: an unhandled event is recorded as a failure and the test goes on.
void GuiTestSystem::Handle(const Quenlor::CInputEvent& event) { EXPECT_TRUE(gui->Handle(event)); }

void GuiTestSystem::Click(float x, float y) {
  CEGUI::GUIContext& context = Context();
  const double timeout = context.getMouseButtonMultiClickTimeout();
  // The timeout is shrunk rather than zeroed, since zero disables it; the old value is restored
  // after the click.
  context.setMouseButtonMultiClickTimeout(1e-9);
  const auto ix = static_cast<uint32_t>(x), iy = static_cast<uint32_t>(y);
  // The move comes first so that the press lands on the window under the point.
  Handle(Mouse(Quenlor::MOUSE_MOVE, ix, iy));
  Handle(Mouse(Quenlor::MOUSE_LEFT_DOWN, ix, iy));
  Handle(Mouse(Quenlor::MOUSE_LEFT_UP, ix, iy));
  context.setMouseButtonMultiClickTimeout(timeout);
}

void GuiTestSystem::DoubleClick(float x, float y) {
  Click(x, y);
  const auto ix = static_cast<uint32_t>(x), iy = static_cast<uint32_t>(y);
  Handle(Mouse(Quenlor::MOUSE_LEFT_DOUBLECLICK, ix, iy));
  Handle(Mouse(Quenlor::MOUSE_LEFT_UP, ix, iy));
}

void GuiTestSystem::Press(uint32_t virtualKey, uint32_t scan, unsigned char character) {
  Handle(Key(virtualKey, scan, true, character));
  Handle(Key(virtualKey, scan, false));
}

void GuiTestSystem::Type(const std::string& text) {
  // Each byte goes out as the character of a press and release of the same key.
  for (unsigned char byte : text) Press(0x41, 0x1E, byte);
}

}  // namespace testsupport
