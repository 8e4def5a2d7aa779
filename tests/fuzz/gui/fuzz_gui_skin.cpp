// Fuzzes the GUI skin as the start-up reads it: the input stands for one of its files (scheme,
// looknfeel, an imageset, a font's XML; its first byte says which) or for a layout read on top.
// With a skin file replaced, the fonts and the scheme are loaded as the game does, a window of
// every type the skin maps is made and drawn for a frame, and everything is unloaded again; a
// layout is read and drawn with those windows over the skin as the data has it. The library may
// refuse a file with its exception (the start-up ends there with a message); nothing else may
// happen.
#include <CEGUI/CEGUI.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Services/guiframehandler.h"
#include "Services/nulllogger.h"
#include "fuzz_data_folder.h"
#include "gui_skin_files.h"
#include "quenlor_cegui.h"
#include "quenlor_exception.h"
#include "quenlor_renderqueue.h"

namespace {

using fuzzsupport::DataFolder;

const std::map<std::string, std::string>& Originals() {
  static const std::map<std::string, std::string> files = fuzzsupport::SkinFiles(QUENLOR_GUI_SOURCE);
  return files;
}

void Fill(const DataFolder& folder) {
  for (const auto& file : Originals()) folder.Write(file.first, file.second);
  folder.Write("TranspNoZForGui.fx", fuzzsupport::ReadWhole(QUENLOR_DATA_EFFECTS "/TranspNoZForGui.fx"));
  for (const char* font : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf"})
    folder.Write(font, fuzzsupport::ReadWhole(std::string(QUENLOR_FONT_DIR) + "/" + font));
}

// The GUI system over the fake device, made once: its making is not what is fuzzed.
struct Gui {
  Gui() {
    static NullLogger logger;
    (void)logger;
    CEGUI::Exception::setStdErrEnabled(false);
    queue = std::make_shared<Quenlor::CRenderQueue>();
    Quenlor::getCurrentRenderQueue() = queue;
    handler = std::make_unique<Quenlor::CGUIFrameHandler>();
  }
  std::shared_ptr<Quenlor::CRenderQueue> queue;
  std::unique_ptr<Quenlor::CGUIFrameHandler> handler;
};

// The start-up's skin: the four fonts and the scheme, as the game loads them.
void LoadSkin() {
  for (const char* font : {"game_mainmenu.font", "domcasl.font", "stylo.font", "hint.font"})
    CEGUI::FontManager::getSingleton().createFromFile(font, "");
  CEGUI::SchemeManager::getSingleton().createFromFile("Glimmerlook.scheme", "");
  CEGUI::GUIContext& context = CEGUI::System::getSingleton().getDefaultGUIContext();
  context.getMouseCursor().setDefaultImage(nullptr);
  if (CEGUI::FontManager::getSingleton().isDefined("MainMenu")) context.setDefaultFont("MainMenu");
}

// A window of every mapped type on a root (and the layout), drawn once, then destroyed.
void Draw(Gui& gui, const std::string* layout) {
  CEGUI::GUIContext& context = CEGUI::System::getSingleton().getDefaultGUIContext();
  CEGUI::WindowManager& windows = CEGUI::WindowManager::getSingleton();
  CEGUI::Window* root = windows.createWindow("DefaultWindow", "root");
  root->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
  context.setRootWindow(root);
  try {
    std::vector<CEGUI::String> types;
    for (auto it = CEGUI::WindowFactoryManager::getSingleton().getFalagardMappingIterator(); !it.isAtEnd(); ++it)
      types.push_back(it.getCurrentKey());
    float y = 0.0f;
    for (const CEGUI::String& type : types) {
      CEGUI::Window* window = windows.createWindow(type);
      window->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 10), CEGUI::UDim(0, y)));
      window->setSize(CEGUI::USize(CEGUI::UDim(0, 200), CEGUI::UDim(0, 40)));
      window->setText("Thalvery");
      root->addChild(window);
      y += 20.0f;
    }
    if (layout) root->addChild(windows.loadLayoutFromString(*layout));
    Quenlor::CFrameEvent event;
    event.elapsed = 16.0;
    gui.handler->FrameStarted(event);
    gui.handler->GetRenderer()->RenderQuads();
  } catch (...) {
    context.setRootWindow(nullptr);
    windows.destroyAllWindows();
    windows.cleanDeadPool();
    throw;
  }
  context.setRootWindow(nullptr);
  windows.destroyAllWindows();
  windows.cleanDeadPool();
}

// Back to a GUI system without any skin, whatever the load left.
void Unload(Gui& gui) {
  CEGUI::System::getSingleton().getDefaultGUIContext().setRootWindow(nullptr);
  CEGUI::WindowManager::getSingleton().destroyAllWindows();
  CEGUI::WindowManager::getSingleton().cleanDeadPool();
  CEGUI::SchemeManager::getSingleton().destroyAll();
  CEGUI::WindowFactoryManager::getSingleton().removeAllFalagardWindowMappings();
  CEGUI::WidgetLookManager::getSingleton().eraseAllWidgetLooks();
  CEGUI::ImageManager::getSingleton().destroyAll();
  CEGUI::FontManager::getSingleton().destroyAll();
  gui.handler->GetRenderer()->destroyAllTextures();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const DataFolder& folder = fuzzsupport::StartEngineWithData("fuzz_gui_skin", Fill);
  static Gui gui;
  // A layout is read over the skin as the data has it, loaded once for as many layouts as come.
  static bool originalSkin = false;

  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string file = fuzzsupport::SkinFileFor(data[0]);
  try {
    if (file.empty()) {
      if (!originalSkin) {
        Unload(gui);
        LoadSkin();
        originalSkin = true;
      }
      Draw(gui, &bytes);
    } else {
      Unload(gui);
      originalSkin = false;
      folder.Write(file, bytes);
      LoadSkin();
      Draw(gui, nullptr);
    }
  } catch (const CEGUI::Exception&) {
  } catch (const Quenlor::Exception&) {
  }
  if (!file.empty()) {
    Unload(gui);
    folder.Write(file, Originals().at(file));
  }
  return 0;
}
