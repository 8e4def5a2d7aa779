// Placeholder pictures for every file the in-game panel and its hints name,
// with their sizes: one list for the tests and the demo data.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// Writes each picture (name, width, height) and each image list (name, text).
void WritePanelPictures(const std::function<void(const std::string&, uint32_t, uint32_t)>& picture,
                        const std::function<void(const std::string&, const std::string&)>& text);

// Every picture and image list of the list above, by name (the demo data must hold them all).
std::vector<std::string> PanelFileNames();

// The effects the panel plays.
extern const char* const kPanelSounds[7];

}  // namespace testsupport
