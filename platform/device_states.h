// The values every device starts with (and returns to on reset), shared by the backends so
// that an effect's saved states read the same on each.
#pragma once
#include <cstdint>

namespace plat {

// Render state `state` as a new device holds it; 0 for numbers no backend knows.
uint32_t DefaultRenderState(uint32_t state);

// Texture-stage state `state` of `stage` as a new device holds it.
uint32_t DefaultTextureStageState(uint32_t stage, uint32_t state);

}  // namespace plat
