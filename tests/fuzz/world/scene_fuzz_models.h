// The two models the fuzzed scenes name: an animated path and a plant. Shared by the fuzz
// target (its data folder) and the seed maker.
#pragma once
#include <string>

#include "model_writer.h"

namespace scenefuzz {

namespace of = Quenlor::objectfile;

inline std::string PathModel() {
  of::ObjectRecord r;
  r.root.name = "Path01";
  modelwriter::Identity(r.root.matrix);
  r.animationSet.name = "path";
  of::AnimationRecord animation;
  animation.node = "Path01";
  animation.positionKeys = {{0.0f, Quenlor::CVector3()}, {1000.0f, Quenlor::CVector3(100, 0, 0)}};
  r.animationSet.animations = {animation};
  return modelwriter::WriteObject(r);
}

inline std::string PlantModel() {
  of::ObjectRecord r;
  r.root.name = "Plant";
  modelwriter::Identity(r.root.matrix);
  of::NodeRecord leaf;
  leaf.name = "Leaf";
  modelwriter::Identity(leaf.matrix);
  leaf.kind = of::KIND_SPLINE;
  leaf.points = {Quenlor::CVector3(0, 0, 0), Quenlor::CVector3(0, 10, 0)};
  r.root.children = {leaf};
  return modelwriter::WriteObject(r);
}

}  // namespace scenefuzz
