/*
 * Holds one table of placeholder pictures with their sizes and one of image lists, and hands them
 * out two ways. WritePanelPictures passes every picture and every list to the caller's writers.
 * PanelFileNames gives the names the demo data must hold. Each list's text names the two
 * panel_frame pictures, which are written but left out of the names.
 */
#include "panel_pictures.h"

namespace testsupport {

namespace {

// A file name with the pixel size the picture writer is asked for.
struct Picture {
  const char* name;
  uint32_t width, height;
};

// Plain pictures. The digit strips hold ten digits of 20 units. The tooltips' pictures come with
// the board's data set.
const Picture kPictures[] = {
    {"numbers-tablo.png", 16, 200},   {"numbers-life.png", 20, 200},   {"win_hint.png", 160, 80},
    {"button_menu.dds", 130, 50},     {"01.dds", 64, 64},              {"machta.dds", 40, 600},
    {"chain-1.dds", 8, 64},           {"buttons-bonuses.dds", 140, 200}, {"name_level.dds", 150, 60},
    {"chain-3.dds", 8, 32},           {"window-scores.dds", 150, 80},  {"shkala.dds", 60, 300},
    {"machta_right.dds", 40, 600},    {"chain-2.dds", 16, 250},        {"button_shuffle-1.dds", 135, 36},
    {"button_shuffle-2.dds", 135, 36}, {"button_shuffle-3.dds", 135, 36}, {"button_shuffle-4.dds", 135, 36},
    {"shine_empty.dds", 75, 83},      {"shine.dds", 75, 83},           {"buttons-deadlight_L.dds", 100, 100},
    {"message_bg.png", 256, 192},     {"_seaurchin_0000.dds", 48, 48},
    {"panel_frame_a.png", 16, 16},    {"panel_frame_b.png", 16, 16},
};

// Image lists of two frames at 10 per second.
const char* const kLists[] = {
    "gear.ifl",          "chain_2_freez.ifl",  "shufflefilled.ifl", "powerupfilled_.ifl",
    "heart_num.ifl",     "shkala_freez.ifl",   "seaurchin_move_0000.ifl", "pearl.ifl",
    "pearl_full.ifl",    "pearl_move.ifl",     "turtle_stay.ifl",   "turtle_move.ifl",
    "ray.ifl",           "ray_stay.ifl",       "ray_move.ifl",      "cara.ifl",
    "cara_spray_move.ifl", "cara_move.ifl",
};

}  // namespace

// Seven effect file names, matching the size in the header's extern declaration.
const char* const kPanelSounds[7] = {"circuit.ogg",      "Click.ogg",     "use_shuffle.ogg", "powerup_ready.ogg",
                                     "powerup_take.ogg", "tooltip.ogg",   "Lifes.ogg"};

std::vector<std::string> PanelFileNames() {
  std::vector<std::string> names;
  for (const Picture& p : kPictures)
    if (std::string(p.name).rfind("panel_frame_", 0) != 0) names.push_back(p.name);
  for (const char* list : kLists) names.push_back(list);
  return names;
}

void WritePanelPictures(const std::function<void(const std::string&, uint32_t, uint32_t)>& picture,
                        const std::function<void(const std::string&, const std::string&)>& text) {
  for (const Picture& p : kPictures) picture(p.name, p.width, p.height);
  // Every list shows the same two frames at the rate "#10" sets. The loop above writes those
  // frames, so pictures are handed out before lists.
  for (const char* list : kLists) text(list, "#10 panel_frame_a.png panel_frame_b.png");
}

}  // namespace testsupport
