// Draws recipes (recipe.h) with the rasteriser (raster.h).
#pragma once
#include <string>

#include "raster.h"
#include "recipe.h"

namespace artgen {

// One frame (or the whole picture) of a recipe; false with `error` for an unknown kind.
bool DrawFrame(const Recipe& recipe, int frame, const raster::Font& font, raster::Canvas& out, std::string& error);

// Writes every output of the recipe into `folder`.
bool DrawRecipe(const Recipe& recipe, const raster::Font& font, const std::string& folder, std::string& error);

}  // namespace artgen
