// The animals that cross the scene along path scenes.
// An empty shell for now: it exists from static initialisation on (created with no animals and no scenes).
#pragma once

class CAnimalScene {
 public:
  static CAnimalScene& getSingleton();

  CAnimalScene() = default;
  CAnimalScene(const CAnimalScene&) = delete;
  CAnimalScene& operator=(const CAnimalScene&) = delete;
};
