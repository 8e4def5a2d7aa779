// Every effect of the demo data set has a technique the GL backend runs.
#include <gtest/gtest.h>

#include "demo_layout.h"
#include "gl_fixture.h"
#include "platform/effect_runtime.h"

// The fixture supplies the real GL device that the test compiles against.
class DemoGlEffects : public testsupport::GlDeviceFixture {};

TEST_F(DemoGlEffects, EveryEffectHasATechniqueGlRuns) {
  demotest::Layout layout;
  int effects = 0;
  for (const demotest::ManifestEntry& entry : demotest::ReadManifest()) {
    const std::string name = demotest::Lower(entry.name);
    // Only effects built in this tree count, matched case-blind, so "Glow.FX" counts too. Names
    // shorter than three characters are skipped before compare could be given a start position
    // past the end.
    if (!demotest::IsBuiltHere(entry) || name.size() < 3 || name.compare(name.size() - 3, 3, ".fx") != 0) continue;
    const std::string text = layout.Read(entry.name);
    std::unique_ptr<plat::IEffect> effect;
    std::string errors;
    ASSERT_EQ(plat::CompileEffect(*device, text.data(), text.size(), effect, errors), plat::DEV_OK)
        << entry.name << ": " << errors;
    // Searching from -1, a non-negative result means the GL backend accepts at least one technique
    // of the effect.
    EXPECT_GE(effect->FindNextValidTechnique(-1), 0) << entry.name;
    ++effects;
  }
  // At least five guards against the filter skipping every entry.
  EXPECT_GE(effects, 5);
}
