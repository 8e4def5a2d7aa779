// Writes the seeds of fuzz_scene into the folder given: the demo scene-graph files and level
// scene behind selector 0 and 1, and a few small files of each kind.
#include <string>

#include "fuzz_seeds.h"

namespace {

using fuzzsupport::ReadWhole;

void Write(const std::string& folder, const std::string& name, char selector, const std::string& text) {
  fuzzsupport::WriteSeed(folder, name, std::string(1, selector) + text);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string out = argv[1];
  const std::string scenes = QUENLOR_DEMO_SCENES;
  Write(out, "camera", 0, ReadWhole(scenes + "/camera.xml"));
  Write(out, "aniscene", 0, ReadWhole(scenes + "/aniscene01.xml"));
  Write(out, "level", 1, ReadWhole(scenes + "/scene01.xml"));
  Write(out, "special", 0,
        "<r name=\"R\" _11=\"1\" _22=\"1\" _33=\"1\" _44=\"1\"><node name=\"L\" cameras=\"a, b,\"><light color_r=\"1\" "
        "tdist=\"5\"/><camera/></node><node name=\"E\"><emitter TTL=\"1\" GenSpeed=\"2\" Objects=\"plant_004.object,\"/>"
        "</node><node name=\"D\"><mesh name=\"turtle_path01.object\"/><mesh name=\"absent.object\"/></node></r>");
  Write(out, "plants", 1,
        "<root><bg name=\"b.png\"/><fg name=\"f.png\"/><plant name=\"plant_004.object\" x=\"-1\" y=\"2\" "
        "scale=\"3\" bg=\"1\"/><plant name=\"absent.object\"/><fgsprite name=\"s.png\" x=\"4\"/></root>");
  return 0;
}
