// Fish, food and animal tests: the sprite kit over the fake device, fish models written by the
// model writer (segments "Fish001" .. "Fish004" and a swim; "plain.object" without segments),
// food textures, a steering handler and a scene root for the body links. TearDown drops every
// fish, piece and cached model and leaves the shared services as it found them.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "Services/services.h"
#include "World/fish.h"
#include "World/food.h"
#include "model_writer.h"
#include "quenlor_chainnode.h"
#include "quenlor_node.h"
#include "quenlor_object.h"
#include "quenlor_steerhandler.h"
#include "sprite_kit_fixture.h"
#include "world_support.h"

namespace worldtest {

// Segments along -x at 12, 14 and 16 units from each other; a swim on "Fin" and on "Fish001".
inline of::ObjectRecord FishRecord(const std::string& rootName, bool segments) {
  of::ObjectRecord r;
  r.root = Plain(rootName);
  r.root.children.push_back(Plain("Fin"));
  if (segments) {
    const float x[] = {0.0f, -12.0f, -26.0f, -42.0f};
    for (int i = 0; i < 4; ++i) r.root.children.push_back(Plain("Fish00" + std::to_string(i + 1), x[i]));
  }
  r.animationSet.name = "swim";
  r.animationSet.animations = {Move("Fin", Quenlor::CVector3(0, 1, 0))};
  if (segments) r.animationSet.animations.push_back(Move("Fish001", Quenlor::CVector3(0, 0, 1)));
  return r;
}

inline bool Finite(const Quenlor::CVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

class FishFixture : public testsupport::SpriteKitFixture {
 protected:
  void WriteDataSet() override {
    for (int i = 0; i < CFishManager::SPECIES_COUNT; ++i) {
      const std::string name = CFishManager::SPECIES_MODELS[i];
      WriteData(name, modelwriter::WriteObject(FishRecord(name, true)));
    }
    WriteData("fish.object", modelwriter::WriteObject(FishRecord("fish", true)));
    WriteData("plain.object", modelwriter::WriteObject(FishRecord("plain", false)));
    for (int i = 1; i <= 7; ++i) WriteDds("food-0" + std::to_string(i) + ".dds", 8, 8);
  }
  void SetUp() override {
    loaderDone = true;
    SpriteKitFixture::SetUp();
    root.reset(new Quenlor::CNode("SceneRoot", Quenlor::CMatrix(true)));
    fish().setSteerHandler(&handler);
    fish().setParentNode(root.get());
    ResetServices();
  }
  void TearDown() override {
    fish().clear();
    fish().setSteerHandler(nullptr);
    fish().setParentNode(nullptr);
    food().reset();
    food().setDropObserver(nullptr);
    g_heights.setPoints({});
    ResetServices();
    root.reset();
    Quenlor::CObjectManager::Instance().Clear();
    SpriteKitFixture::TearDown();
  }
  static void ResetServices() {
    CGameServices& s = CGameServices::getSingleton();
    s.cursorPosition = Quenlor::CVector3(0, -5000, 0);
    s.attractionPoint = Quenlor::CVector3(0, -1000, 0);
    s.attractionActive = false;
    s.cursorOutsideField = false;
  }
  static CFishManager& fish() { return CFishManager::getSingleton(); }
  static CFoodManager& food() { return CFoodManager::getSingleton(); }
  static CGameServices& services() { return CGameServices::getSingleton(); }

  // One frame of `ms`: the timer, the steering handler, then the scene root as stage 14 walks it.
  void Step(double ms) {
    SetStep(ms);
    Frame();
    Quenlor::CFrameEvent event;
    event.elapsed = ms;
    time += ms;
    event.time = time;
    handler.FrameStarted(event);
    fish().processFish();
    fish().processFishInFog();
    root->ProcessTree(Quenlor::CNode::PROCESS_ALL);
  }

  // The "ChainChild" nodes under the scene root.
  int ChainChildren() const {
    int n = 0;
    for (int i = 0; i < root->GetChildCount(); ++i) n += std::string(root->GetChild(i)->GetName()) == "ChainChild";
    return n;
  }

  Quenlor::CSteerFrameHandler handler;
  std::unique_ptr<Quenlor::CNode> root;
  double time = 0.0;
};

}  // namespace worldtest
