// The shape shared by the game's singletons: the getter builds a function-static object on
// its first call; a creator object in singletons.cpp calls the getter during static
// initialisation, so every singleton exists before main and they are built in the order of
// that file. Each getter touches its creator so that the file is always linked in.
#pragma once
#include <string>
#include <vector>

// Names of the objects in the order their creators ran.
std::vector<std::string>& singletonCreationOrder();

class CSingletonCreator {
 public:
  // Calls the getter, then records the name.
  template <typename Getter>
  CSingletonCreator(const char* name, Getter getter) {
    getter();
    singletonCreationOrder().push_back(name);
  }
  CSingletonCreator(const CSingletonCreator&) = delete;
  CSingletonCreator& operator=(const CSingletonCreator&) = delete;

  // Called by the getters: a reference the linker cannot drop.
  void touch() const {}
};
