// The skin's numbers checked before the GUI library reads them: an area far outside its widget
// is put back with a WARN line, and the widget draws.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstring>
#include <string>
#include <vector>

#include "Services/guistrings.h"
#include "gui_fixture.h"
#include "log_capture.h"
#include "quenlor_guiskin.h"

namespace {

// This name is both the file argument of CheckSkinNumbers and the prefix of every expected
// warning.
const char kFile[] = "Glimmerlook.looknfeel";

// Wraps the given Dim elements in the smallest Falagard text: a single WidgetLook named
// Glimmerlook/Test, which is the look name the warnings quote.
std::string Look(const std::string& dims) {
  return "<Falagard><WidgetLook name=\"Glimmerlook/Test\"><ImagerySection name=\"normal\"><ImageryComponent><Area>" +
         dims + "</Area></ImageryComponent></ImagerySection></WidgetLook></Falagard>";
}

// Every value `attribute` takes in the text, in order.
std::vector<std::string> Values(const std::string& text, const char* tag, const char* attribute) {
  // A text that fails to parse yields a null root, which the loop skips, so the result is then
  // empty.
  TiXmlDocument document;
  document.Parse(text.c_str());
  std::vector<std::string> values;
  // A depth-first walk with an explicit stack. Children are pushed in reverse, so the first child
  // is popped first and the values come out in document order, for example {"0", "-1600"} for a
  // LeftEdge Dim followed by a Width Dim.
  std::vector<const TiXmlElement*> open = {document.RootElement()};
  while (!open.empty()) {
    const TiXmlElement* element = open.back();
    open.pop_back();
    if (!element) continue;
    if (std::string(element->Value()) == tag && element->Attribute(attribute)) values.push_back(element->Attribute(attribute));
    std::vector<const TiXmlElement*> children;
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
      children.push_back(child);
    open.insert(open.end(), children.rbegin(), children.rend());
  }
  return values;
}

}  // namespace

