// The material of one mesh subset: which effect draws it, the textures that effect binds to
// its texture channels, and the two colours read from the model file.
#pragma once
#include <cstdint>
#include <map>

namespace Quenlor {

class CTextureInstance;
class CBaseEffect;

// Code that creates, copies or destroys a material includes "quenlor_texture.h" as well: the
// texture map needs the complete texture-instance type there.
class CMaterial {
 public:
  uint32_t id = 0;                                // the model file's material id; 0 for code-built ones
  CBaseEffect* effect = nullptr;                  // null: the material is not drawn
  std::map<uint32_t, CTextureInstance> textures;  // channel number -> texture
  float colour1[4] = {0.0f, 0.0f, 0.0f, 0.0f};    // red, green, blue, alpha
  float colour2[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace Quenlor
