// Writes the seed inputs of fuzz_gui_skin into the folder given: each file of the skin as the
// game has it, behind the byte that says which file it stands for, and a small layout of the
// skin's window types.
#include <cstdio>
#include <set>
#include <string>

#include "gui_skin_files.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_gui_skin_seeds <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  const auto files = fuzzsupport::SkinFiles(QUENLOR_GUI_SOURCE);
  std::set<std::string> seeded;
  // Each file once, behind the first selector that names it.
  for (unsigned selector = 0; selector < 4 * fuzzsupport::KIND_COUNT; ++selector) {
    const std::string name = fuzzsupport::SkinFileFor(static_cast<unsigned char>(selector));
    auto found = files.find(name);
    if (name.empty() || found == files.end() || found->second.empty() || !seeded.insert(name).second) continue;
    fuzzsupport::WriteSeed(folder, "demo_" + name, std::string(1, static_cast<char>(selector)) + found->second);
  }
  // An imageset that names no picture file.
  const std::string imageset = fuzzsupport::SkinFileFor(fuzzsupport::KIND_IMAGESET);
  auto found = files.find(imageset);
  if (found != files.end()) {
    std::string nameless = found->second;
    const size_t at = nameless.find("imagefile=");
    if (at != std::string::npos) nameless.replace(at, 9, "imagefilx");
    fuzzsupport::WriteSeed(folder, "imageset_without_file",
                           std::string(1, static_cast<char>(fuzzsupport::KIND_IMAGESET)) + nameless);
  }
  const std::string layout =
      "<?xml version=\"1.0\" ?>\n<GUILayout version=\"4\">\n"
      "  <Window type=\"Glimmerlook/FrameWindow\" name=\"Dialog\">\n"
      "    <Property name=\"Area\" value=\"{{0,100},{0,100},{0,500},{0,400}}\"/>\n"
      "    <Property name=\"Text\" value=\"Profile\"/>\n"
      "    <Window type=\"Glimmerlook/TextBox\" name=\"Name\">\n"
      "      <Property name=\"Area\" value=\"{{0,20},{0,40},{0,300},{0,70}}\"/>\n"
      "    </Window>\n"
      "    <Window type=\"Glimmerlook/Listbox\" name=\"List\">\n"
      "      <Property name=\"Area\" value=\"{{0,20},{0,80},{0,300},{0,200}}\"/>\n"
      "    </Window>\n"
      "    <Window type=\"Glimmerlook/DialogButton\" name=\"Ok\">\n"
      "      <Property name=\"Area\" value=\"{{0,20},{0,220},{0,119},{0,266}}\"/>\n"
      "      <Property name=\"Image\" value=\"MenuTexts/dm_Ok_normal\"/>\n"
      "    </Window>\n"
      "  </Window>\n</GUILayout>\n";
  fuzzsupport::WriteSeed(folder, "layout_dialog.layout", std::string(1, static_cast<char>(fuzzsupport::KIND_LAYOUT)) + layout);
  return seeded.size() == 8 ? 0 : 1;
}