// The cases show the ranges. AbsoluteDim values and UnifiedDim offsets must lie within -1600 to
// 1600, ends included, or 0 is taken. UnifiedDim scales must lie within -1 to 1: 2147483647 and
// nan take 1, while -7 takes 0, not the nearest bound.
TEST(SkinNumbers, AreasFarOutsideTheirWidgetArePutBack) {
  struct Case {
    std::string dims;
    const char* tag;
    const char* attribute;
    std::vector<std::string> values;
    std::vector<std::string> warnings;  // after "Glimmerlook.looknfeel: WidgetLook [Glimmerlook/Test] "
  } cases[] = {
      {"<Dim type=\"LeftEdge\"><AbsoluteDim value=\"2147483647\"/></Dim>"
       "<Dim type=\"Width\"><AbsoluteDim value=\"-1600\"/></Dim>",
       "AbsoluteDim", "value", {"0", "-1600"},
       {"AbsoluteDim value [2147483647] outside -1600 to 1600, 0 taken"}},
      {"<Dim type=\"Width\"><UnifiedDim scale=\"2147483647\" offset=\"0\" type=\"Width\"/></Dim>"
       "<Dim type=\"TopEdge\"><UnifiedDim scale=\"-7\" offset=\"0\" type=\"Height\"/></Dim>"
       "<Dim type=\"BottomEdge\"><UnifiedDim scale=\"nan\" offset=\"-12\" type=\"Height\"/></Dim>",
       "UnifiedDim", "scale", {"1", "0", "1"},
       {"UnifiedDim scale [2147483647] outside -1 to 1, 1 taken", "UnifiedDim scale [-7] outside -1 to 1, 0 taken",
        "UnifiedDim scale [nan] outside -1 to 1, 1 taken"}},
      {"<Dim type=\"RightEdge\"><UnifiedDim scale=\"1\" offset=\"1e9\" type=\"Width\"/></Dim>", "UnifiedDim", "offset",
       {"0"}, {"UnifiedDim offset [1000000000] outside -1600 to 1600, 0 taken"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dims);
    testsupport::LogCapture log;
    const std::string checked = Quenlor::CheckSkinNumbers(kFile, Look(c.dims));
    EXPECT_EQ(Values(checked, c.tag, c.attribute), c.values) << checked;
    for (const std::string& warning : c.warnings)
      EXPECT_EQ(log.Count(Quenlor::LOG_WARN,
                          std::string(kFile) + ": WidgetLook [Glimmerlook/Test] " + warning),
                1)
          << log.Text();
    // Nothing else is logged: each expected warning appears exactly once, and the record count
    // equals the number of warnings.
    EXPECT_EQ(log.Records().size(), c.warnings.size()) << log.Text();
  }
}

// Unchanged means byte for byte. The real skin, a value that is no number, an unclosed root, an
// empty text and an offset exactly at -1600 all come back as given, with nothing logged.
TEST(SkinNumbers, TextsWithoutSuchNumbersComeBackUnchanged) {
  testsupport::LogCapture log;
  const std::string skin = testsupport::ReadWhole(std::string(QUENLOR_GUI_SOURCE) + "/" + kFile);
  ASSERT_FALSE(skin.empty());
  for (const std::string& text :
       {skin, Look("<Dim type=\"Width\"><AbsoluteDim value=\"wide\"/></Dim>"), std::string("<Falagard>"),
        std::string(""), Look("<Dim type=\"Width\"><UnifiedDim scale=\"1\" offset=\"-1600\"/></Dim>")})
    EXPECT_EQ(Quenlor::CheckSkinNumbers(kFile, text), text);
  EXPECT_EQ(log.Records().size(), 0u) << log.Text();
}

// The whole skin with the first number of the dialog buttons' looks and of the name box's look
// made absurd: the buttons and the box still draw.
class DamagedSkinTest : public testsupport::GuiFixture {
 protected:
  // The fixture starts without the skin. The skin data is then written, the looknfeel is
  // overwritten with the damaged copy, and Rescan picks up the new file before LoadSkin reads it.
  void SetUp() override {
    GuiFixture::SetUp();  // without the skin
    testsupport::GuiTestSystem::WriteData(
        [this](const std::string& name, const std::string& bytes) { WriteData(name, bytes); }, true);
    std::string skin = testsupport::ReadWhole(std::string(QUENLOR_GUI_SOURCE) + "/" + kFile);
    for (const char* look : {"Glimmerlook/DialogButton", "Glimmerlook/TextBox"}) {
      const size_t at = skin.find(std::string("<WidgetLook name=\"") + look + "\"");
      ASSERT_NE(at, std::string::npos) << look;
      // The end of each look is found once, before any replacing. The search goes on from number +
      // 1, past the replaced spot, whose new value no longer matches the zero pattern, and npos
      // stops the loop because it exceeds end.
      const size_t end = skin.find("</WidgetLook>", at);
      for (size_t number = skin.find("<AbsoluteDim value=\"0\"/>", at); number < end;
           number = skin.find("<AbsoluteDim value=\"0\"/>", number + 1))
        skin.replace(number, std::strlen("<AbsoluteDim value=\"0\"/>"), "<AbsoluteDim value=\"2147483647\"/>");
    }
    WriteData(kFile, skin);
    Rescan();
    // Marking the log here means the checks below see only the lines that LoadSkin writes.
    log.Mark();
    LoadSkin();
  }
};

TEST_F(DamagedSkinTest, DialogButtonsAndTheNameBoxStillDraw) {
  EXPECT_TRUE(log.Has(Quenlor::LOG_WARN, "Glimmerlook.looknfeel: WidgetLook [Glimmerlook/DialogButton] AbsoluteDim "
                                         "value [2147483647] outside -1600 to 1600, 0 taken"))
      << log.Text();
  EXPECT_TRUE(log.Has(Quenlor::LOG_WARN, "Glimmerlook.looknfeel: WidgetLook [Glimmerlook/TextBox] AbsoluteDim"));
  struct Case {
    const CEGUI::String* type;
    const char* property;
    const char* value;
  } cases[] = {{&WINDOW_DIALOG_BUTTON, "Image", "MenuTexts/dm_Ok_normal"}, {&WINDOW_TEXT_BOX, "Text", "Player"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type->c_str());
    // 99 by 46 is the rendered size of the dm_Ok images. A single frame must yield frame nodes for
    // the window, which is then destroyed before the next case.
    CEGUI::Window* window = Add(*c.type, 100, 100, 99, 46);
    window->setProperty(c.property, c.value);
    Frame();
    EXPECT_FALSE(renderer->GetFrameNodes().empty());
    CEGUI::WindowManager::getSingleton().destroyWindow(window);
  }
}
