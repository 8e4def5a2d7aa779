// Helpers of the render tests: an effect and a container that write what they are asked into
// one shared list, a target with one matrix and one material, and a fixture with a render
// queue that is the current one.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "device_fixture.h"
#include "quenlor_baseeffect.h"
#include "quenlor_material.h"
#include "quenlor_renderqueue.h"
#include "quenlor_texture.h"

namespace rendertest {

using Lines = std::vector<std::string>;

// Writes "<name>.Begin", "<name>.BeginPass(<pass>)" and "<name>.End" into `lines`.
class RecordingEffect : public Quenlor::CBaseEffect {
 public:
  RecordingEffect(const std::string& name, const std::string& container, Lines& lines)
      : m_strName(name), m_strContainer(container), m_Lines(lines) {}
  ~RecordingEffect() override { ++deleted; }
  const std::string& GetName() const override { return m_strName; }
  const std::string& GetContainerName() const override { return m_strContainer; }
  void Begin() override { m_Lines.push_back(m_strName + ".Begin"); }
  void BeginPass(unsigned pass, const Quenlor::CRenderItem&) override {
    m_Lines.push_back(m_strName + ".BeginPass(" + std::to_string(pass) + ")");
  }
  void End() override { m_Lines.push_back(m_strName + ".End"); }

  static inline int deleted = 0;

 private:
  std::string m_strName;
  std::string m_strContainer;
  Lines& m_Lines;
};

// One world matrix (or none) at a position, one material; Render writes "Render <name>".
class TestTarget : public Quenlor::IRenderTarget {
 public:
  TestTarget(const std::string& name, Lines& lines, Quenlor::CBaseEffect* effect, float z = 0.0f,
             unsigned matrices = 1)
      : m_strName(name), m_Lines(lines), m_nMatrices(matrices), m_mWorld(true) {
    m_mWorld.m[3][2] = z;
    material.effect = effect;
  }
  unsigned IsVisible() const override { return m_nMatrices; }
  const Quenlor::CMatrix& GetWorldMatrix(uint32_t) const override { return m_mWorld; }
  plat::DeviceResult Render(uint32_t material) override {
    m_Lines.push_back("Render " + m_strName + (material ? "/" + std::to_string(material) : ""));
    return plat::DEV_OK;
  }
  Quenlor::CMaterial* GetMaterial(uint32_t) override { return &material; }
  bool HidesWhatIsBehind(uint32_t, const Quenlor::CMatrix&) override { return hides; }
  bool GetScreenBounds(uint32_t, const Quenlor::CMatrix&, Quenlor::CScreenRect& out) override {
    out = bounds;
    return knowsBounds;
  }

  Quenlor::CMaterial material;
  bool hides = false;  // covers the whole target with opaque pixels
  bool knowsBounds = false;
  Quenlor::CScreenRect bounds{};

 private:
  std::string m_strName;
  Lines& m_Lines;
  unsigned m_nMatrices;
  Quenlor::CMatrix m_mWorld;
};

// Keeps every item added, for looking at what was queued.
class RecordingContainer : public Quenlor::IRenderQueueContainer {
 public:
  void Add(const Quenlor::CRenderItem& item) override { items.push_back(item); }
  void Render() override {}
  void Clear() override { items.clear(); }
  std::vector<Quenlor::CRenderItem> items;
};

// The text of a file of tests/data.
inline std::string TestData(const std::string& name) {
  std::ifstream in(std::string(QUENLOR_TEST_DATA) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_TRUE(in.good() || in.eof()) << name;
  return text.str();
}

// The shared queue fixture, with the files of tests/data at hand.
class QueueFixture : public testsupport::QueueFixture {
 protected:
  // Copies files of tests/data into the data folder the resource manager reads.
  void UseData(std::initializer_list<const char*> names) {
    for (const char* name : names) WriteData(name, TestData(name));
    Rescan();
  }
};

}  // namespace rendertest
